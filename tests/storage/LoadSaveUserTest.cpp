/*
 * Checks how user settings are saved and read. The defaults must match a reference file, and every
 * changed value must survive a round trip, compared through userFileLines. It also covers older
 * file layouts, damaged or cut sections, LF line ends and trailing blanks, overlong or quoted
 * values, and the single retry after a wait when a save fails. Damaged files are made by replacing
 * text in the reference lines and writing them back with writeLines.
 */
#include "TestFiles.h"
#include "CodePage1252.h"
#include "LoadSaveUser.h"
#include "TestContext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class LoadSaveUserTest : public QObject
{
    Q_OBJECT

private:
    static QStringList goldenLines()
    {
        return CodePage1252::splitLines(CodePage1252::decode(readAll(FV_TEST_DATA "/User-default.xml")));
    }
    // Each line is encoded in code page 1252 and followed by lineEnd (CR LF unless given), the
    // last line included.
    static void writeLines(const QString& file, const QStringList& lines, const char* lineEnd = "\r\n")
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& line : lines)
            f.write(CodePage1252::encode(line) + lineEnd);
    }

private Q_SLOTS:
    void defaultsWriteTheGoldenFile()
    {
        TTestContext context;
        QTemporaryDir dir;
        TUser user;
        // The reference file was written for the base folder "/data/".
        setUserDefaults("/data/", user);
        QVERIFY(saveUserFile(user, dir.filePath("User.xml"), false));
        QCOMPARE(readAll(dir.filePath("User.xml")), readAll(FV_TEST_DATA "/User-default.xml"));
    }

    void everyValueRoundTrips()
    {
        TTestContext context;
        QTemporaryDir dir;
        TUser user;
        setUserDefaults(dir.path(), user);
        user.userWordWrap = false;
        user.userSkinFolder = "/home/ann/My Skins/Blue";
        user.userFormPositionLeft = -1500;
        user.userZoomWindowVertical = 4321;
        user.userWindowStayOnTop = true;
        user.userShowInstance = TRAYSYMBOL;
        user.userStartOneInstance = false;
        user.userClickedOnSymbol = SYMBOLEXIT;
        user.userHotkey = 0;
        user.userSearchWindowPosition = TOPLEFT;
        user.userFontMain = QString::fromUtf8("D\u00E9j\u00E0 Vu Sans");
        user.userFontSizePageTabs = 26;
        user.userSelectedColumn = 3;
        user.userColumn2 = {20, 50};
        QVERIFY(saveUserFile(user, dir.filePath("User.xml"), true));

        TUser read;
        loadUserFile(dir.filePath("User.xml"), dir.path(), read);
        QCOMPARE(read.userInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        // Comparing the written lines checks every field at once, without naming each one.
        QCOMPARE(CodePage1252::joinLines(userFileLines(read)), CodePage1252::joinLines(userFileLines(user)));
    }

    void olderAndDamagedFiles_data()
    {
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("with");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("check");
        // An older zoom-percent line of 80 sets both zoom values to 8000, and the word-wrap line
        // after it is still read.
        QTest::newRow("zoom percent line of older files")
            << "        <userWordWrap>              = \"TRUE\" </userWordWrap>"
            << "        <userZoomWindowPercent> = \"80\" </userZoomWindowPercent>\n        <userWordWrap> = \"FALSE\" </userWordWrap>"
            << 0 << "zoom8000";
        // An older browser line is skipped, and the line after it is still read.
        QTest::newRow("browser line of older files")
            << "        <userStartOneInstance> = \"TRUE\" </userStartOneInstance>"
            << "        <userInternetBrowser> = \"x\" </userInternetBrowser>\n        <userStartOneInstance> = \"FALSE\" </userStartOneInstance>"
            << 0 << "oneInstanceOff";
        // The lower-case "exit" is not a known word and reads as SYMBOLMINIMIZE.
        QTest::newRow("lower-case symbol word") << "= \"MENU\" </userClickedOnSymbol>" << "= \"exit\" </userClickedOnSymbol>"
                                              << 0 << "symbolMinimize";
        // Hotkey 70 is clamped to 69; together with selected column 0 (set below) being raised to
        // 1.
        QTest::newRow("values out of range are clamped") << "= \"12\" </userHotkey>" << "= \"70\" </userHotkey>" << 0
                                                         << "clamped";
        // With the fonts section tag misspelt, the fonts keep their defaults, the state is 4, and
        // later sections are still read.
        QTest::newRow("fonts section missing") << "    <Fonts>" << "    <Fnts>" << 4 << "fontDefaults";
        // Removing the last two lines of the columns section and its closing tag gives state 4,
        // but the fonts read before the cut keep their values.
        QTest::newRow("file cut inside the last section")
            << "        <column3LastSelectedCategory> = \"1\" </column3LastSelectedCategory>\n"
               "        <column3LastSelectedPage>     = \"1\" </column3LastSelectedPage>\n    </Columns>\n"
            << "" << 4 << "cut";
    }
    void olderAndDamagedFiles()
    {
        QFETCH(QString, replace);
        QFETCH(QString, with);
        QFETCH(int, state);
        QFETCH(QString, check);
        TTestContext context;
        QTemporaryDir dir;
        QString text = goldenLines().join('\n');
        // Selected column 2 marks that later sections were read; only the clamping case writes 0
        // instead.
        text.replace("= \"1\" </userSelectedColumn>", check == "clamped" ? "= \"0\" </userSelectedColumn>"
                                                                         : "= \"2\" </userSelectedColumn>");
        // A changed font tells values read from the file apart from defaults.
        text.replace("= \"Times New Roman\"", "= \"Liberation Serif\"");
        // Guards against the search text no longer matching the reference file, which would leave
        // the file unchanged and the test meaningless.
        QVERIFY(text.contains(replace));
        text.replace(replace, with);
        // Splitting on '\n' turns multi-line replacements into several lines; an empty replacement
        // leaves an empty line.
        writeLines(dir.filePath("User.xml"), text.split('\n'));

        TUser user;
        loadUserFile(dir.filePath("User.xml"), dir.path(), user);
        QCOMPARE(int(user.userInternalLoadSaveState), state);
        if (check == "zoom8000") {
            QCOMPARE(user.userZoomWindowHorizontal, 8000);
            QCOMPARE(user.userZoomWindowVertical, 8000);
            QCOMPARE(user.userWordWrap, false);
            QCOMPARE(user.userSkinFolder, QStringLiteral("/data/Skins"));
        } else if (check == "oneInstanceOff") {
            QCOMPARE(user.userStartOneInstance, false);
        } else if (check == "symbolMinimize") {
            QCOMPARE(user.userClickedOnSymbol, SYMBOLMINIMIZE);
        } else if (check == "clamped") {
            QCOMPARE(user.userHotkey, uint8_t(69));
            QCOMPARE(user.userSelectedColumn, uint8_t(1));
        } else if (check == "fontDefaults") {
            QCOMPARE(user.userFontMain, QStringLiteral("Times New Roman"));
            QCOMPARE(user.userSelectedColumn, uint8_t(2));  // later sections still read
        } else if (check == "cut") {
            QCOMPARE(user.userFontMain, QStringLiteral("Liberation Serif"));
        }
    }

    void foreignLineEndsAndTrailingBlanks()
    {
        TTestContext context;
        QTemporaryDir dir;
        QStringList lines = goldenLines();
        for (QString& line : lines) {
            // Trailing blanks after every value line, an extra empty line before the last, and
            // LF-only line ends must all still load as okay.
            if (line.contains("= \""))
                line += "   ";
        }
        lines.insert(lines.size() - 1, "");
        writeLines(dir.filePath("User.xml"), lines, "\n");
        TUser user;
        loadUserFile(dir.filePath("User.xml"), dir.path(), user);
        QCOMPARE(user.userInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(user.userFontMain, QStringLiteral("Times New Roman"));
        QCOMPARE(user.userHotkey, uint8_t(12));
    }

    void overlongValuesNeverBreakTheFile()
    {
        TTestContext context;
        QTemporaryDir dir;
        TUser user;
        setUserDefaults(dir.path(), user);
        // The 301-character folder reads back as its first 252 characters.
        user.userSkinFolder = "/" + QString(300, u's');
        // The quote ends the value, so only "Font" reads back.
        user.userFontMain = "Font\" <Trick";
        QVERIFY(saveUserFile(user, dir.filePath("User.xml"), true));
        TUser read;
        loadUserFile(dir.filePath("User.xml"), dir.path(), read);
        QCOMPARE(read.userInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(read.userSkinFolder, user.userSkinFolder.left(252));
        QCOMPARE(read.userFontMain, QStringLiteral("Font"));
    }

    void failedSaveRetriesOnceAfterTheWait()
    {
        TTestContext context;
        TUser user;
        // The folder does not exist, so the save fails; without noWait it waits once, recorded as
        // 10000, before its one retry.
        QVERIFY(!saveUserFile(user, "/nonexistent-folder/User.xml", false));
        QCOMPARE(context.sleeps, QList<int>({10000}));
        context.sleeps.clear();
        // With noWait true the retry follows without any wait.
        QVERIFY(!saveUserFile(user, "/nonexistent-folder/User.xml", true));
        QVERIFY(context.sleeps.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LoadSaveUserTest)
#include "LoadSaveUserTest.moc"
