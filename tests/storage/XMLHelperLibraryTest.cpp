/*
 * Tests the line-based XML helpers. Single value lines are read as strings, clamped integers or
 * booleans, and tag names and lines are found within line lists. The code page 1252 routines are
 * checked for splitting, decoding, encoding and byte-span line splitting, and sanitized values are
 * checked to read back unchanged. loadXmlFile is checked for each result code it returns and for
 * the waits it records in the test context. repairDamagedFile is driven through its dialogs with
 * scripted answers, and the tests check what happens to the damaged file and whether the program
 * is told to end.
 */
#include "CodePage1252.h"
#include "TestContext.h"
#include "XMLHelperLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class XMLHelperLibraryTest : public QObject
{
    Q_OBJECT

private:
    // Builds a value line in the stored layout: indented, the tag, "= \"value\"" and the closing
    // tag.
    static QString valueLine(const QString& value)
    {
        return QStringLiteral("        <categoryName>  = \"") + value + QStringLiteral("\" </categoryName>");
    }
    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void stringValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << valueLine("Tutorial") << "x" << "Tutorial";
        // An empty value counts as present and does not fall back to the default.
        QTest::newRow("empty value is not the default") << valueLine("") << "7" << "";
        QTest::newRow("section line gives default") << "    <CategoryContent>" << "d" << "d";
        // 252 characters still read whole while 253 read as empty, so the length limit lies
        // between them.
        QTest::newRow("252 characters read whole") << valueLine(QString(252, u'a')) << "d" << QString(252, u'a');
        QTest::newRow("253 characters read empty") << valueLine(QString(253, u'a')) << "d" << "";
        // The value ends at the first quote followed by " <", so a quote alone inside the value is
        // kept.
        QTest::newRow("closing sequence inside cuts") << valueLine("left\" <right") << "d" << "left";
        QTest::newRow("quote alone stays") << valueLine("say \"hi\"") << "d" << "say \"hi\"";
        // A value without its closing sequence reads as empty, not as the default.
        QTest::newRow("no closing sequence") << "<a> = \"open" << "d" << "";
        QTest::newRow("padding ignored") << "<t>         = \"v\" </t>" << "d" << "v";
    }
    void stringValues()
    {
        QFETCH(QString, line);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        QCOMPARE(getXmlValueAsString(line, defaultValue), expected);
    }

    void integerValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("defaultValue");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("expected");
        QTest::newRow("in range") << "42" << 0 << 0 << 100 << 42;
        // Out-of-range numbers are clamped to the bounds rather than replaced by the default.
        QTest::newRow("clamped to minimum") << "-5000" << 20 << -2000 << 10000 << -2000;
        QTest::newRow("clamped to maximum") << "70" << 12 << 0 << 69 << 69;
        // The default is returned as given, even when it lies outside minimum and maximum.
        QTest::newRow("word gives unclamped default") << "seven" << 500 << 0 << 10 << 500;
        QTest::newRow("empty gives default") << "" << 9 << 0 << 10 << 9;
        QTest::newRow("plus sign") << "+12" << 0 << 0 << 100 << 12;
        // Values that do not fit in 32 bits give the default; INT_MIN itself is accepted.
        QTest::newRow("beyond 32 bits") << "99999999999" << 3 << 0 << 10 << 3;
        QTest::newRow("lowest 32-bit value") << "-2147483648" << 0 << INT_MIN << 0 << INT_MIN;
        QTest::newRow("inner blank") << "1 2" << 5 << 0 << 100 << 5;
        QTest::newRow("hex is no integer") << "$1A" << 5 << 0 << 100 << 5;
    }
    void integerValues()
    {
        QFETCH(QString, value);
        QFETCH(int, defaultValue);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, expected);
        QCOMPARE(getXmlValueAsInteger(valueLine(value), defaultValue, minimum, maximum), expected);
    }

    void booleanValues()
    {
        QCOMPARE(getXmlValueAsBoolean(valueLine("TRUE"), false), true);
        QCOMPARE(getXmlValueAsBoolean(valueLine("FALSE"), true), false);
        // Only upper-case TRUE and FALSE are recognised. Lower-case "true" gives whatever default
        // is passed.
        QCOMPARE(getXmlValueAsBoolean(valueLine("true"), false), false);
        QCOMPARE(getXmlValueAsBoolean(valueLine("true"), true), true);
        QCOMPARE(getXmlValueAsBoolean("    <Layout>", true), true);
    }

    void tagNames()
    {
        QCOMPARE(getXmlTagName(valueLine("x")), QStringLiteral("categoryName"));
        QCOMPARE(getXmlTagName("        <userZoomWindowPercent> = \"80\" </userZoomWindowPercent>"),
                 QStringLiteral("userZoomWindowPercent"));
        // A section line without a value has no tag name.
        QCOMPARE(getXmlTagName("    <Layout>"), QString());
        QCOMPARE(getXmlTagName("no tag = \"x\" here"), QString());
    }

    void findLines()
    {
        const QStringList lines{"<?xml?>", "  <FolivoUser>", "    <Layout>", "<folivouser2>", "</FolivoUser>"};
        QCOMPARE(findLineIndex(lines, "<FolivoUser>"), 1);          // by containment despite the blanks
        QCOMPARE(findLineIndex({"<FOLIVOUSER>"}, "<FolivoUser>"), 0);  // whole line, other case
        QCOMPARE(findLineIndex({"  <FOLIVOUSER>"}, "<FolivoUser>"), -1);  // both differences
        QCOMPARE(findLineIndex(lines, "</FolivoUser>"), 4);
        QCOMPARE(findStructureLine(lines, "  <layout>"), -1);  // indentation counts
        QCOMPARE(findStructureLine(lines, "    <LAYOUT>"), 2);
        QCOMPARE(findLineIndex({}, "x"), -1);
    }

    void lineSplittingAndCodePage()
    {
        // CR LF, CR and LF each end a line. A final line end adds no empty line after it, as
        // "a\r\n\r\n" gives "a" and "".
        QCOMPARE(CodePage1252::splitLines("a\r\nb\rc\nd"), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(CodePage1252::splitLines("a\r\n\r\n"), QStringList({"a", ""}));
        QCOMPARE(CodePage1252::splitLines("</Page>\r        <Page id = \"2\" >"),
                 QStringList({"</Page>", "        <Page id = \"2\" >"}));
        QCOMPARE(CodePage1252::decode(QByteArray("\x80\xE4\x9F", 3)), QString::fromUtf8("\u20AC\u00E4\u0178"));
        // A character with no byte in the code page is written as '?'.
        QCOMPARE(CodePage1252::encode(QString::fromUtf8("\u20AC\u00E4\u4E2D")), QByteArray("\x80\xE4?", 3));
        // Every line, the last included, is followed by CR LF.
        QCOMPARE(CodePage1252::joinLines({"x", "y"}), QByteArray("x\r\ny\r\n"));
        QByteArray all(256, 0);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        // All 256 bytes survive a decode followed by an encode.
        QCOMPARE(CodePage1252::encode(CodePage1252::decode(all)), all);
    }

    // Lines of a file's bytes as spans: the same lines as splitting the decoded
    // text, each span followed by its own line end up to the next line.
    void byteLinesSplitAsTheTextDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("all three ends") << QByteArray("a\r\nb\rc\nd");
        QTest::newRow("empty lines") << QByteArray("a\r\n\r\n\r\rb\n\n");
        QTest::newRow("CR before CR LF") << QByteArray("\r\r\n\n\r");
        QTest::newRow("page end with CR alone") << QByteArray("        </Page>\r        <Page id = \"2\" >\r\n");
        QTest::newRow("no end at the end") << QByteArray("x\r\ny");
        QTest::newRow("one line end") << QByteArray("\n");
        QTest::newRow("nothing") << QByteArray();
    }
    void byteLinesSplitAsTheTextDoes()
    {
        QFETCH(QByteArray, bytes);
        const CodePage1252::TByteLines lines(bytes);
        const QStringList expected = CodePage1252::splitLines(CodePage1252::decode(bytes));
        QCOMPARE(lines.count(), int(expected.size()));
        for (int i = 0; i < lines.count(); ++i) {
            QCOMPARE(lines.text(i), expected[i]);
            // Each line starts where the previous one's next position points, so the spans cover
            // the bytes without gaps.
            QCOMPARE(lines.start(i), i == 0 ? 0 : lines.next(i - 1));
            const QByteArrayView end = QByteArrayView(bytes).sliced(lines.start(i) + lines.view(i).size(),
                                                                    lines.next(i) - lines.start(i) - lines.view(i).size());
            // Between a line's text and the next line lies exactly one line end, or nothing when
            // the data ends there.
            QVERIFY(end == "\r\n" || end == "\r" || end == "\n" || (end.isEmpty() && lines.next(i) == bytes.size()));
        }
        if (lines.count() > 0)
            QCOMPARE(lines.next(lines.count() - 1), bytes.size());
    }

    void sanitizedValuesAlwaysReadBack()
    {
        const QStringList inputs{QString(400, u'x'), "a\" <b", "line\r\nbreak", "ends with quote\""};
        for (const QString& input : inputs) {
            const QString stored = sanitizeXmlValue(input);
            QVERIFY(stored.size() <= kMaxXmlValueLength);
            QCOMPARE(getXmlValueAsString(valueLine(stored), "default"), stored);
            // Sanitizing keeps at least the first three characters of each input.
            QVERIFY(input.startsWith(stored.left(3)));
        }
    }

    void loadStates()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Column1.xml");

        QStringList lines;
        // A missing file gives ERRORNOTEXISTS and one recorded wait of the given length.
        QCOMPARE(loadXmlFile(file, "FolivoColumn", 10000, lines), RESULT_ERRORNOTEXISTS);
        QCOMPARE(context.sleeps, QList<int>({10000}));

        context.sleeps.clear();
        writeBytes(file, "<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n");
        // A header without the root tag gives ERROREMPTY, again after one wait.
        QCOMPARE(loadXmlFile(file, "FolivoColumn", 1000, lines), RESULT_ERROREMPTY);
        QCOMPARE(context.sleeps, QList<int>({1000}));

        writeBytes(file, "h1\r\nh2\r\n</FolivoColumn>\r\n<FolivoColumn>\r\n");
        // A closing tag before the opening one, or an opening tag never closed, gives ERRORINDEX.
        QCOMPARE(loadXmlFile(file, "FolivoColumn", 1, lines), RESULT_ERRORINDEX);
        writeBytes(file, "h1\r\nh2\r\n<FolivoColumn>\r\n    <Category id = \"1\" >\r\n");
        QCOMPARE(loadXmlFile(file, "FolivoColumn", 1, lines), RESULT_ERRORINDEX);

        context.sleeps.clear();
        writeBytes(file, "h1\nh2\n<FolivoColumn>\r    <Category id = \"1\" >\r\n</FolivoColumn>\r\ntail");
        QCOMPARE(loadXmlFile(file, "FolivoColumn", 1, lines), RESULT_LOADSAVEOKAY);
        // Success returns every line after the opening tag, through the closing tag and any
        // trailing text, across mixed line ends. No wait is recorded.
        QCOMPARE(lines, QStringList({"    <Category id = \"1\" >", "</FolivoColumn>", "tail"}));
        QVERIFY(context.sleeps.isEmpty());

        // A path that exists but cannot be read as a file.
        QVERIFY(QDir(dir.path()).mkdir("Locked.xml"));
        // A folder under the file's name gives ERRORLOCKED.
        QCOMPARE(loadXmlFile(dir.filePath("Locked.xml"), "FolivoColumn", 5, lines), RESULT_ERRORLOCKED);
    }

    void repairAccepted()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("01-05-Category.nbw");
        writeBytes(file, "damaged");
        // Yes to the repair question.
        context.scripted.queueAnswer(TAnswer::Yes);

        QVERIFY(repairDamagedFile(file, "01-05-Category.nbw", "File \"%s\" broken: %s", RESULT_ERRORPARSE,
                                  "Category"));
        // The damaged file is moved aside as one Category_{*}.tmp file with unchanged bytes.
        QVERIFY(!QFile::exists(file));
        const QStringList setAside = QDir(dir.path()).entryList({"Category_{*}.tmp"});
        QCOMPARE(setAside.size(), 1);
        QFile kept(dir.filePath(setAside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("damaged"));

        const auto& boxes = context.scripted.boxes();
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes[0].first, TScriptedTalk::TKind::Error);
        QVERIFY(boxes[0].second.startsWith("Load Error! File damaged:\r\n" + file));
        // The format's two %s are filled with the file name and the text for RESULT_ERRORPARSE.
        QCOMPARE(boxes[1].second, QStringLiteral("File \"01-05-Category.nbw\" broken: XML parsing error"));
        QVERIFY(boxes[2].second.startsWith("Do you want to repair the file \"01-05-Category.nbw\""));
        // The last box names the set-aside file and its folder's absolute path.
        QVERIFY(boxes[3].second.contains(setAside.first()));
        QVERIFY(boxes[3].second.contains(QDir(dir.path()).absolutePath() + '/'));
        QCOMPARE(context.emergencyExits, 0);
    }

    void repairDeclined_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("emergencyExits");
        QTest::newRow("data file ends the program") << "Category" << 1;
        QTest::newRow("plug-in list lets it go on") << "Plugins" << 0;
    }
    void repairDeclined()
    {
        QFETCH(QString, kind);
        QFETCH(int, emergencyExits);
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Plugins.xml");
        writeBytes(file, "x");
        context.scripted.queueAnswer(TAnswer::No);
        // No to the repair, then Yes to showing the folder, which opens the file manager at the
        // file.
        context.scripted.queueAnswer(TAnswer::Yes);  // open the folder

        QVERIFY(!repairDamagedFile(file, "Plugins.xml", "%s %s", RESULT_ERROREMPTY, kind));
        QVERIFY(QFile::exists(file));
        // Declining ends the program for a "Category" file but not for "Plugins".
        QCOMPARE(context.emergencyExits, emergencyExits);
        QCOMPARE(context.shownInFileManager, QStringList({file}));
        QVERIFY(context.scripted.texts(TScriptedTalk::TKind::Information).first().endsWith(
            "The file is empty or to short"));
    }

    void repairRenameFailureEndsAtOnce()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("User.xml");
        writeBytes(file, "keep me");
        context.scripted.queueAnswer(TAnswer::Yes);
        // Every rename fails, whatever its arguments.
        context.failRename = [](int, const QString&, const QString&) { return true; };

        QVERIFY(!repairDamagedFile(file, "User.xml", "%s %s", RESULT_ERRORINDEX, "User"));
        // A failed move aside ends the program once and leaves the file's bytes in place.
        QCOMPARE(context.emergencyExits, 1);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(XMLHelperLibraryTest)
#include "XMLHelperLibraryTest.moc"
