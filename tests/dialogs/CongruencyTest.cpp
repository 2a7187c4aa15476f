/*
 * Checks how the library compares the caller's version text and language name with its own build,
 * and the table of language names behind that comparison. TestCongruency answers with an empty
 * text on a match and with a message otherwise, while checkCongruency takes the library's own
 * version, language index and text-table language explicitly, so other builds can be tried. The
 * rows show that version and language are compared as exact strings: case and a trailing blank
 * count. A version containing lowercase "beta" gets the beta message whatever the language, and a
 * text table in the wrong language gets a message naming the expected and found languages.
 */
#include "CongruencySRC.h"
#include "Exports.h"

#include <QTest>

class CongruencyTest : public QObject
{
    Q_OBJECT

private:
    // The answer comes back as a UTF-16 pointer owned by the library and is copied into a QString
    // at once, before any further call.
    static QString call(const QString& version, const QString& language)
    {
        return QString::fromUtf16(TestCongruency(reinterpret_cast<const char16_t*>(version.utf16()),
                                                 reinterpret_cast<const char16_t*>(language.utf16())));
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QString incompatible = incompatibleLibraryMessage();
        // The rows treat "1.9.6" with "ENGLISCH" as this build; anything else differing even in
        // case or by one blank is incompatible.
        QTest::newRow("same build") << "1.9.6" << "ENGLISCH" << "";
        QTest::newRow("other version") << "1.9.7" << "ENGLISCH" << incompatible;
        QTest::newRow("trailing blank") << "1.9.6 " << "ENGLISCH" << incompatible;
        QTest::newRow("other language") << "1.9.6" << "DEUTSCH" << incompatible;
        QTest::newRow("English form is not the German form") << "1.9.6" << "ENGLISH" << incompatible;
        // A version containing lowercase "beta" gets the beta message with that version appended,
        // ahead of any language check, while "BETA" in capitals is treated as an ordinary wrong
        // version.
        QTest::newRow("beta replaces the message")
            << "1.9.6beta" << "ENGLISCH" << "DLL - BETA NOT active in beta version! \r\nVersion:  1.9.6beta";
        QTest::newRow("beta wins over the wrong language")
            << "2.0-beta" << "DEUTSCH" << "DLL - BETA NOT active in beta version! \r\nVersion:  2.0-beta";
        QTest::newRow("BETA in capitals is no beta") << "1.9.6BETA" << "ENGLISCH" << incompatible;
        QTest::newRow("version in other case") << "V1.9.6" << "ENGLISCH" << incompatible;
        QTest::newRow("language in small letters") << "1.9.6" << "englisch" << incompatible;
        QTest::newRow("empty texts") << "" << "" << incompatible;
    }
    void answers()
    {
        QFETCH(QString, version);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(call(version, language), expected);
    }

    void answerStaysValidUntilTheNextCall()
    {
        const QString version = "2.0";
        // The first answer is read before the next call, which may replace it.
        const char16_t* first = TestCongruency(reinterpret_cast<const char16_t*>(version.utf16()), u"ENGLISCH");
        QCOMPARE(QString::fromUtf16(first), incompatibleLibraryMessage());
        // Null arguments still give a pointer back rather than a crash.
        QVERIFY(TestCongruency(nullptr, nullptr) != nullptr);  // no crash on missing texts
    }

    // A library built for another version or language than its texts.
    void libraryOfAnotherBuild_data()
    {
        QTest::addColumn<QString>("ownVersion");
        QTest::addColumn<int>("ownIndex");
        QTest::addColumn<QString>("tableLanguage");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QString incompatible = incompatibleLibraryMessage();
        // checkCongruency takes the caller's version and language, then the library's own version,
        // its language index and the language of its text table.
        QTest::newRow("older library") << "1.9.5" << 1 << "ENGLISH" << "1.9.6" << "ENGLISCH" << incompatible;
        // When the table's language differs from the English name for the library's index, the
        // message names both: expected is the name for the index, found is the table's language.
        QTest::newRow("table in another language")
            << "1.9.6" << 1 << "GERMAN" << "1.9.6" << "ENGLISCH"
            << "DLL - Wrong language! \r\n\r\nExpected:  ENGLISH\r\nFound:  GERMAN";
        QTest::newRow("Dutch library with English texts")
            << "1.9.6" << 2 << "ENGLISH" << "1.9.6" << "HOLLAENDISCH"
            << "DLL - Wrong language! \r\n\r\nExpected:  DUTCH\r\nFound:  ENGLISH";
        // The library's index 2 names DUTCH, so English texts with an English caller still get the
        // language message rather than the incompatible one.
        QTest::newRow("Dutch library, English program: the language message replaces")
            << "1.9.6" << 2 << "ENGLISH" << "1.9.6" << "ENGLISCH"
            << "DLL - Wrong language! \r\n\r\nExpected:  DUTCH\r\nFound:  ENGLISH";
        QTest::newRow("German library and program") << "1.9.6" << 0 << "DEUTSCH" << "1.9.6" << "DEUTSCH" << "";
        // Index 12 lies past the twelve names, so the expected name comes out empty.
        QTest::newRow("index out of range has no name")
            << "1.9.6" << 12 << "ENGLISH" << "1.9.6" << "" << "DLL - Wrong language! \r\n\r\nExpected:  \r\nFound:  ENGLISH";
    }
    void libraryOfAnotherBuild()
    {
        QFETCH(QString, ownVersion);
        QFETCH(int, ownIndex);
        QFETCH(QString, tableLanguage);
        QFETCH(QString, version);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(checkCongruency(version, language, ownVersion, ownIndex, tableLanguage), expected);
    }

    void languageNames_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        // Twelve pairs in index order, German name first and English second; both umlauted names
        // are written as Unicode escapes and read as UTF-8.
        const char* const rows[][2] = {
            {"DEUTSCH", "DEUTSCH"},        {"ENGLISCH", "ENGLISH"},   {"HOLLAENDISCH", "DUTCH"},
            {"FRANZOESISCH", "FRENCH"},    {"ITALIENISCH", "ITALIAN"}, {"PORTUGIESISCHSTANDARD", "PORTUGUESESTANDARD"},
            {"RUSSISCH", "RUSSIAN"},       {"SLOWAKISCH", "SLOVAK"},  {"SPANISCH", "SPANISH"},
            {"UKRAINISCH", "UKRAINIAN"},   {"T\u00DCRKISCH", "TURKISH"}, {"RUM\u00C4NISCH", "ROMANIAN"},
        };
        for (int i = 0; i < 12; ++i)
            QTest::addRow("%d", i) << i << QString::fromUtf8(rows[i][0]) << QString::fromUtf8(rows[i][1]);
        // Indexes just outside 0 to 11, on both sides, give empty names.
        QTest::newRow("below the table") << -1 << QString() << QString();
        QTest::newRow("above the table") << 12 << QString() << QString();
    }
    void languageNames()
    {
        QFETCH(int, index);
        QFETCH(QString, german);
        QFETCH(QString, english);
        QCOMPARE(languageNameGerman(index), german);
        QCOMPARE(languageNameEnglish(index), english);
    }
};

// QTEST_GUILESS_MAIN is enough here because no widgets are created.
QTEST_GUILESS_MAIN(CongruencyTest)
#include "CongruencyTest.moc"
