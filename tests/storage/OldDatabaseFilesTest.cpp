/*
 * Checks the readers of old category and config files by writing content to bytes with the fixture
 * writers, reading the bytes back and comparing. Category results also go through
 * oldCategoryToRecord, and are searched with recordTexts and recordHolds. Those two helpers let a
 * check pass wherever a tab order or page design moves a text. Name recognition and
 * loadOldDatabaseFile are checked on real files in a temporary folder.
 */
#include "OldDatabaseFiles.h"
#include "OldDatabaseFixture.h"
#include "PageDesignNames.h"

#include <QTemporaryDir>
#include <QTest>


using namespace OldDatabaseFixture;

namespace {

// Plain text stands in the record as it came, so a test sees where it went.
QByteArray markedPlain(const QString& text)
{
    // Passed to oldCategoryToRecord as the converter for blocks that are not RTF. The prefix is
    // followed by the text's CP1252 bytes, so "plain €" becomes "PLAIN:plain \x80", as
    // convertsRtfPlainAndEmptyBlocks expects.
    return "PLAIN:" + CodePage1252::encode(text);
}

// Lists each page's design in page order, so a test can compare the whole set of designs with one
// QCOMPARE.
std::vector<int> designsOf(const TCategoryRecord& record)
{
    std::vector<int> designs;
    for (const TCategoryPage& page : record.pages)
        designs.push_back(page.design);
    return designs;
}

// Every text of the record: titles, descriptions and field contents.
QStringList recordTexts(const TCategoryRecord& record)
{
    QStringList texts;
    for (const TCategoryPage& page : record.pages) {
        // Page names (the tab captions) are not collected, so recordHolds finds titles,
        // descriptions and field contents only.
        texts << page.titleText;
        for (const TCategoryField& field : page.fields)
            texts << field.descriptionText << CodePage1252::decode(field.rtf);
    }
    return texts;
}

// A substring match, so a label is still found inside the "PLAIN:" prefix or RTF framing that the
// converter adds around it.
bool recordHolds(const TCategoryRecord& record, const QString& text)
{
    for (const QString& held : recordTexts(record)) {
        if (held.contains(text))
            return true;
    }
    return false;
}

}  // namespace

// QTest runs each slot once for every row that its _data slot adds, and QFETCH takes the row's
// values.
class OldDatabaseFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryTextAtItsPlace_data();
    void readsEveryTextAtItsPlace();
    void takesTabOrderOnlyAsAnOrder_data();
    void takesTabOrderOnlyAsAnOrder();
    void recordShowsPagesInTabOrder();
    void putsBlankBeforeDoubleBackslashOfUnmarkedFiles_data();
    void putsBlankBeforeDoubleBackslashOfUnmarkedFiles();
    void keepsEveryLineWhenMarkersAreMissing_data();
    void keepsEveryLineWhenMarkersAreMissing();
    void givesPagesDesignsThatShowEveryOldText_data();
    void givesPagesDesignsThatShowEveryOldText();
    void convertsRtfPlainAndEmptyBlocks();
    void readsConfigLines();
    void recognisesOldNamesInAnyCase_data();
    void recognisesOldNamesInAnyCase();
    void reportsLoadStateOfOldFiles();
};

void OldDatabaseFilesTest::readsEveryTextAtItsPlace_data()
{
    // The reader must split lines on CR LF, LF alone and CR alone.
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void OldDatabaseFilesTest::readsEveryTextAtItsPlace()
{
    QFETCH(QByteArray, lineEnd);
    // The label holds ä, ß and €, which are all in CP1252, so the round trip also checks the
    // encoding in both directions.
    TOldCategoryContent content = labelledCategory(QStringLiteral("A\u00e4\u00df\u20ac"));
    content.lineEnd = lineEnd;
    // An empty middle line is read back as "two\n\nlines". Empty lines inside a block are kept,
    // and lines are joined with "\n" whatever the file's line end was.
    content.blocks[3] = QStringList{QStringLiteral("two"), QString(), QStringLiteral("lines")};
    const TOldCategoryFile old = readOldCategoryFile(writeOldCategoryFile(content));

    QVERIFY2(old.complete(), qPrintable(old.problems.join(u';')));
    QVERIFY(old.versionMark);
    // labelledCategory writes design code "0" unless a test sets another.
    QCOMPARE(old.designCode, QStringLiteral("0"));
    for (int p = 0; p < kOldPageCount; ++p) {
        QCOMPARE(old.titles[size_t(p)], content.titles[size_t(p)]);
        QCOMPARE(old.captions[size_t(p)], content.captions[size_t(p)]);
        for (int f = 0; f < kOldFieldsMax; ++f)
            QCOMPARE(old.descriptions[size_t(p)][size_t(f)], content.descriptions[size_t(p)][size_t(f)]);
    }
    // Every other block holds the label followed by its 1-based page and field from oldBlockPlace,
    // for example "… 1.1" for block 0.
    for (int k = 0; k < kOldBlockCount; ++k) {
        const TOldFieldPlace place = oldBlockPlace(k);
        const QString expected = k == 3 ? QStringLiteral("two\n\nlines")
                                        : QStringLiteral("A\u00e4\u00df\u20ac %1.%2").arg(place.page + 1).arg(place.field + 1);
        QCOMPARE(old.blocks[size_t(k)].plainText(), expected);
    }
    // The last block is (6,3), the one after the single field of page 2 is (3,1).
    QCOMPARE(oldBlockPlace(23).page, 5);
    QCOMPARE(oldBlockPlace(23).field, 2);
    // Block 5 is page 2's only field and block 6 starts page 3, so page 1 takes blocks 0 to 4.
    QCOMPARE(oldBlockPlace(6).page, 2);
    QCOMPARE(oldBlockPlace(6).field, 0);
}

void OldDatabaseFilesTest::takesTabOrderOnlyAsAnOrder_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("order");
    // The order that is expected whenever the file's order is rejected.
    const QList<int> identity{0, 1, 2, 3, 4, 5};
    QTest::newRow("absent") << QStringList() << identity;
    QTest::newRow("an order") << QStringList{"5", "0", "4", "1", "3", "2"} << QList<int>{5, 0, 4, 1, 3, 2};
    QTest::newRow("blanks around") << QStringList{" 1", "0 ", "2", "3", "4", "5"} << QList<int>{1, 0, 2, 3, 4, 5};
    // A page number out of range, -1, a page named twice or a non-number makes the whole order
    // fall back to identity, with no partial repair. Blanks around a number are trimmed.
    QTest::newRow("a 7") << QStringList{"0", "1", "7", "3", "4", "5"} << identity;
    QTest::newRow("-1 names no page") << QStringList{"-1", "1", "2", "3", "4", "5"} << identity;
    QTest::newRow("a page twice") << QStringList{"0", "0", "2", "3", "4", "5"} << identity;
    QTest::newRow("not a number") << QStringList{"1", "x", "2", "3", "4", "5"} << identity;
}

void OldDatabaseFilesTest::takesTabOrderOnlyAsAnOrder()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, order);
    TOldCategoryContent content = labelledCategory(QStringLiteral("T"));
    content.tabOrder = lines;
    const TOldCategoryFile old = readOldCategoryFile(writeOldCategoryFile(content));
    // Even a rejected order leaves the file complete, with no problem reported.
    QVERIFY2(old.complete(), qPrintable(old.problems.join(u';')));
    QCOMPARE(QList<int>(old.pageOrder.begin(), old.pageOrder.end()), order);
    // Whatever the order, every page's text is written somewhere.
    const TCategoryRecord record = oldCategoryToRecord(old, QString(), markedPlain);
    for (int k = 0; k < kOldBlockCount; ++k) {
        const TOldFieldPlace place = oldBlockPlace(k);
        QVERIFY(recordHolds(record, QStringLiteral("T %1.%2").arg(place.page + 1).arg(place.field + 1)));
    }
}

void OldDatabaseFilesTest::recordShowsPagesInTabOrder()
{
    TOldCategoryContent content = labelledCategory(QStringLiteral("T"));
    // Tab 1 shows page 2, tab 2 shows page 1, and tabs 5 and 6 swap pages 5 and 6.
    content.tabOrder = QStringList{"1", "0", "2", "3", "5", "4"};
    const TCategoryRecord record =
        oldCategoryToRecord(readOldCategoryFile(writeOldCategoryFile(content)), QStringLiteral("Name"), markedPlain);
    QCOMPARE(record.name, QStringLiteral("Name"));
    QCOMPARE(int(record.pages.size()), 6);
    // Tab 1 keeps its caption and shows notebook page 2, the page of one field.
    QCOMPARE(record.pages[0].name, QStringLiteral("T tab 1"));
    QCOMPARE(record.pages[0].titleText, QStringLiteral("T title 2"));
    // Design 2 is the one that page 2, the single-field page, gets in every row of
    // givesPagesDesignsThatShowEveryOldText.
    QCOMPARE(record.pages[0].design, 2);
    QCOMPARE(record.pages[0].fields[0].rtf, QByteArray("PLAIN:T 2.1"));
    QCOMPARE(record.pages[1].titleText, QStringLiteral("T title 1"));
    // Tab 5 keeps caption "T tab 5" but shows page 6 because tabOrder[4] is "5".
    QCOMPARE(record.pages[4].name, QStringLiteral("T tab 5"));
    QCOMPARE(record.pages[4].titleText, QStringLiteral("T title 6"));
    QCOMPARE(record.pages[4].fields[1].descriptionText, QStringLiteral("T description 6.2"));
}

void OldDatabaseFilesTest::putsBlankBeforeDoubleBackslashOfUnmarkedFiles_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("prefix");
    // The mark column is the file's version mark. Only a mark without "FV" makes the reader put a
    // blank before a line starting with two backslashes.
    QTest::newRow("no FV") << QStringLiteral("1.5") << QStringLiteral(" ");
    QTest::newRow("FV") << QStringLiteral("FV 1.6") << QString();
}

void OldDatabaseFilesTest::putsBlankBeforeDoubleBackslashOfUnmarkedFiles()
{
    QFETCH(QString, mark);
    QFETCH(QString, prefix);
    TOldCategoryContent content = labelledCategory(QStringLiteral("B"));
    content.versionMark = mark;
    content.titles[0] = QStringLiteral("\\\\server\\share");
    // Only the second line starts with two backslashes. The third, with one backslash, must stay
    // as it is.
    content.blocks[0] = QStringList{QStringLiteral("see"), QStringLiteral("\\\\server\\notes"), QStringLiteral("\\one")};
    const TOldCategoryFile old = readOldCategoryFile(writeOldCategoryFile(content));
    QCOMPARE(old.titles[0], prefix + QStringLiteral("\\\\server\\share"));
    QCOMPARE(old.blocks[0].plainText(), QStringLiteral("see\n") + prefix + QStringLiteral("\\\\server\\notes\n\\one"));
}

void OldDatabaseFilesTest::keepsEveryLineWhenMarkersAreMissing_data()
{
    // leaveOut is the number of the "____n" marker left out, with 0 for none. endOfFile false
    // drops the end marker. The "both" row drops marker 12 and the end marker, and the check looks
    // for marker 12's problem.
    QTest::addColumn<int>("leaveOut");
    QTest::addColumn<bool>("endOfFile");
    QTest::addColumn<QString>("problem");
    QTest::newRow("marker 5") << 5 << true << QStringLiteral("\"____5\" is missing");
    QTest::newRow("marker 1") << 1 << true << QStringLiteral("\"____1\" is missing");
    QTest::newRow("marker 23") << 23 << true << QStringLiteral("\"____23\" is missing");
    QTest::newRow("end of file") << 0 << false << QStringLiteral("\"@@@END OF FILE@@@\" is missing");
    QTest::newRow("both") << 12 << false << QStringLiteral("\"____12\" is missing");
}

void OldDatabaseFilesTest::keepsEveryLineWhenMarkersAreMissing()
{
    QFETCH(int, leaveOut);
    QFETCH(bool, endOfFile);
    QFETCH(QString, problem);
    TOldCategoryContent content = labelledCategory(QStringLiteral("M"));
    content.leaveOutMarker = leaveOut;
    content.endOfFile = endOfFile;
    const TOldCategoryFile old = readOldCategoryFile(writeOldCategoryFile(content));
    // A missing marker makes the file incomplete, but the reader still returns content.
    QVERIFY(!old.complete());
    QVERIFY2(old.problems.join(u';').contains(problem), qPrintable(old.problems.join(u';')));
    // Every text line of the file is in a block, and in the record written from it.
    const TCategoryRecord record = oldCategoryToRecord(old, QString(), markedPlain);
    for (int k = 0; k < kOldBlockCount; ++k) {
        const TOldFieldPlace place = oldBlockPlace(k);
        QVERIFY(recordHolds(record, QStringLiteral("M %1.%2").arg(place.page + 1).arg(place.field + 1)));
    }
    // With marker 5 left out, block 4 reads on through block 5's lines and holds "M 1.5…" first,
    // which leaves block 5 empty.
    if (leaveOut > 0) {
        // The block being read took the rest: its own text comes first.
        QVERIFY(old.blocks[size_t(leaveOut - 1)].plainText().startsWith(
            QStringLiteral("M %1.%2").arg(oldBlockPlace(leaveOut - 1).page + 1).arg(oldBlockPlace(leaveOut - 1).field + 1)));
        QVERIFY(old.blocks[size_t(leaveOut)].isEmpty());
    }
}

void OldDatabaseFilesTest::givesPagesDesignsThatShowEveryOldText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QList<int>>("designs");
    // The designs used for code "0", for an unknown code such as "7" and for an empty code.
    const QList<int> exact{16, 2, 18, 20, 21, 9};
    QTest::newRow("0") << "0" << true << exact;
    // Code 1 with text only in the first fields gives design 2 on every page. With every field
    // filled, the designs widen to the exact list, so no text is lost.
    QTest::newRow("1, first fields only") << "1" << false << QList<int>{2, 2, 2, 2, 2, 2};
    QTest::newRow("1, every field") << "1" << true << exact;
    QTest::newRow("2, first fields only") << "2" << false << QList<int>{11, 2, 3, 5, 22, 6};
    // Page 5 (five fields) and page 6 (three) show all that the old pages hold.
    QTest::newRow("2, every field") << "2" << true << QList<int>{16, 2, 18, 20, 22, 6};
    QTest::newRow("unknown") << "7" << false << exact;
    QTest::newRow("empty") << "" << true << exact;
}

void OldDatabaseFilesTest::givesPagesDesignsThatShowEveryOldText()
{
    QFETCH(QString, code);
    QFETCH(bool, full);
    QFETCH(QList<int>, designs);
    TOldCategoryContent content = labelledCategory(QStringLiteral("D"));
    content.designCode = code;
    if (!full) {
        // Only the first field of each page has text.
        for (int k = 0; k < kOldBlockCount; ++k) {
            const TOldFieldPlace place = oldBlockPlace(k);
            if (place.field > 0) {
                content.blocks[size_t(k)].clear();
                // The descriptions of later fields are cleared as well, so those fields carry no
                // text at all.
                content.descriptions[size_t(place.page)][size_t(place.field)].clear();
            }
        }
    }
    const TCategoryRecord record =
        oldCategoryToRecord(readOldCategoryFile(writeOldCategoryFile(content)), QString(), markedPlain);
    QCOMPARE(designsOf(record), std::vector<int>(designs.begin(), designs.end()));
    for (const TCategoryPage& page : record.pages)
        QCOMPARE(int(page.fields.size()), getFieldNumberByPageDesign(page.design));
    for (int k = 0; k < kOldBlockCount; ++k) {
        const TOldFieldPlace place = oldBlockPlace(k);
        // When full is false, only first-field texts are checked, since the others were cleared.
        if (full || place.field == 0)
            QVERIFY(recordHolds(record, QStringLiteral("D %1.%2").arg(place.page + 1).arg(place.field + 1)));
    }
}

void OldDatabaseFilesTest::convertsRtfPlainAndEmptyBlocks()
{
    TOldCategoryContent content = labelledCategory(QStringLiteral("R"));
    // An RTF block is stored as CP1252 bytes with CR LF after every line, the last included, so
    // "ä" becomes the byte \xe4.
    content.blocks[0] = QStringList{QStringLiteral("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}"),
                                 QStringLiteral("\\f0 Gr\\'fc\\'dfe \u00e4\\par"), QStringLiteral("}")};
    // An empty block gives a field flagged empty with no RTF bytes.
    content.blocks[1].clear();
    // A block counts as RTF only if it opens with "{\rtf". This one goes through markedPlain with
    // its lines joined by "\n", even though its second line starts with "{\rtf".
    content.blocks[2] = QStringList{QStringLiteral("plain \u20ac"), QStringLiteral("{\\rtf is no start here")};
    const TCategoryRecord record =
        oldCategoryToRecord(readOldCategoryFile(writeOldCategoryFile(content)), QString(), markedPlain);
    const TCategoryPage& first = record.pages[0];
    QCOMPARE(first.fields[0].rtf,
             QByteArray("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\r\n\\f0 Gr\\'fc\\'dfe \xe4\\par\r\n}\r\n"));
    QVERIFY(!first.fields[0].empty);
    QVERIFY(first.fields[1].empty);
    QVERIFY(first.fields[1].rtf.isEmpty());
    QCOMPARE(first.fields[2].rtf, QByteArray("PLAIN:plain \x80\n{\\rtf is no start here"));
}

void OldDatabaseFilesTest::readsConfigLines()
{
    // Three columns of twenty names, two backup paths, and ten plugins of name, option and path.
    TOldConfigContent content;
    for (int c = 0; c < 3; ++c) {
        for (int n = 0; n < 20; ++n)
            content.columnNames[size_t(c)][size_t(n)] = QStringLiteral("C%1 N%2 \u00e4").arg(c + 1).arg(n + 1);
    }
    content.backupPath = QStringLiteral("D:\\Sicherung\\");
    content.backupLastPath = QStringLiteral("D:\\Sicherung\\alt\\");
    for (int a = 0; a < 10; ++a)
        content.plugins[size_t(a)] = {QStringLiteral("Tool %1").arg(a + 1), QStringLiteral("-o%1").arg(a + 1),
                                   QStringLiteral("C:\\tool%1.exe").arg(a + 1)};
    const TOldConfigFile config = readOldConfigFile(writeOldConfigFile(content));
    QCOMPARE(config.lineCount, 110);
    QCOMPARE(config.columnNames, content.columnNames);
    QCOMPARE(config.backupPath, content.backupPath);
    QCOMPARE(config.backupLastPath, content.backupLastPath);
    for (int a = 0; a < 10; ++a) {
        QCOMPARE(config.plugins[size_t(a)].pluginName, content.plugins[size_t(a)][0]);
        QCOMPARE(config.plugins[size_t(a)].pluginOption, content.plugins[size_t(a)][1]);
        QCOMPARE(config.plugins[size_t(a)].pluginPath, content.plugins[size_t(a)][2]);
    }
    // A short file gives empty values, not values of other lines.
    const TOldConfigFile shortConfig = readOldConfigFile("a\r\nb\r\nFirst\r\n");
    // The third line of the file is the first column name, so names start after two leading lines.
    QCOMPARE(shortConfig.columnNames[0][0], QStringLiteral("First"));
    QVERIFY(shortConfig.columnNames[0][1].isEmpty());
    // Lines past the end of the file read as empty strings.
    QVERIFY(shortConfig.plugins[9].pluginPath.isEmpty());
}

void OldDatabaseFilesTest::recognisesOldNamesInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // A name that starts with two ASCII digits from 01 to 60 followed by " site.zq8", in any case,
    // gives its index. Any other name gives 0, including 00, 61, a single digit, a prefix, digits
    // of another script and the config name.
    QTest::newRow("own") << "05 Site.ZQ8" << 5;
    QTest::newRow("lower") << "45 site.zq8" << 45;
    QTest::newRow("mixed") << "60 SITE.Zq8" << 60;
    QTest::newRow("00") << "00 Site.ZQ8" << 0;
    QTest::newRow("61") << "61 Site.ZQ8" << 0;
    QTest::newRow("one digit") << "5 Site.ZQ8" << 0;
    QTest::newRow("kept") << "-deprecated-05 Site.ZQ8" << 0;
    QTest::newRow("other digits") << "\u0661\u0662 Site.ZQ8" << 0;
    QTest::newRow("config") << "Config.zq8" << 0;
}

void OldDatabaseFilesTest::recognisesOldNamesInAnyCase()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(oldCategoryIndexOfName(name), index);
    QCOMPARE(isOldConfigName(name), name == QLatin1String("Config.zq8"));
    QVERIFY(isOldConfigName(QStringLiteral("CONFIG.ZQ8")));
}

void OldDatabaseFilesTest::reportsLoadStateOfOldFiles()
{
    // The folder and its files are removed when the test ends.
    QTemporaryDir folder;
    const QString sound = folder.filePath(QStringLiteral("01 Site.ZQ8"));
    const QString broken = folder.filePath(QStringLiteral("02 site.zq8"));
    const QString config = folder.filePath(QStringLiteral("Config.zq8"));
    TOldCategoryContent content = labelledCategory(QStringLiteral("L"));
    QVERIFY(writeFile(sound, writeOldCategoryFile(content)));
    // The same content without its end-of-file marker, which makes the second file incomplete.
    content.endOfFile = false;
    QVERIFY(writeFile(broken, writeOldCategoryFile(content)));
    QVERIFY(writeFile(config, writeOldConfigFile({})));
    QCOMPARE(loadOldDatabaseFile(sound), RESULT_LOADSAVEOKAY);
    QStringList problems;
    // An incomplete category file gives RESULT_ERRORINDEX and reports exactly one problem.
    QCOMPARE(loadOldDatabaseFile(broken, &problems), RESULT_ERRORINDEX);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(loadOldDatabaseFile(config), RESULT_LOADSAVEOKAY);
    // A config file of two lines is rejected with RESULT_ERRORINDEX.
    QVERIFY(writeFile(config, "only\r\ntwo\r\n"));
    QCOMPARE(loadOldDatabaseFile(config), RESULT_ERRORINDEX);
    QCOMPARE(loadOldDatabaseFile(folder.filePath(QStringLiteral("03 Site.ZQ8"))), RESULT_ERRORNOTEXISTS);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(OldDatabaseFilesTest)
#include "OldDatabaseFilesTest.moc"
