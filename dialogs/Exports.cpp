#include "Exports.h"

#include "CongruencySRC.h"
#include "DialogFrame.h"
#include "English.h"
#include "FolivoSettings.h"

#include <QString>

#include <string>

namespace {

// The build may give the library another version or language than the program
// (the start-up check is tested against such a copy); normally both are the program's.
QString libraryVersionText()
{
#ifdef FV_LIBRARY_VERSION
    return QStringLiteral(FV_LIBRARY_VERSION);
#else
    return FolivoSettings::versionText();
#endif
}

int libraryLanguageIndex()
{
#ifdef FV_LIBRARY_LANGUAGE_INDEX
    return FV_LIBRARY_LANGUAGE_INDEX;
#else
    return kLanguageIndex;
#endif
}

}  // namespace

const char16_t* TestCongruency(const char16_t* version, const char16_t* languageGerman)
{
    static std::u16string lastResult;
    try {
        const QString result = checkCongruency(copyDialogText(version), copyDialogText(languageGerman),
                                               libraryVersionText(), libraryLanguageIndex(),
                                               English::languageConstant());
        lastResult.assign(reinterpret_cast<const char16_t*>(result.utf16()), size_t(result.size()));
    } catch (...) {
        // Nothing may cross the library boundary; a failed check reports the mismatch.
        const QString message = incompatibleLibraryMessage();
        lastResult.assign(reinterpret_cast<const char16_t*>(message.utf16()), size_t(message.size()));
    }
    return lastResult.c_str();
}
