#include "DialogLibrary.h"

#include "Exports.h"

std::optional<QString> TDialogLibrary::TestCongruency(const QString& version, const QString& languageGerman)
{
    const char16_t* answer = ::TestCongruency(reinterpret_cast<const char16_t*>(version.utf16()),
                                              reinterpret_cast<const char16_t*>(languageGerman.utf16()));
    if (!answer)
        return std::nullopt;
    return QString::fromUtf16(answer);
}
