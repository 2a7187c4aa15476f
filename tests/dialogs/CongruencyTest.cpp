#include "CongruencySRC.h"
#include "Exports.h"

#include <QTest>

class CongruencyTest : public QObject
{
    Q_OBJECT

private:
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
        QTest::newRow("same build") << "1.9.6" << "ENGLISCH" << "";
        QTest::newRow("other version") << "1.9.7" << "ENGLISCH" << incompatible;
        QTest::newRow("trailing blank") << "1.9.6 " << "ENGLISCH" << incompatible;
        QTest::newRow("other language") << "1.9.6" << "DEUTSCH" << incompatible;
        QTest::newRow("English form is not the German form") << "1.9.6" << "ENGLISH" << incompatible;
        QTest::newRow("beta replaces the message")
            << "1.9.6beta" << "ENGLISCH" << "DLL - BETA NOT active in beta version! \r\nVersion:  1.9.6beta";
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
        const char16_t* first = TestCongruency(reinterpret_cast<const char16_t*>(version.utf16()), u"ENGLISCH");
        QCOMPARE(QString::fromUtf16(first), incompatibleLibraryMessage());
        QVERIFY(TestCongruency(nullptr, nullptr) != nullptr);  // no crash on missing texts
    }

    void wrongTableLanguageIsReported()
    {
        QCOMPARE(checkCongruency("1.9.6", "ENGLISCH", 1, "GERMAN"),
                 QStringLiteral("DLL - Wrong language! \r\n\r\nExpected:  ENGLISH\r\nFound:  GERMAN"));
        QCOMPARE(languageNameGerman(10), QString::fromUtf8("T\u00DCRKISCH"));
        QCOMPARE(languageNameEnglish(12), QString());
        QCOMPARE(languageNameGerman(-1), QString());
    }
};

QTEST_GUILESS_MAIN(CongruencyTest)
#include "CongruencyTest.moc"
