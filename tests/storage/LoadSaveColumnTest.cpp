/*
 * Checks how a column of categories is saved and read back. It covers the file name for each
 * category index from 1 to 60, a byte-for-byte match of the default column against a reference
 * file, and reading of damaged or cut files. It also covers how unsafe names are written and what
 * the save leaves on disk when renames fail. Each test first creates a TTestContext, whose
 * failLink, failRename and renameCalls fields steer the file operations, and a QTemporaryDir that
 * holds its files. Files are edited as CodePage1252 lines: three header lines, four lines per
 * category, and one closing line.
 */
#include "TestFiles.h"
#include "CodePage1252.h"
#include "LoadSaveColumn.h"
#include "TestContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class LoadSaveColumnTest : public QObject
{
    Q_OBJECT

private:
    // A failed QVERIFY marks the test failed but returns only from this helper, so the calling
    // test keeps running.
    static void writeAll(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void addressing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("file");
        // Index n maps to column (n-1)/20+1 and category (n-1)%20+1, each written with two digits:
        // 30 gives 02-10 and 41 gives 03-01.
        const QList<QPair<int, QString>> rows{{1, "01-01"},  {9, "01-09"},  {10, "01-10"}, {20, "01-20"},
                                              {21, "02-01"}, {30, "02-10"}, {40, "02-20"}, {41, "03-01"},
                                              {50, "03-10"}, {60, "03-20"}};
        for (const auto& row : rows)
            QTest::addRow("%d", row.first) << row.first << row.second + "-Category.nbw";
        // Indices outside 1..60 on either side get the same "Not Available" text.
        QTest::newRow("0") << 0 << "Not Available";
        QTest::newRow("61") << 61 << "Not Available";
    }
    void addressing()
    {
        QFETCH(int, index);
        QFETCH(QString, file);
        QCOMPARE(getCategoryFilenameFromIndex1to60(index), file);
    }

    void defaultColumnWritesTheGoldenFile()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Column1.xml");
        QVERIFY(writeColumnFile(defaultColumn(1), file, false));
        // The comparison is byte for byte, so any change in spacing, line ends or encoding of the
        // writer fails here.
        QCOMPARE(readAll(file), readAll(FV_TEST_DATA "/Column1-default.xml"));
        // Saved where no file existed: nothing else is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Column1.xml"}));

        const TColumn read = readColumnFile(file);
        QCOMPARE(read.columnInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(read.category(1).categoryName, QStringLiteral("Tutorial"));
        QCOMPARE(read.category(1).categoryColor, uint8_t(CATEGORYRED));
        // Category 4 of the default column has no name, and an empty name must read back as an
        // empty string.
        QCOMPARE(read.category(4).categoryName, QString());
    }

    void readingEdgeCases()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Column2.xml");
        QString text = CodePage1252::decode(readAll(FV_TEST_DATA "/Column1-default.xml"));
        // Colour words are matched exactly, so the lower-case "red" reads as CATEGORYNORMAL, as
        // checked below.
        text.replace("\"RED\"", "\"red\"");
        QStringList lines = CodePage1252::splitLines(text);
        lines[3 + 4 * 4 + 1] = "        <CategoryName> no value here";   // category 5
        lines[3 + 5 * 4 + 2] = "        <CategoryColor> = \"AQUA\" </CategoryColor>";  // category 6
        writeAll(file, CodePage1252::joinLines(lines));

        const TColumn column = readColumnFile(file);
        QCOMPARE(column.columnInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(column.category(1).categoryColor, uint8_t(CATEGORYNORMAL));
        QCOMPARE(column.category(5).categoryName, QStringLiteral("5"));
        QCOMPARE(column.category(6).categoryColor, uint8_t(CATEGORYAQUA));
        // The untouched category 7 keeps its empty name, so damage to one category does not spill
        // into the next.
        QCOMPARE(column.category(7).categoryName, QString());
    }

    void fileCutAfterCategory14()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Column3.xml");
        QStringList lines =
            CodePage1252::splitLines(CodePage1252::decode(readAll(FV_TEST_DATA "/Column1-default.xml")));
        // Keeping 3 + 14*4 = 59 lines leaves the header and the first 14 categories; the closing
        // tag makes 60.
        lines = lines.mid(0, 3 + 14 * 4);
        lines << "</FolivoColumn>";
        QCOMPARE(lines.size(), 60);
        writeAll(file, CodePage1252::joinLines(lines));
        const TColumn column = readColumnFile(file);
        // A short file gives RESULT_ERRORPARSE, yet the categories read so far are kept and the
        // rest stay empty.
        QCOMPARE(column.columnInternalLoadSaveState, RESULT_ERRORPARSE);
        QCOMPARE(column.category(1).categoryName, QStringLiteral("Tutorial"));
        QCOMPARE(column.category(15).categoryName, QString());
    }

    void overlongAndHostileNamesStayInTheirLine()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Column1.xml");
        TColumn column;
        // The 300-character name reads back as its first 252 characters.
        column.category(1).categoryName = QString(300, u'n');
        // The quote ends the value, so only "a" reads back.
        column.category(2).categoryName = "a\" <b";
        // CR and LF are each written as a blank, so the name stays on its line.
        column.category(3).categoryName = "two\r\nlines";
        // Colour 200 is out of range and reads back as CATEGORYNORMAL.
        column.category(4).categoryColor = 200;
        QVERIFY(writeColumnFile(column, file, false));
        // 84 = 3 header lines + 20 * 4 + 1 closing line: none of these values adds a line.
        QCOMPARE(CodePage1252::splitLines(CodePage1252::decode(readAll(file))).size(), 84);
        const TColumn read = readColumnFile(file);
        QCOMPARE(read.columnInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(read.category(1).categoryName, QString(252, u'n'));
        QCOMPARE(read.category(2).categoryName, QStringLiteral("a"));
        QCOMPARE(read.category(3).categoryName, QStringLiteral("two  lines"));
        QCOMPARE(read.category(4).categoryColor, uint8_t(CATEGORYNORMAL));
    }

    void failedMoveAndRestoreNamesWhereTheContentIs()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Column1.xml");
        QVERIFY(writeColumnFile(defaultColumn(1), file, false));
        // Resetting the counter makes failRename see only the renames of the next save.
        context.renameCalls = 0;
        context.failLink = true;  // only the two-rename path can leave the file missing
        // failRename gets the call number and both paths; true fails that rename. Here the first
        // rename succeeds and every later one, including the restore, fails.
        context.failRename = [](int call, const QString&, const QString&) { return call >= 2; };
        QString stranded;
        // stranded receives a message naming the file after "new content: " up to a CR LF, and the
        // file after "old content: ".
        QVERIFY(!writeColumnFile(defaultColumn(2), file, false, &stranded));
        QVERIFY(!QFile::exists(file));
        const QString newFile = stranded.section("new content: ", 1).section("\r\n", 0, 0);
        const QString oldFile = stranded.section("old content: ", 1);
        QCOMPARE(readAll(oldFile), readAll(FV_TEST_DATA "/Column1-default.xml"));
        // "Column two" is the name of category 1 in the default column 2, which proves the
        // stranded new file holds the second save.
        QCOMPARE(readColumnFile(newFile).category(1).categoryName, QStringLiteral("Column two"));
    }

    void failedRenameKeepsTheOldFile()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Column1.xml");
        QVERIFY(writeColumnFile(defaultColumn(1), file, false));
        context.failLink = true;
        // Only the rename numbered 2 fails, and the save must then leave the old file in place and
        // no copy beside it.
        context.failRename = [](int call, const QString&, const QString&) { return call == 2; };
        QVERIFY(!writeColumnFile(defaultColumn(2), file, false));
        QCOMPARE(readAll(file), readAll(FV_TEST_DATA "/Column1-default.xml"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Column1.xml"}));  // no copy left over
    }
};

// QTEST_GUILESS_MAIN runs every private slot without a GUI application, and the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(LoadSaveColumnTest)
#include "LoadSaveColumnTest.moc"
