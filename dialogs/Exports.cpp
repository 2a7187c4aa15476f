#include "Exports.h"

#include "CongruencySRC.h"
#include "English.h"

#include <QString>

#include <string>

namespace {

QString copyArgument(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

}  // namespace

const char16_t* TestCongruency(const char16_t* version, const char16_t* languageGerman)
{
    static std::u16string lastResult;
    try {
        const QString result = checkCongruency(copyArgument(version), copyArgument(languageGerman), kLanguageIndex,
                                               English::languageConstant());
        lastResult.assign(reinterpret_cast<const char16_t*>(result.utf16()), size_t(result.size()));
    } catch (...) {
        // Nothing may cross the library boundary; a failed check reports the mismatch.
        const QString message = incompatibleLibraryMessage();
        lastResult.assign(reinterpret_cast<const char16_t*>(message.utf16()), size_t(message.size()));
    }
    return lastResult.c_str();
}
