/*
 * Keeps the program running when an exception escapes event handling. notify wraps the normal
 * dispatch, turns a caught exception into its message and a readable type name, and hands both to
 * the handler set through setExceptionHandler.
 */
#include "FolivoApplication.h"

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

QString demangled(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails, the mangled name is used instead; the buffer that __cxa_demangle
    // allocates is freed afterwards.
    const QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
    std::free(name);
    return result;
}

}  // namespace

TFolivoApplication::TFolivoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TFolivoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()), demangled(typeid(e)));
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        report(QStringLiteral("Unknown exception"), type ? demangled(*type) : QStringLiteral("unknown"));
    }
    return false;
}

void TFolivoApplication::report(const QString& message, const QString& className)
{
    if (m_handler)
        m_handler(message, className);
}
