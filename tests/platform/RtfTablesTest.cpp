/*
 * Tests the RTF reader and writer on tables: rows, cells, horizontal and vertical merges, column
 * widths, backgrounds, borders, vertical alignment, row heights and nested tables. describeTable
 * and describeFrame call each other to turn a document into one comparable text, with nested
 * frames inside braces. Documents come from fixtures, inline RTF, or tables built with
 * QTextCursor. Most tests read, write and read again, expecting the same description and, on a
 * second write, the same bytes. The last tests feed malformed table markup under a set text budget
 * and check that the counts of cells and blocks stay bounded.
 */
#include "TestFiles.h"
#include "Rtf.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QRegularExpression>

#include <functional>

namespace {

// The shape of every table: rows, columns, spans, widths, backgrounds, and the
// text of each cell, nested tables in brackets.
QString describeFrame(const QTextFrame* frame);

QString describeTable(const QTextTable* table)
{
    // Each column constraint prints in points when it is a fixed length and as -1 otherwise, so a
    // table with two fixed 100-point columns prints "widths 100 100".
    QString out = QStringLiteral("table %1x%2 widths").arg(table->rows()).arg(table->columns());
    for (const QTextLength& length : table->format().columnWidthConstraints())
        out += QStringLiteral(" %1").arg(length.type() == QTextLength::FixedLength ? length.rawValue() : -1);
    out += u'\n';
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A merged cell is returned for every grid position it covers, so only its top-left
            // position prints it. In tables.rtf, the 2x1 cell at 1,0 therefore prints once, and
            // row 2 has no line for column 0.
            if (cell.row() != row || cell.column() != column)
                continue;
            out += QStringLiteral("  cell %1,%2 span %3x%4").arg(row).arg(column).arg(cell.rowSpan()).arg(cell.columnSpan());
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            if (format.hasProperty(QTextFormat::BackgroundBrush))
                out += " bg " + format.background().color().name();
            // Borders print only when the cell has a top border width. All four sides then follow
            // in the order of Qt's property enum: top, bottom, left, right. Each side shows its
            // width, its style as a QTextFrameFormat::BorderStyle number, and its colour, or "-"
            // when no brush is set.
            if (format.hasProperty(QTextFormat::TableCellTopBorder)) {
                out += " borders";
                for (int side = 0; side < 4; ++side) {
                    const QVariant brush = format.property(QTextFormat::TableCellTopBorderBrush + side);
                    out += QStringLiteral(" %1/%2/%3")
                               .arg(format.doubleProperty(QTextFormat::TableCellTopBorder + side))
                               .arg(format.intProperty(QTextFormat::TableCellTopBorderStyle + side))
                               .arg(brush.isValid() ? brush.value<QBrush>().color().name() : QStringLiteral("-"));
                }
            }
            // Prints the vertical alignment as a QTextCharFormat value, for example 3 for middle
            // and 5 for bottom.
            if (format.verticalAlignment() != QTextCharFormat::AlignNormal)
                out += QStringLiteral(" valign %1").arg(int(format.verticalAlignment()));
            // Rtf::TableRowHeight is the reader's own cell property, holding the row's \trrh value
            // as given. A negative value, such as -600 in cellLooksAreKept, stays negative.
            if (format.hasProperty(Rtf::TableRowHeight))
                out += QStringLiteral(" height %1").arg(format.intProperty(Rtf::TableRowHeight));
            out += " [";
            // Walks the cell's content in order. Each paragraph ends with '|', and a nested frame
            // recurses inside braces, so "[two|lines|]" is one cell holding two paragraphs.
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (it.currentFrame())
                    out += "{" + describeFrame(it.currentFrame()) + "}";
                else
                    out += it.currentBlock().text() + u'|';
            }
            out += "]\n";
        }
    }
    return out;
}

// The root frame and any other frame that is not a table print one "para" line per block, and
// recurse into child frames in document order.
QString describeFrame(const QTextFrame* frame)
{
    if (const auto* table = qobject_cast<const QTextTable*>(frame))
        return describeTable(table);
    QString out;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            out += describeFrame(it.currentFrame());
        else
            out += "para " + it.currentBlock().text() + u'\n';
    }
    return out;
}

QString describe(const QTextDocument& doc)
{
    return describeFrame(doc.rootFrame());
}

QByteArray fixture(const char* name)
{
    // Fixture files live under FV_TEST_DATA/rtf. readAll comes from TestFiles.h.
    return readAll(QStringLiteral(FV_TEST_DATA "/rtf/") + name);
}

}  // namespace

class RtfTablesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsCellsWidthsBackgroundsAndMerges()
    {
        QTextDocument doc;
        Rtf::readRtf(fixture("tables.rtf"), doc);
        const QString d = describe(doc);
        // Column 0 of rows 1 and 2 is merged vertically (span 2x1). So row 2 starts at column 1,
        // with a cell spanning two columns. The paragraphs around the table stay in the root
        // frame, before and after it.
        QCOMPARE(d, QStringLiteral(
                        "para Before the table\n"
                        "table 3x3 widths 140.533 133.333 200\n"
                        "  cell 0,0 span 1x1 bg #ffff00 [Name|]\n"
                        "  cell 0,1 span 1x1 bg #ffff00 [Qty|]\n"
                        "  cell 0,2 span 1x1 bg #ffff00 [Note|]\n"
                        "  cell 1,0 span 2x1 [Apples|]\n"
                        "  cell 1,1 span 1x1 [3|]\n"
                        "  cell 1,2 span 1x1 bg #c6d9f1 [two|lines|]\n"
                        "  cell 2,1 span 1x2 [Merged across|]\n"
                        "para After the table\n"));
    }

    void nestedTablesKeepTheirText()
    {
        QTextDocument doc;
        Rtf::readRtf(fixture("nested-tables.rtf"), doc);
        const QString d = describe(doc);
        // The inner 2x2 table appears in braces between the outer cell's first paragraph and its
        // "after inner" paragraph. The check that follows only looks for the text of the other
        // cells.
        QVERIFY2(d.contains("  cell 0,0 span 1x1 [Outer A|{table 2x2 widths 100 100\n"
                            "  cell 0,0 span 1x1 [In 1|]\n  cell 0,1 span 1x1 [In 2|]\n"
                            "  cell 1,0 span 1x1 [In 3|]\n  cell 1,1 span 1x1 [In 4|]\n}after inner|]"),
                 qPrintable(d));
        QVERIFY2(d.contains("[X|]") && d.contains("[Y|]") && d.contains("}end|]"), qPrintable(d));
    }

    // What the writer writes reads back as the same tables, and writing that gives the same bytes.
    void tablesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        // Each fixture is one data row, named by its file.
        for (const char* name : {"tables.rtf", "nested-tables.rtf", "richedit-table.rtf", "word.rtf",
                                 "pandoc-table.rtf", "abiword-table.rtf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void tablesRoundTrip()
    {
        QFETCH(QString, name);
        QTextDocument first;
        Rtf::readRtf(fixture(qPrintable(name)), first);
        // Makes sure the fixture gave at least one child frame, so the comparisons below actually
        // involve a table.
        QVERIFY(first.rootFrame()->childFrames().size() >= 1);
        const QByteArray written = Rtf::writeRtf(first);
        QTextDocument second;
        Rtf::readRtf(written, second);
        QCOMPARE(describe(second), describe(first));
        QCOMPARE(Rtf::plainText(second), Rtf::plainText(first));
        // A second write must give identical bytes: reading the writer's own output must not
        // change anything the writer puts out.
        QCOMPARE(Rtf::writeRtf(second), written);
        // The output must use the table control words for row definitions, cell boundaries,
        // in-table paragraphs, cell ends and row ends.
        QVERIFY(written.contains("\\trowd") && written.contains("\\cellx") && written.contains("\\intbl") &&
                written.contains("\\cell") && written.contains("\\row"));
    }

    // Borders as read (width, style, colour), vertical alignment and row
    // heights stay in the document and go back to the file.
    void cellLooksAreKept()
    {
        // Row 1 sets borders per cell with \clbrdr words, which come in several orders, plus a
        // row-level \trbrdrt and a paragraph \brdrt. Only the \clbrdr words appear in the expected
        // cell descriptions.
        const QByteArray rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
            "\\trowd\\trgaph108\\trleft0\\trrh-600\\trbrdrt\\brdrs\\brdrw30 "
            "\\clvertalc\\clbrdrt\\brdrdb\\brdrw30\\brdrcf1 \\clbrdrl\\brdrdot\\brdrw15 \\clbrdrb\\brdrs\\brdrw45\\brdrcf2 "
            "\\clbrdrr\\brdrnone \\cellx2000"
            "\\clvertalb\\clbrdrt\\brdrdash\\brdrw10 \\cellx4000\r\n"
            "\\pard\\intbl\\brdrt\\brdrs\\brdrw80 a\\cell b\\cell\\row\r\n"
            "\\trowd\\trgaph108\\trleft0\\trrh400\\clbrdrt\\brdrw10\\brdrs\\clbrdrl\\brdrw10\\brdrs\\clbrdrb\\brdrw10\\brdrs"
            "\\clbrdrr\\brdrw10\\brdrs\\cellx2000\\cellx4000\r\n"
            "\\pard\\intbl c\\cell d\\cell\\row\r\n}";
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        const QString d = describe(doc);
        // Traced per side, with widths at one fifteenth of the \brdrw value. Top is 30, double,
        // colour 1, giving 2/4/#ff0000. Bottom is 45, single, colour 2, giving 3/3/#0000ff. Left
        // is 15, dotted, giving 1/1/-. Right is \brdrnone, giving 0/0/-. \clvertalc gives valign
        // 3.
        QVERIFY2(d.contains("cell 0,0 span 1x1 borders 2/4/#ff0000 3/3/#0000ff 1/1/- 0/0/- valign 3 height -600 [a|]"), qPrintable(d));
        // Only a dashed top border of width 10 is defined, giving 0.666667/2/-. The other sides
        // print as zero, and \clvertalb gives valign 5.
        QVERIFY2(d.contains("cell 0,1 span 1x1 borders 0.666667/2/- 0/0/- 0/0/- 0/0/- valign 5 height -600 [b|]"), qPrintable(d));
        // Thin single lines all round are the table's own lines.
        QVERIFY2(d.contains("cell 1,0 span 1x1 height 400 [c|]") && d.contains("cell 1,1 span 1x1 height 400 [d|]"), qPrintable(d));

        const QByteArray written = Rtf::writeRtf(doc);
        // The writer puts \brdrw before the style word and \brdrcf after it, whatever order the
        // input used, and writes \trrh just before the first cell's words.
        QVERIFY2(written.contains("\\trrh-600\\clvertalc\\clbrdrt\\brdrw30\\brdrdb\\brdrcf1\\clbrdrl\\brdrw15\\brdrdot"
                                  "\\clbrdrb\\brdrw45\\brdrs\\brdrcf2\\clbrdrr\\brdrnone\\cellx"),
                 written.constData());
        QTextDocument again;
        Rtf::readRtf(written, again);
        // The reread document must describe exactly as the first reading did, borders and heights
        // included, and write the same bytes again.
        QCOMPARE(describe(again), d);
        QCOMPARE(Rtf::writeRtf(again), written);
    }

    void editedCellKeepsTheTableShape()
    {
        QTextDocument doc;
        Rtf::readRtf(fixture("tables.rtf"), doc);
        // The first child frame of the root is the table. value(0) gives null when the list is
        // empty, and the QVERIFY catches that.
        auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().value(0));
        QVERIFY(table);
        // Selects the "3" of cell 1,1 to the end of its block, so the insertion replaces it. The
        // braces in the new text must be escaped on writing and read back as text.
        QTextCursor cursor = table->cellAt(1, 1).firstCursorPosition();
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText("42 {kg}");
        // Adds a second paragraph to the end of cell 0,0. The writer must keep it inside the cell
        // instead of starting a new row.
        cursor = table->cellAt(0, 0).lastCursorPosition();
        cursor.insertBlock();
        cursor.insertText("second paragraph");

        QTextDocument again;
        Rtf::readRtf(Rtf::writeRtf(doc), again);
        QCOMPARE(describe(again), describe(doc));
        QVERIFY(describe(again).contains("[42 {kg}|]"));
        // Plain text joins the paragraphs of a cell with a space and separates cells with tabs, so
        // row 0 becomes "Name second paragraph\tQty\tNote".
        QVERIFY(Rtf::plainText(again).contains("Name second paragraph\tQty\tNote"));
    }

    void tableBuiltInTheEditorIsWrittenAsATable()
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText("Intro");
        QTextTable* table = cursor.insertTable(2, 3);
        table->cellAt(0, 0).firstCursorPosition().insertText("a");
        table->cellAt(1, 2).firstCursorPosition().insertText("f");
        // Merges column 1 across both rows. In the output this is \clvmgf on the top cell and
        // \clvmrg on the one below.
        table->mergeCells(0, 1, 2, 1);
        QTextTableCellFormat cellFormat;
        cellFormat.setBackground(QColor(0x11, 0x22, 0x33));
        // The only cell background goes into the colour table and is written as \clcbpat1.
        table->cellAt(0, 0).setFormat(cellFormat);
        QTextCursor inner = table->cellAt(1, 0).firstCursorPosition();
        // A table inside cell 1,0 is written at nesting level 2, with \nestcell and \nestrow
        // ending its cells and rows.
        QTextTable* nested = inner.insertTable(1, 2);
        nested->cellAt(0, 1).firstCursorPosition().insertText("deep");

        const QByteArray written = Rtf::writeRtf(doc);
        QVERIFY2(written.contains("\\clvmgf") && written.contains("\\clvmrg") && written.contains("\\nestcell") &&
                     written.contains("\\nestrow") && written.contains("\\itap2") && written.contains("\\clcbpat1"),
                 written.constData());
        QTextDocument read;
        Rtf::readRtf(written, read);
        // Widths are fixed from the first write on; everything else is as built.
        QString built = describe(doc);
        QString back = describe(read);
        // A table built in the editor has no fixed widths, but the writer fixes them on the first
        // write. The regular expression therefore strips the widths from both descriptions before
        // they are compared.
        static const QRegularExpression widths(" widths[ 0-9.-]*");
        built.replace(widths, "");
        back.replace(widths, "");
        QCOMPARE(back, built);
        QCOMPARE(Rtf::plainText(read), QStringLiteral("Intro\na\t\t\ndeep\t\tf"));
    }

    void plainTextHasOneLinePerRow()
    {
        // Each row is one line, with cells separated by tabs. The non-ASCII character of the
        // fixture comes through as U+00E4.
        QCOMPARE(Rtf::rtfToPlainText(fixture("richedit-table.rtf")), QStringLiteral("a1\tb1\na2\tb\u00e4"));
        // Text after the row's \pard is a paragraph of its own and follows on a new line.
        QCOMPARE(Rtf::rtfToPlainText("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl x\\cell y\\cell\\row\\pard after\\par}"),
                 QStringLiteral("x\ty\nafter"));
        // Cells and rows that come without any row definition still make a table.
        QCOMPARE(Rtf::rtfToPlainText("{\\rtf1\\pard\\intbl 1\\cell 2\\cell 3\\cell\\row\\intbl 4\\cell\\row}"),
                 QStringLiteral("1\t2\t3\n4\t\t"));
    }

    void malformedTablesStayBounded_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("maxCells");
        const QByteArray cells = QByteArray("\\cell").repeated(100000);
        const QByteArray rows = QByteArray("\\intbl x\\cell\\row").repeated(100000);
        const QByteArray wide = "\\intbl" + QByteArray("\\cell").repeated(100) + "\\row";
        // The data rows bound the cells: one row keeps at most 64 columns, so 2000 rows of 100
        // cells allow 64 * 2000 cells. Cell definitions with no in-table text make no table at
        // all.
        QTest::newRow("a row of 100000 cells") << "{\\rtf1\\intbl" + cells + "}" << 64;
        QTest::newRow("100000 one-cell rows") << "{\\rtf1" + rows + "}" << 100000;
        QTest::newRow("wide rows repeated") << "{\\rtf1" + wide.repeated(2000) + "}" << 64 * 2000;
        QTest::newRow("nesting beyond any writer") << QByteArray("{\\rtf1\\intbl\\itap999 deep\\nestcell\\nestrow}") << 16;
        QTest::newRow("row marks without table") << QByteArray("{\\rtf1 a\\row\\nestrow\\nestcell b}") << 1;
        QTest::newRow("cell definitions only") << "{\\rtf1" + QByteArray("\\trowd\\cellx1\\clvmrg\\clmrg\\cellx-5").repeated(10000) + " t}" << 0;
        QTest::newRow("merges out of range") << QByteArray("{\\rtf1\\trowd\\clvmrg\\clmrg\\cellx1\\clmrg\\cellx2\\clvmrg\\cellx3\\intbl a\\cell b\\cell\\row\\intbl c\\cell\\row}") << 9;
    }
    void malformedTablesStayBounded()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, maxCells);
        Rtf::TReadLimits limits;
        // The reader's text budget counts each structural item as Rtf::kStructureWeight
        // characters. This budget therefore allows about 20000 items, which is where the 20000
        // caps below come from.
        limits.maxTextChars = qint64(Rtf::kStructureWeight) * 20000;
        QTextDocument doc;
        Rtf::readRtf(rtf, doc, limits);
        int cells = 0;
        // Counts grid positions, rows times columns, for each table and recursively for nested
        // tables, so a merged cell counts once for each position it covers.
        std::function<void(const QTextFrame*)> count = [&](const QTextFrame* frame) {
            if (const auto* table = qobject_cast<const QTextTable*>(frame))
                cells += table->rows() * table->columns();
            for (const QTextFrame* child : frame->childFrames())
                count(child);
        };
        count(doc.rootFrame());
        QVERIFY2(cells <= qMin(maxCells, 20000), qPrintable(QString::number(cells)));
        // The number of blocks is held by the same budget, with two blocks of slack.
        QVERIFY(doc.blockCount() <= 20000 + 2);
        QTextDocument again;
        // Even a document cut short by the limits must write and read back with the same plain
        // text.
        Rtf::readRtf(Rtf::writeRtf(doc), again);
        QCOMPARE(Rtf::plainText(again), Rtf::plainText(doc));
    }
};

int main(int argc, char* argv[])
{
    // The application object is created before any document and lives for the whole test run.
    QGuiApplication app(argc, argv);
    RtfTablesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RtfTablesTest.moc"
