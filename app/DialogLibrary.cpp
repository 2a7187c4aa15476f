#include "DialogLibrary.h"

#include "Exports.h"

#include <QWidget>

std::optional<QString> TDialogLibrary::TestCongruency(const QString& version, const QString& languageGerman)
{
    const char16_t* answer = ::TestCongruency(reinterpret_cast<const char16_t*>(version.utf16()),
                                              reinterpret_cast<const char16_t*>(languageGerman.utf16()));
    if (!answer)
        return std::nullopt;
    return QString::fromUtf16(answer);
}

std::optional<int> TDialogLibrary::GetDesignPage(int current, const QString& font, bool stayOnTop, QWidget* window)
{
    if (current < 0 || current > 255)
        return std::nullopt;
    const uintptr_t handle = window ? uintptr_t(window->window()->winId()) : 0;
    return ::GetDesignPage(uint8_t(current), reinterpret_cast<const char16_t*>(font.utf16()), stayOnTop ? 1 : 0,
                           handle);
}
