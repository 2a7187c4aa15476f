/*
 * Holds a table of language names in German and English form, indexed by language number, and
 * compares a caller's version and language against its own. The checks in checkCongruency run in
 * order, and each later failing check replaces the message of an earlier one. An empty result
 * means everything matched.
 */
#include "CongruencySRC.h"

namespace {

struct TLanguageNames
{
    const char16_t* german;
    const char16_t* english;
};

constexpr TLanguageNames kLanguages[] = {
    {u"DEUTSCH", u"DEUTSCH"},
    {u"ENGLISCH", u"ENGLISH"},
    {u"HOLLAENDISCH", u"DUTCH"},
    {u"FRANZOESISCH", u"FRENCH"},
    {u"ITALIENISCH", u"ITALIAN"},
    {u"PORTUGIESISCHSTANDARD", u"PORTUGUESESTANDARD"},
    {u"RUSSISCH", u"RUSSIAN"},
    {u"SLOWAKISCH", u"SLOVAK"},
    {u"SPANISCH", u"SPANISH"},
    {u"UKRAINISCH", u"UKRAINIAN"},
    {u"T\u00DCRKISCH", u"TURKISH"},
    {u"RUM\u00C4NISCH", u"ROMANIAN"},
};
constexpr int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

}  // namespace

QString languageNameGerman(int languageIndex)
{
    // An index outside the table gives an empty name. That name then differs from any non-empty
    // name it is compared with.
    if (languageIndex < 0 || languageIndex >= kLanguageCount)
        return QString();
    return QString::fromUtf16(kLanguages[languageIndex].german);
}

QString languageNameEnglish(int languageIndex)
{
    if (languageIndex < 0 || languageIndex >= kLanguageCount)
        return QString();
    return QString::fromUtf16(kLanguages[languageIndex].english);
}

QString incompatibleLibraryMessage()
{
    return QStringLiteral("Attention! The used DLL is not compatible!\r\nThis can happen when the installation has "
                          "been incomplete.\r\nTo solve this error, please close Folivo with the menu\r\nentry "
                          "\"Exit\" and execute the setup again.");
}

QString checkCongruency(const QString& version, const QString& languageGerman, const QString& ownVersion,
                        int ownLanguageIndex, const QString& tableLanguage)
{
    QString result;
    // A version mismatch or a German-name mismatch both give the same incompatible-library
    // message.
    if (version != ownVersion)
        result = incompatibleLibraryMessage();
    else if (languageGerman != languageNameGerman(ownLanguageIndex))
        result = incompatibleLibraryMessage();
    // This check runs even after a mismatch above, and its wrong-language message replaces the
    // earlier one.
    if (languageNameEnglish(ownLanguageIndex) != tableLanguage) {
        result = QStringLiteral("DLL - Wrong language! \r\n\r\nExpected:  ") + languageNameEnglish(ownLanguageIndex) +
                 QStringLiteral("\r\nFound:  ") + tableLanguage;
    }
    // Any version containing "beta" returns this message, even when every other check passed. For
    // example, equal versions "2.0beta" with matching languages still give it.
    if (version.contains(QLatin1String("beta")))
        result = QStringLiteral("DLL - BETA NOT active in beta version! \r\nVersion:  ") + version;
    return result;
}
