#pragma once

#include <QApplication>

#include <functional>

// The application object. An exception that escapes an event handler is
// reported through the handler and the program goes on.
class TFolivoApplication : public QApplication
{
public:
    using TExceptionHandler = std::function<void(const QString& message, const QString& className)>;

    TFolivoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    void setExceptionHandler(TExceptionHandler handler) { m_handler = std::move(handler); }

private:
    void report(const QString& message, const QString& className);

    TExceptionHandler m_handler;
};
