/*
 * Tests the RTF reader and writer on character runs, paragraphs, lists, pictures, hidden text,
 * notes, fields, colours, mail HTML in RTF, protected text and malformed input. describe flattens
 * a QTextDocument into one line per block, with every run and the properties the editor can set.
 * The tests compare these texts across read, write and read again. Round trips also require the
 * second write to match the first byte for byte, and plain text is checked with Rtf::plainText or
 * Rtf::rtfToPlainText. Limits on pixels and on text are set through Rtf::TReadLimits, and the
 * tests check that large or broken input stays within them.
 */
#include "TestFiles.h"
#include "Rtf.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <functional>

namespace {


// Everything the editing commands can set, block by block and run by run.
QString describe(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        // The block header gives horizontal alignment alone (1 for left, 4 for centred), the
        // margins and first-line indent, the list style as an int, and the list's item text for
        // this block, such as "1.".
        out += QStringLiteral("[align=%1 left=%2 right=%3 first=%4 list=%5%6]")
                   .arg(int(b.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(b.leftMargin())
                   .arg(b.rightMargin())
                   .arg(b.textIndent())
                   .arg(block.textList() ? int(block.textList()->format().style()) : 0)
                   .arg(block.textList() ? block.textList()->itemText(block) : QString());
        // Printed only when the list format carries Rtf::ListOverride. The level text is printed
        // as the hex of its UTF-8 bytes, so control bytes and placeholders stay visible in the
        // comparison.
        if (const QTextList* list = block.textList(); list && list->format().hasProperty(Rtf::ListOverride)) {
            const QTextListFormat l = list->format();
            out += QStringLiteral("[list %1 level %2 indent %3 text %4 start %5 kind %6 follow %7 %8%9]")
                       .arg(l.intProperty(Rtf::ListOverride))
                       .arg(l.intProperty(Rtf::ListLevel))
                       .arg(l.indent())
                       .arg(l.stringProperty(Rtf::ListLevelText).toUtf8().toHex())
                       .arg(l.intProperty(Rtf::ListStart))
                       .arg(l.intProperty(Rtf::ListNumberKind))
                       .arg(l.intProperty(Rtf::ListFollow))
                       .arg(l.boolProperty(Rtf::ListNoRestart))
                       .arg(l.boolProperty(Rtf::ListLegal));
        }
        // A block of length 1 holds only its separator. Its char format's point size is printed,
        // so an empty line's size takes part in every comparison.
        if (block.length() <= 1)
            out += QStringLiteral("{empty line %1 pt}").arg(block.charFormat().fontPointSize());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            // A kept object stands for content that does not show. It is described by its stored
            // hidden text and group, not by its run text.
            if (c.objectType() == Rtf::KeptTextObject) {
                out += QStringLiteral("{kept %1|%2}")
                           .arg(c.property(Rtf::HiddenText).toString(), c.property(Rtf::KeptGroup).toString());
                continue;
            }
            if (c.isImageFormat()) {
                const QTextImageFormat image = c.toImageFormat();
                // The image resource may be held as encoded bytes or as a QImage. Both are turned
                // into a QImage, so the pixel size and first pixel can be compared.
                const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
                const QImage pixels = resource.typeId() == QMetaType::QByteArray
                                          ? QImage::fromData(resource.toByteArray())
                                          : resource.value<QImage>();
                out += QStringLiteral("{image %1x%2 pixels=%3x%4 first=%5}")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(pixels.width())
                           .arg(pixels.height())
                           .arg(pixels.isNull() ? 0u : pixels.pixel(0, 0), 0, 16);
                continue;
            }
            if (c.boolProperty(Rtf::ProtectedText))
                out += QStringLiteral("{protected}");
            if (c.boolProperty(Rtf::NoteMark))
                out += QStringLiteral("{note mark}");
            // Each run gives its text, first font family, point size, and bold when the weight is
            // DemiBold or more. Italic, underline, strike-out and the vertical alignment number
            // follow. Colours print as "-" when the property is unset, and the link target comes
            // last.
            out += QStringLiteral("{%1|%2|%3|b%4i%5u%6s%7v%8|fg%9|bg%10|%11}")
                       .arg(f.text(), c.fontFamilies().toStringList().value(0))
                       .arg(c.fontPointSize())
                       .arg(c.fontWeight() >= QFont::DemiBold)
                       .arg(c.fontItalic())
                       .arg(c.fontUnderline())
                       .arg(c.fontStrikeOut())
                       .arg(int(c.verticalAlignment()))
                       .arg(c.hasProperty(QTextFormat::ForegroundBrush) ? c.foreground().color().name() : "-")
                       .arg(c.hasProperty(QTextFormat::BackgroundBrush) ? c.background().color().name() : "-")
                       .arg(c.anchorHref());
        }
        out += u'\n';
    }
    return out;
}

QTextCharFormat baseFormat()
{
    // Arial at 10 pt is the format of the text around each test run, so only the run under test
    // differs.
    QTextCharFormat f;
    f.setFontFamilies({"Arial"});
    f.setFontPointSize(10);
    return f;
}

using TBuild = std::function<void(QTextCursor&)>;

// A document of one list (id 7) with the given levels; \ls1 and any further
// overrides given point to it.
QByteArray listDocument(const QByteArray& levels, const QByteArray& body, const QByteArray& overrides = QByteArray())
{
    // Fonts f1 and f3 use charset 2, which the bullet rows take their bullet characters from. The
    // list has id 7, and the \ls1 override points to it, as does any override in overrides.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
           "{\\f1\\fbidi\\fnil\\fcharset2 Symbol;}{\\f2\\fmodern\\fcharset0 Courier New;}"
           "{\\f3\\fnil\\fcharset2 Wingdings;}}\r\n"
           "{\\*\\listtable{\\list\\listtemplateid-12{\\*\\listname Steps;}" +
           levels + "\\listid7}}\r\n{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}" +
           overrides + "}\r\n" + body + "}";
}

// A list level: number format, \leveltext and \levelnumbers as the file spells them.
QByteArray level(int kind, const QByteArray& text, const QByteArray& numbers, const QByteArray& more = QByteArray())
{
    // The fixed words set justification, follow character and start at 1; more comes after them
    // and can change them, as with \levelstartat4 or \levelfollow1. Under the RTF spec, the first
    // \leveltext byte is the text's length, and \'00 to \'08 stand for the numbers of those
    // levels. In "three levels", "\'04\'00.\'01." gives "1.1.".
    return "{\\listlevel\\levelnfc" + QByteArray::number(kind) + "\\leveljc0\\levelfollow0\\levelstartat1" + more +
           "{\\leveltext\\leveltemplateid67698703" + text + ";}{\\levelnumbers" + numbers + ";}\\fi-360\\li720}";
}

QByteArray item(int override, int depth, const QByteArray& text)
{
    // An item has the same hanging indent as its level. \ls chooses the override and \ilvl the
    // level within it.
    return "\\pard\\plain\\fi-360\\li720\\ls" + QByteArray::number(override) + "\\ilvl" + QByteArray::number(depth) +
           "\\f0 " + text + "\\par\r\n";
}

QByteArray paragraph(const QByteArray& text)
{
    // \pard\plain clears any list, so the paragraph takes part in no list.
    return "\\pard\\plain\\f0 " + text + "\\par\r\n";
}

// Read, write, read: the same document, and a second write gives the same bytes.
void checkRoundTrip(const QByteArray& rtf)
{
    // The first reading is the reference: the write of it need not match the input, but everything
    // after it must match.
    QTextDocument first;
    Rtf::readRtf(rtf, first);
    const QByteArray once = Rtf::writeRtf(first);
    QTextDocument second;
    Rtf::readRtf(once, second);
    QCOMPARE(describe(second), describe(first));
    QCOMPARE(Rtf::plainText(second), Rtf::plainText(first));
    QCOMPARE(Rtf::writeRtf(second), once);
}

}  // namespace

// Lets a QTest data column hold a TBuild, the std::function that fills the document.
Q_DECLARE_METATYPE(TBuild)

class RtfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsRoundTrip_data()
    {
        QTest::addColumn<TBuild>("build");
        // Each row builds "plain text after", where only the middle run gets the format set by the
        // row. The middle text is "text" unless the row gives another.
        const auto run = [](std::function<void(QTextCharFormat&)> set, const QString& text = "text") {
            return TBuild([set, text](QTextCursor& c) {
                c.insertText("plain ", baseFormat());
                QTextCharFormat f = baseFormat();
                set(f);
                c.insertText(text, f);
                c.insertText(" after", baseFormat());
            });
        };
        QTest::newRow("bold") << run([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
        QTest::newRow("italic") << run([](QTextCharFormat& f) { f.setFontItalic(true); });
        QTest::newRow("underline") << run([](QTextCharFormat& f) { f.setFontUnderline(true); });
        QTest::newRow("strike") << run([](QTextCharFormat& f) { f.setFontStrikeOut(true); });
        QTest::newRow("size") << run([](QTextCharFormat& f) { f.setFontPointSize(17.5); });
        QTest::newRow("font face") << run([](QTextCharFormat& f) { f.setFontFamilies({"Times New Roman"}); });
        QTest::newRow("text colour") << run([](QTextCharFormat& f) { f.setForeground(QColor(0x12, 0x34, 0x56)); });
        QTest::newRow("background") << run([](QTextCharFormat& f) { f.setBackground(QColor(Qt::yellow)); });
        QTest::newRow("superscript") << run([](QTextCharFormat& f) {
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        });
        QTest::newRow("subscript") << run([](QTextCharFormat& f) {
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        });
        QTest::newRow("all at once") << run([](QTextCharFormat& f) {
            f.setFontWeight(QFont::Bold);
            f.setFontItalic(true);
            f.setFontUnderline(true);
            f.setForeground(QColor(Qt::red));
            f.setBackground(QColor(Qt::cyan));
            f.setFontPointSize(8);
        });
        QTest::newRow("link") << run([](QTextCharFormat& f) {
            f.setAnchor(true);
            f.setAnchorHref("https://example.org/a?b=1&c=2");
        }, "the link");
        QTest::newRow("special characters") << run([](QTextCharFormat&) {},
                                                   QString::fromUtf8("{braces} \\ back <tag> \u00e4\u20ac \u4f60\u597d \U0001F600"));
        QTest::newRow("characters RTF has symbols for") << run([](QTextCharFormat&) {},
                                                               QString::fromUtf8("10\u00a0km non\u2011breaking opt\u00adional \u2018q\u2019 \u201cqq\u201d \u2022 \u2013 \u2014 a\u2002b\u2003c\u2005d\u200de\u200cf\u200eg\u200fh"));
        QTest::newRow("tab and line break") << TBuild([](QTextCursor& c) {
            // QChar 0x2028 is the line separator QTextDocument uses for a line break within a
            // paragraph.
            c.insertText(QString("a\tb") + QChar(0x2028) + "c", baseFormat());
        });
        QTest::newRow("paragraph formats") << TBuild([](QTextCursor& c) {
            QTextBlockFormat b;
            b.setAlignment(Qt::AlignHCenter);
            b.setLeftMargin(48);
            b.setRightMargin(20);
            b.setTextIndent(-24);
            c.setBlockFormat(b);
            c.insertText("centred", baseFormat());
            QTextBlockFormat r;
            r.setAlignment(Qt::AlignRight);
            c.insertBlock(r);
            c.insertText("right", baseFormat());
            QTextBlockFormat j;
            j.setAlignment(Qt::AlignJustify);
            c.insertBlock(j);
            c.insertText("justified", baseFormat());
            // Ends with an empty block in the default block format, so a trailing empty paragraph
            // must survive the round trip.
            c.insertBlock(QTextBlockFormat());
        });
        // Each empty block keeps the char format it was inserted with, so the empty lines after
        // the heading and after body text must come back at 10, 7 and 16 pt.
        QTest::newRow("empty lines after other sizes") << TBuild([](QTextCursor& c) {
            QTextCharFormat heading = baseFormat();
            heading.setFontPointSize(16);
            heading.setFontWeight(QFont::Bold);
            c.insertText("Heading", heading);
            c.insertBlock(QTextBlockFormat(), baseFormat());
            c.insertBlock(QTextBlockFormat(), baseFormat());
            c.insertText("body", baseFormat());
            QTextCharFormat small = baseFormat();
            small.setFontPointSize(7);
            c.insertBlock(QTextBlockFormat(), small);
            c.insertBlock(QTextBlockFormat(), heading);
        });
        QTest::newRow("lettered list with a parenthesis") << TBuild([](QTextCursor& c) {
            QTextListFormat letters;
            letters.setStyle(QTextListFormat::ListLowerAlpha);
            letters.setNumberSuffix(")");
            letters.setIndent(0);
            c.createList(letters);
            c.insertText("first", baseFormat());
            c.insertBlock();
            c.insertText("second", baseFormat());
        });
        QTest::newRow("bullets and numbers") << TBuild([](QTextCursor& c) {
            c.insertText("intro", baseFormat());
            c.insertBlock();
            QTextListFormat bullets;
            bullets.setStyle(QTextListFormat::ListDisc);
            bullets.setIndent(0);
            c.createList(bullets);
            c.insertText("one", baseFormat());
            c.insertBlock();
            c.insertText("two", baseFormat());
            c.insertBlock(QTextBlockFormat());
            // Takes the new empty block out of the bullet list, so "between" is a plain paragraph
            // between the two lists.
            if (QTextList* list = c.currentList())
                list->remove(c.block());
            c.insertText("between", baseFormat());
            c.insertBlock();
            QTextListFormat numbers;
            numbers.setStyle(QTextListFormat::ListDecimal);
            numbers.setIndent(0);
            c.createList(numbers);
            c.insertText("first", baseFormat());
        });
        QTest::newRow("picture") << TBuild([](QTextCursor& c) {
            QImage image(5, 4, QImage::Format_RGB32);
            image.fill(QColor(10, 200, 30));
            c.document()->addResource(QTextDocument::ImageResource, QUrl("mem://pic"), image);
            c.insertText("before ", baseFormat());
            QTextImageFormat f;
            f.setName("mem://pic");
            f.setWidth(50);
            f.setHeight(40);
            c.insertImage(f);
            c.insertText(" after", baseFormat());
        });
    }
    void formatsRoundTrip()
    {
        QFETCH(TBuild, build);
        QTextDocument original;
        QTextCursor cursor(&original);
        build(cursor);

        const QByteArray written = Rtf::writeRtf(original);
        QTextDocument read;
        // Written output must be accepted by the reader, not merely give some text.
        QVERIFY(Rtf::readRtf(written, read));
        QCOMPARE(describe(read), describe(original));
        QCOMPARE(Rtf::writeRtf(read), written);

        // Checks every byte of the output line by line for the plain-ASCII rule.
        for (const QByteArray& line : written.split('\n')) {
            for (const char byte : line)
                QVERIFY2(byte > 0 || byte == '\r', "RTF output must be plain ASCII");
        }
        // The writer always declares code page 1252 and font 0 as the default in its header, and
        // ends the file with "}\r\n".
        QVERIFY(written.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
        QVERIFY(written.endsWith("}\r\n"));
    }

    void corpusPlainText_data()
    {
        QTest::addColumn<QString>("name");
        // Each .rtf in the folder must have a .txt next to it holding the expected plain text. At
        // least 8 files are required, so an empty or wrong folder fails the test.
        const QStringList files = QDir(FV_TEST_DATA "/rtf").entryList({"*.rtf"}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 8);
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
    }
    void corpusPlainText()
    {
        QFETCH(QString, name);
        const QByteArray rtf = readAll(FV_TEST_DATA "/rtf/" + name + ".rtf");
        QString expected = QString::fromUtf8(readAll(FV_TEST_DATA "/rtf/" + name + ".txt"));
        // One trailing newline of the .txt file is dropped before comparing.
        if (expected.endsWith(u'\n'))
            expected.chop(1);
        QCOMPARE(Rtf::rtfToPlainText(rtf), expected);

        // Writing what was read is stable from the first write on.
        QTextDocument first;
        Rtf::readRtf(rtf, first);
        // The first write may differ from the input file. From then on, write and read must be
        // stable in bytes, plain text and description.
        const QByteArray once = Rtf::writeRtf(first);
        QTextDocument second;
        Rtf::readRtf(once, second);
        QCOMPARE(Rtf::writeRtf(second), once);
        QCOMPARE(Rtf::plainText(second), Rtf::plainText(first));
        QCOMPARE(describe(second), describe(first));
    }

    void corpusFormatsAreRead()
    {
        QTextDocument doc;
        Rtf::readRtf(readAll(FV_TEST_DATA "/rtf/richedit.rtf"), doc);
        const QString d = describe(doc);
        // Spot checks of the richedit fixture: a bold Calibri 11 title, red text, a bulleted list,
        // superscript (v1), a background colour and a centred paragraph (align=4).
        QVERIFY2(d.contains("{Einkaufsliste|Calibri|11|b1i0u0s0v0"), qPrintable(d));
        QVERIFY(d.contains("{Br\u00f6tchen|Calibri|11|b0i0u0s0v0|fg#ff0000"));
        QVERIFY(d.contains(QStringLiteral("list=%1").arg(int(QTextListFormat::ListDisc))));  // bullets
        QVERIFY(d.contains("{2|Calibri|11|b0i0u0s0v1"));  // superscript
        QVERIFY(d.contains("bg#00b050"));
        QVERIFY(d.contains("[align=4 "));  // centred
        // readRtf replaces what doc held, so this check sees only the link of word.rtf.
        Rtf::readRtf(readAll(FV_TEST_DATA "/rtf/word.rtf"), doc);
        QVERIFY(describe(doc).contains("|https://example.com/page}"));
    }

    void picturesQtCannotDrawAreKeptByteForByte()
    {
        const QByteArray rtf = readAll(FV_TEST_DATA "/rtf/pictures.rtf");
        // A metafile group the reader cannot draw. \picwgoal1500 and \pichgoal750 become a 100x50
        // placeholder, and the group itself must be written back unchanged.
        const QByteArray wmf = "{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal1500\\pichgoal750 0100090000036e00000000000000}";
        QVERIFY(rtf.contains(wmf));
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        const QString d = describe(doc);
        // The PNG and the device-independent bitmap decode to real pixels. The metafile shows as a
        // 100x50 placeholder.
        QVERIFY2(d.contains("{image 4x3 pixels=4x3 first=ffff0000}"), qPrintable(d));    // PNG
        QVERIFY(d.contains("{image 2x2 pixels=2x2 first=ff00ff00}"));                       // DIB
        QVERIFY(d.contains("{image 100x50 pixels=100x50"));                                 // placeholder
        QVERIFY(d.contains("BIN \u00a0") || d.contains("{image 4x3 pixels=4x3 first=ffff0000}{ done"));

        // Edit other text of the field: the metafile still goes back as it came.
        QTextCursor cursor(&doc);
        // Inserting at the start changes the document, so the writer cannot simply return the
        // input bytes. It must still put out the metafile group as it came.
        cursor.insertText("Edited: ");
        const QByteArray written = Rtf::writeRtf(doc);
        QVERIFY(written.contains(wmf));
        QTextDocument again;
        Rtf::readRtf(written, again);
        QVERIFY(Rtf::writeRtf(again).contains(wmf));
    }

    void objectsWithBytesBeyondAsciiSurviveAnEdit()
    {
        // The object's class name holds the raw byte 0xe9. On writing, it must come out as the
        // escape \'e9, so the output stays ASCII and the rest of the group is kept.
        const QByteArray rtf = "{\\rtf1\\ansi a{\\object\\objemb{\\*\\objclass Caf\xe9}{\\*\\objdata 0105}} b}";
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        QTextCursor(&doc).insertText("Edited ");
        const QByteArray written = Rtf::writeRtf(doc);
        QVERIFY2(written.contains("{\\object\\objemb{\\*\\objclass Caf\\'e9}{\\*\\objdata 0105}}"), written.constData());
        QTextDocument again;
        Rtf::readRtf(written, again);
        QCOMPARE(Rtf::writeRtf(again), written);
    }

    void noLineLooksLikeTheClosingContentLine()
    {
        QTextDocument doc;
        // The text contains closing tags on lines of their own, with and without leading spaces.
        // No written line may contain them, and the text must still read back unchanged.
        doc.setPlainText("                </FieldContent>\n</FieldContent>\n    </Page>");
        const QByteArray written = Rtf::writeRtf(doc);
        for (const QByteArray& line : written.split('\n'))
            QVERIFY(!line.contains("</FieldContent>") && !line.contains("</Page>"));
        QCOMPARE(Rtf::rtfToPlainText(written), doc.toPlainText());
    }

    // Inputs the fuzzer found: what is read, written and read again keeps its text.
    void foundInputsRoundTrip()
    {
        // Each input in rtf-found is read, written and read again, and must keep its plain text.
        // The folder must not be empty.
        const QStringList files = QDir(FV_TEST_DATA "/rtf-found").entryList({"*.rtf"}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& file : files) {
            QTextDocument first;
            Rtf::readRtf(readAll(FV_TEST_DATA "/rtf-found/" + file), first);
            QTextDocument second;
            Rtf::readRtf(Rtf::writeRtf(first), second);
            QCOMPARE(second.toPlainText(), first.toPlainText());
        }
    }

    // Index 0 of the colour table is the automatic colour and no background,
    // whatever colour the table's first entry holds.
    void colourTableEntryZeroIsAutomatic_data()
    {
        QTest::addColumn<QByteArray>("colours");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<QString>("background");
        // realFirst holds a real black colour as entry 0, while autoFirst leaves entry 0 empty. In
        // both, entry 1 is white and entry 2 is red.
        const QByteArray realFirst = "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}";
        const QByteArray autoFirst = "{\\colortbl;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}";
        QTest::newRow("plain text, real first entry") << realFirst << QByteArray() << "-" << "-";
        QTest::newRow("cf0 and cb0") << realFirst << QByteArray("\\cf0\\cb0") << "-" << "-";
        QTest::newRow("highlight0 and chcbpat0") << realFirst << QByteArray("\\highlight0\\chcbpat0") << "-" << "-";
        // Entry numbers stay as written even when entry 0 is real black, so \cf1 is white.
        QTest::newRow("cf1 is the second entry") << realFirst << QByteArray("\\cf1") << "#ffffff" << "-";
        QTest::newRow("highlight2") << realFirst << QByteArray("\\highlight2") << "-" << "#ff0000";
        QTest::newRow("cb1") << realFirst << QByteArray("\\cb1") << "-" << "#ffffff";
        QTest::newRow("chcbpat2") << realFirst << QByteArray("\\chcbpat2") << "-" << "#ff0000";
        QTest::newRow("auto first entry") << autoFirst << QByteArray("\\cf2\\highlight1") << "#ff0000" << "#ffffff";
        // An index beyond the table's three entries sets no colour at all.
        QTest::newRow("index past the table") << autoFirst << QByteArray("\\cf9\\highlight9") << "-" << "-";
    }
    void colourTableEntryZeroIsAutomatic()
    {
        QFETCH(QByteArray, colours);
        QFETCH(QByteArray, words);
        QFETCH(QString, foreground);
        QFETCH(QString, background);
        QTextDocument doc;
        Rtf::readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + colours + "\\pard\\plain\\f0" + words + " hello\\par}", doc);
        const QTextCharFormat format = doc.begin().begin().fragment().charFormat();
        QCOMPARE(doc.begin().text(), QStringLiteral("hello"));
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : "-", foreground);
        QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color().name() : "-", background);
        // Entry 0 must never reach the document as a black background, as the HTML export would
        // show.
        QVERIFY(!doc.toHtml().contains("background-color:#000000"));
    }

    // Hidden text and notes stay in the document and go back to the file, but
    // neither shows nor is plain text.
    void hiddenTextAndNotesAreKeptOutOfTheText()
    {
        const QByteArray rtf = readAll(FV_TEST_DATA "/rtf/hidden-and-fields.rtf");
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        // The hidden words become a kept object and keep their leading space; its group part is
        // empty here.
        QVERIFY2(describe(doc).contains("{kept  hidden words|}"), qPrintable(describe(doc)));
        const QByteArray written = Rtf::writeRtf(doc);
        QVERIFY2(written.contains("{\\v  hidden words}") && written.contains("{\\v secret }"), written.constData());
        // The written output contains no MERGEFIELD or NUMPAGES field instruction.
        QVERIFY(!written.contains("MERGEFIELD") && !written.contains("NUMPAGES"));
        // Hidden text takes no room on screen.
        QTextDocument withHidden;
        QTextDocument without;
        Rtf::readRtf("{\\rtf1 ab{\\v hidden words that would be wide}cd}", withHidden);
        Rtf::readRtf("{\\rtf1 abcd}", without);
        QVERIFY(without.idealWidth() > 0);
        // Hidden text takes no width: the two documents' ideal widths differ by at most one unit.
        QVERIFY2(qAbs(withHidden.idealWidth() - without.idealWidth()) <= 1.0,
                 qPrintable(QStringLiteral("%1 %2").arg(withHidden.idealWidth()).arg(without.idealWidth())));

        const QByteArray notes = readAll(FV_TEST_DATA "/rtf/notes-and-comments.rtf");
        // Reuses doc. readRtf replaces the earlier content, so the plain text below comes from the
        // notes file alone.
        Rtf::readRtf(notes, doc);
        // The footnote mark "1" stays in the main text, while the note's body and the comment's
        // text are left out of the plain text.
        QCOMPARE(Rtf::plainText(doc), QStringLiteral("Main text1 goes on.\nAn annotated word."));
        QTextCursor(&doc).insertText("Edited: ");
        const QByteArray again = Rtf::writeRtf(doc);
        // After an edit, the footnote is written back with its own paragraph, font and size and an
        // automatic \chftn mark, and the annotation with its \atnref reference.
        QVERIFY2(again.contains("{\\footnote\\pard\\plain\\f0\\fs20{\\super\\chftn} The note itself.}"), again.constData());
        QVERIFY(again.contains("{\\*\\annotation{\\*\\atnref 1}\\pard\\plain\\f0 A comment.}"));
        QTextDocument read;
        Rtf::readRtf(again, read);
        QCOMPARE(Rtf::plainText(read), QStringLiteral("Edited: Main text1 goes on.\nAn annotated word."));
        QCOMPARE(Rtf::writeRtf(read), again);
    }

    void plainTextShowsListMarkers()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextListFormat numbers;
        numbers.setStyle(QTextListFormat::ListDecimal);
        c.createList(numbers);
        c.insertText("one");
        c.insertBlock();
        c.insertText("two");
        c.insertBlock(QTextBlockFormat());
        if (QTextList* list = c.currentList())
            list->remove(c.block());
        c.insertText("after");
        // Plain text puts each list marker and a tab before the item text. The written RTF must
        // give the same text when read back.
        QCOMPARE(Rtf::plainText(doc), QStringLiteral("1.\tone\n2.\ttwo\nafter"));
        QCOMPARE(Rtf::rtfToPlainText(Rtf::writeRtf(doc)), Rtf::plainText(doc));
    }

    void pictureMemoryIsBounded()
    {
        // A 1-bit bitmap stays one bit a pixel: 20000 x 20000 from 50 MB of data.
        const int side = 20000;
        // \wbmwidthbytes2500 is 20000 bits a row. \bin then takes 20000 / 8 * 20000 = 50,000,000
        // raw bytes, each 0x0f.
        const QByteArray rtf = "{\\rtf1 {\\pict\\wbitmap0\\picw" + QByteArray::number(side) + "\\pich" +
                               QByteArray::number(side) + "\\wbmbitspixel1\\wbmwidthbytes2500\\bin" +
                               QByteArray::number(side / 8 * side) + " " + QByteArray(side / 8 * side, '\x0f') + "}end}";
        {
            QTextDocument doc;
            Rtf::readRtf(rtf, doc);
            QVERIFY(doc.toPlainText().endsWith("end"));
            const QImage image = doc.resource(QTextDocument::ImageResource, QUrl("rtfpicture://1")).value<QImage>();
            QCOMPARE(image.size(), QSize(side, side));
            QCOMPARE(image.format(), QImage::Format_Mono);
            // The decoded image must be no larger than the RTF itself, which holds only when it
            // stays at one bit a pixel.
            QVERIFY(image.sizeInBytes() <= rtf.size());
            QCOMPARE(image.pixel(4, 0), qRgb(255, 255, 255));
            // Byte 0x0f has bits 0000 1111, so pixels 0 to 3 are black and 4 to 7 white, as the
            // two pixel checks show.
            QCOMPARE(image.pixel(3, 0), qRgb(0, 0, 0));
        }
        // Every document has a budget of decoded pixels; beyond it pictures are placeholders.
        Rtf::TReadLimits limits;
        limits.maxPixelBytes = 1500;
        // 16 x 16 pixels at 32 bits take 1024 bytes, all 0x40, which gives the first pixel
        // ff404040. The second picture would bring the total to 2048, beyond the 1500 budget, so
        // its pixels are not decoded and the expected description shows a grey placeholder of the
        // same size.
        const QByteArray pixels = QByteArray(16 * 16 * 4, '\x40').toHex();
        const QByteArray picture = "{\\pict\\wbitmap0\\picw16\\pich16\\wbmbitspixel32\\wbmwidthbytes64 " + pixels + "}";
        // A 15000-twip goal gives a 1000x1000 display size, while the placeholder's own pixels
        // stay at 16x16, as the expected description shows.
        const QByteArray placeholder = "{\\pict\\wmetafile8\\picwgoal15000\\pichgoal15000 0100}";
        QTextDocument doc;
        Rtf::readRtf("{\\rtf1 " + picture + picture + placeholder.repeated(50) + "}", doc, limits);
        const QString d = describe(doc);
        QVERIFY2(d.startsWith("[align=1 left=0 right=0 first=0 list=0]{image 16x16 pixels=16x16 first=ff404040}"
                              "{image 16x16 pixels=16x16 first=ffeeeeee}{image 1000x1000 pixels=16x16"),
                 qPrintable(d.left(300)));
    }

    void paragraphMarksCountAgainstTheTextBudget()
    {
        Rtf::TReadLimits limits;
        // With each paragraph mark weighing kStructureWeight, this budget allows about 1000
        // blocks. The two checks allow between 900 and 1001.
        limits.maxTextChars = 1000 * Rtf::kStructureWeight;
        QTextDocument doc;
        Rtf::readRtf("{\\rtf1 " + QByteArray("\\par x").repeated(200000) + "}", doc, limits);
        QVERIFY2(doc.blockCount() <= 1001, qPrintable(QString::number(doc.blockCount())));
        QVERIFY(doc.blockCount() >= 900);
        // The default budget holds a generous note, but not a block for every six bytes of a large input.
        QTextDocument large;
        const QByteArray many = "{\\rtf1 " + QByteArray("\\par x").repeated(2000000) + "}";
        Rtf::readRtf(many, large);
        // Two million paragraphs exceed the default budget, so the block count is capped by
        // maxTextChars / kStructureWeight + 1, yet it must still be at least 100000.
        QVERIFY(large.blockCount() <= Rtf::TReadLimits().maxTextChars / Rtf::kStructureWeight + 1);
        QVERIFY(large.blockCount() >= 100000);
    }

    void malformedInputGivesWhatCanBeRead_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("contains");
        QTest::newRow("unbalanced open") << QByteArray("{\\rtf1 {{{ text") << "text";
        QTest::newRow("unbalanced close") << QByteArray("{\\rtf1 a}}}} b") << "a";
        QTest::newRow("truncated hex") << QByteArray("{\\rtf1 x\\'4") << "x";
        QTest::newRow("20-digit parameter") << QByteArray("{\\rtf1\\fs99999999999999999999 big\\u-99999999999999999999 end}") << "big";
        QTest::newRow("deep nesting") << (QByteArray("{\\rtf1 ") + QByteArray(10000, '{') + "deep" + QByteArray(10000, '}') + " out}") << "deep out";
        // \bin promises far more bytes than follow. The text before the picture must still come
        // through.
        QTest::newRow("bin beyond the end") << QByteArray("{\\rtf1 before{\\pict\\pngblip\\bin2000000000 xx") << "before";
        // The 100 bytes after \bin100 are binary picture data, so the braces among them must not
        // change the group depth, and " b" must follow as text.
        QTest::newRow("huge bin of a picture") << (QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin100 ") + QByteArray(100, '{') + "} b}") << " b";
        QTest::newRow("not rtf") << QByteArray("just text") << "just text";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("lone backslash") << QByteArray("{\\rtf1 x\\") << "x";
        QTest::newRow("garbage picture") << QByteArray("{\\rtf1 p{\\pict\\pngblip zz99gg}q}") << "p";
        QTest::newRow("invalid dib") << QByteArray("{\\rtf1 p{\\pict\\dibitmap0 28000000ffffff7f}q}") << "q";
        QTest::newRow("wbitmap rows declared too short") << QByteArray("{\\rtf1 {\\pict\\wbitmap0\\picw20000\\pich1\\wbmbitspixel32\\wbmwidthbytes1 00}w}") << "w";
        QTest::newRow("huge goal size and scale") << QByteArray("{\\rtf1 g{\\pict\\pngblip\\picwgoal10000000\\picscalex10000\\pichgoal10000000\\picscaley10000 00}h}") << "h";
        QTest::newRow("wbitmap too small") << QByteArray("{\\rtf1 {\\pict\\wbitmap0\\picw50000\\pich50000\\wbmbitspixel32 00}z}") << "z";
        QTest::newRow("dib header of a huge bitmap") << (QByteArray("{\\rtf1 {\\pict\\dibitmap0 28000000") + "204e0000" + "204e0000" + "01002000" + QByteArray(48, '0') + "ff}d}") << "d";
        QTest::newRow("placeholders beyond the pixel budget") << ("{\\rtf1 " + QByteArray("{\\pict\\wmetafile8\\picwgoal15000\\pichgoal15000 00}").repeated(100) + "p}") << "p";
        QTest::newRow("paragraph marks") << ("{\\rtf1 " + QByteArray("\\par x").repeated(100000) + "}") << "x\nx";
        QTest::newRow("table cells") << ("{\\rtf1\\intbl " + QByteArray("\\cell\\row").repeated(50000) + " c}") << "c";
        QTest::newRow("unclosed footnotes") << ("{\\rtf1 n" + QByteArray("{\\footnote ").repeated(1000) + "}") << "n";
        QTest::newRow("hidden text only") << QByteArray("{\\rtf1\\v hidden\\v0 shown}") << "shown";
        // A flood of 5000 identical list definitions and overrides, with 2000 pairs of items at
        // levels 8 and 3, one of them naming override 2, which is not defined. The item text must
        // still come through.
        QTest::newRow("list table flood")
            << ("{\\rtf1{\\*\\listtable" +
                QByteArray("{\\list{\\listlevel\\levelnfc0{\\leveltext\\'09\\'00.\\'01.\\'02.\\'03.\\'04;}}\\listid7}").repeated(5000) +
                "}{\\*\\listoverridetable" + QByteArray("{\\listoverride\\listid7\\ls1}").repeated(5000) + "}" +
                QByteArray("\\pard\\ls1\\ilvl8 i\\par\\pard\\ls2\\ilvl3 j\\par").repeated(2000) + "}")
            << "i\nj";
        // The length byte of the level text claims more than the group holds. The list item's text
        // must still be read.
        QTest::newRow("list level text beyond its length")
            << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'ff\\'00\\u-3913 ?;}{\\levelnumbers\\'ff\\'00;}}"
                          "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 x\\par}")
            << "x";
        QTest::newRow("list marker flood") << ("{\\rtf1 " + QByteArray("{\\listtext 999999999.\\tab}\\ls1 i\\par").repeated(2000) + "}") << "i";
    }
    void malformedInputGivesWhatCanBeRead()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, contains);
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        // Only checks that the readable part is there. Anything the reader adds around it is not
        // checked.
        QVERIFY2(doc.toPlainText().contains(contains), qPrintable(doc.toPlainText()));
    }

    // Lists of a list table: kind, start, number format and level texts from
    // the table, counted through the document as word processors count.
    void listTablesGiveTheMarkersAsShown_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // Both levels have one placeholder. decimal gives "1.", and outline adds levels giving
        // "1.1." and "1.1.1.".
        const QByteArray decimal = level(0, "\\'02\\'00.", "\\'01");
        const QByteArray outline = decimal + level(0, "\\'04\\'00.\\'01.", "\\'01\\'03") +
                                   level(0, "\\'06\\'00.\\'01.\\'02.", "\\'01\\'03\\'05");
        QTest::newRow("numbers go on after other paragraphs")
            << listDocument(decimal, item(1, 0, "one") + item(1, 0, "two") + paragraph("between") + item(1, 0, "three"))
            << "1.\tone\n2.\ttwo\nbetween\n3.\tthree";
        // Numbering of \ls1 goes on past a paragraph and past a table, so "two" after the table is
        // 2.
        QTest::newRow("numbers go on after a table")
            << listDocument(decimal, item(1, 0, "one") +
                                         "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\r\n" +
                                         item(1, 0, "two"))
            << "1.\tone\na\tb\n2.\ttwo";
        // \ls2 points to the same list but counts on its own, starting at 1. \ls1 then goes on at
        // 3.
        QTest::newRow("a new override starts again")
            << listDocument(decimal, item(1, 0, "one") + item(1, 0, "two") + item(2, 0, "again") + item(1, 0, "three"),
                            "{\\listoverride\\listid7\\listoverridecount0\\ls2}")
            << "1.\tone\n2.\ttwo\n1.\tagain\n3.\tthree";
        // A deeper item counts from 1 under each new parent, and a return to a higher level goes
        // on from that level's last number, so "g" is 2 and "h" is 2.1.
        QTest::newRow("three levels")
            << listDocument(outline, item(1, 0, "a") + item(1, 1, "b") + item(1, 2, "c") + item(1, 2, "d") +
                                         item(1, 1, "e") + item(1, 2, "f") + item(1, 0, "g") + item(1, 1, "h"))
            << "1.\ta\n1.1.\tb\n1.1.1.\tc\n1.1.2.\td\n1.2.\te\n1.2.1.\tf\n2.\tg\n2.1.\th";
        QTest::newRow("letters with a parenthesis")
            << listDocument(level(4, "\\'02\\'00)", "\\'01"), item(1, 0, "x") + item(1, 0, "y"))
            << "a)\tx\nb)\ty";
        // \levelstartat4 comes after the default \levelstartat1 in the level, so it wins and
        // counting starts at IV.
        QTest::newRow("Roman numbers from a start")
            << listDocument(level(1, "\\'02\\'00.", "\\'01", "\\levelstartat4"), item(1, 0, "x") + item(1, 0, "y"))
            << "IV.\tx\nV.\ty";
        QTest::newRow("capitals and small Roman on two levels")
            << listDocument(level(3, "\\'02\\'00.", "\\'01") + level(2, "\\'03(\\'01)", "\\'02"),
                            item(1, 0, "x") + item(1, 1, "y") + item(1, 1, "z"))
            << "A.\tx\n(i)\ty\n(ii)\tz";
        // The override's \listoverridestartat changes the level's start, so the first item of \ls2
        // is 5.
        QTest::newRow("start of an override")
            << listDocument(decimal, item(2, 0, "x"),
                            "{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls2}")
            << "5.\tx";
        // Symbol-font bullets come out as the Unicode bullet, the letter o and a small square, as
        // the expected text shows.
        QTest::newRow("bullets of symbol fonts")
            << listDocument(level(23, "\\'01\\u-3913 ?", "", "\\f1") + level(23, "\\'01o", "", "\\f2") +
                                level(23, "\\'01\\'a7", "", "\\f3"),
                            item(1, 0, "dot") + item(1, 1, "circle") + item(1, 2, "square"))
            << "\u2022\tdot\no\tcircle\n\u25aa\tsquare";
        // \levelfollow1 puts a space after the marker and \levelfollow2 nothing, where the default
        // puts a tab.
        QTest::newRow("blank or nothing after the marker")
            << listDocument(level(0, "\\'02\\'00.", "\\'01", "\\levelfollow1") +
                                level(4, "\\'02\\'01)", "\\'01", "\\levelfollow2"),
                            item(1, 0, "blank") + item(1, 1, "nothing"))
            << "1. blank\na)nothing";
        // \levellegal1 shows the Roman parent level as an Arabic number inside the child's marker,
        // so the child reads "1.1", not "I.1".
        QTest::newRow("legal numbers under Roman ones")
            << listDocument(level(1, "\\'02\\'00.", "\\'01") + level(0, "\\'03\\'00.\\'01", "\\'01\\'03", "\\levellegal1"),
                            item(1, 0, "x") + item(1, 1, "y"))
            << "I.\tx\n1.1\ty";
        // A \listtext group holds the marker as last shown. The reader ignores it and counts
        // again, so "9." becomes "1.".
        QTest::newRow("the marker the writer put before the text does not count")
            << listDocument(decimal, "{\\listtext\\pard\\plain\\f0 9.\\tab}" + item(1, 0, "one"))
            << "1.\tone";
        // \ls5 is not in the override table, so the kind and suffix come from the marker "b)",
        // while counting starts from the beginning and gives "a)".
        QTest::newRow("an override the table lacks goes by the marker")
            << listDocument(decimal, "{\\listtext\\pard\\plain\\f0 b)\\tab}" + item(5, 0, "x"))
            << "a)\tx";
        QByteArray longBody;
        QStringList longText;
        // 1205 items check that the count keeps going past 1000 and beyond.
        for (int n = 1; n <= 1205; ++n) {
            longBody += item(1, 0, "x");
            longText << QString::number(n) + ".\tx";
        }
        QTest::newRow("a long list counts on") << listDocument(decimal, longBody) << longText.join(u'\n');
        // Old \pn paragraph numbering, with the \pntext markers, must give the same markers as the
        // file shows.
        QTest::newRow("old paragraph numbering stays")
            << listDocument(decimal, "\\pard{\\pntext\\f0 1)\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta )}}"
                                     "\\fi-360\\li720 One\\par\r\n{\\pntext\\f0 2)\\tab}Two\\par\r\n")
            << "1)\tOne\n2)\tTwo";
    }
    void listTablesGiveTheMarkersAsShown()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(Rtf::rtfToPlainText(rtf), text);
        checkRoundTrip(rtf);
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        QTextDocument again;
        Rtf::readRtf(Rtf::writeRtf(doc), again);
        // The written file must give the same markers as the original when its plain text is taken
        // from the reread document.
        QCOMPARE(Rtf::plainText(again), text);
    }

    // Each level is a list of its own, one indent further in; a level starts a
    // new list after an item of a level above it.
    void listLevelsNest()
    {
        // Level 0 is decimal with "."; level 1 is lower-case letters with ")".
        const QByteArray levels = level(0, "\\'02\\'00.", "\\'01") + level(4, "\\'02\\'01)", "\\'01");
        QTextDocument doc;
        Rtf::readRtf(listDocument(levels, item(1, 0, "a") + item(1, 1, "b") + item(1, 1, "c") + item(1, 0, "d") +
                                              item(1, 1, "e")),
                     doc);
        QList<QTextList*> lists;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            lists << block.textList();
        QCOMPARE(lists.size(), 5);
        // a and d share the level-0 list. b and c share a level-1 list, while e, after d, starts a
        // new level-1 list, so e is "a)" again.
        QVERIFY(lists[0] && lists[0] == lists[3]);
        QVERIFY(lists[1] && lists[1] == lists[2]);
        QVERIFY(lists[4] && lists[4] != lists[1]);
        // The list's indent is its level plus one.
        QCOMPARE(lists[0]->format().indent(), 1);
        QCOMPARE(lists[1]->format().indent(), 2);
        QCOMPARE(lists[1]->format().style(), QTextListFormat::ListLowerAlpha);
        QCOMPARE(lists[1]->format().numberSuffix(), QStringLiteral(")"));
        QCOMPARE(lists[4]->itemText(doc.findBlockByNumber(4)), QStringLiteral("a)"));
        // Written back, the file has its list table and the paragraphs their list and level.
        const QByteArray written = Rtf::writeRtf(doc);
        // The writer numbers its own lists from 1, so list 7 of the input comes back as \listid1
        // with override \ls1.
        QVERIFY2(written.contains("{\\*\\listtable") && written.contains("{\\listoverride\\listid1\\listoverridecount0\\ls1}"),
                 written.constData());
        QVERIFY(written.contains("\\ls1\\ilvl1"));
        // The level-1 text is written with its length byte and the placeholder of level 1,
        // followed by ")".
        QVERIFY(written.contains("{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}"));
    }

    // Constructs of other programs, each read as a word processor shows it,
    // and each surviving a round trip.
    void constructsReadAsWordProcessorsShowThem_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The FORMTEXT field's instruction carries its form data, default text and name. Each row
        // appends the field's result and closing brace.
        const QByteArray formText = "{\\field{\\*\\fldinst {FORMTEXT }{{\\*\\datafield 8001000000000000054e616d6531}"
                                    "{\\*\\formfield{\\fftype0\\ffownhelp\\fftypetxt0{\\*\\ffname Name1}{\\*\\ffdeftext Your name}}}}}";
        // The field's result shows once; its instruction, data and default text do not.
        QTest::newRow("text form field: its result once") << formText + "{\\fldrslt {\\noproof John Smith}}}" << "Name: John Smith.";
        QTest::newRow("text form field left as it came") << formText + "{\\fldrslt {\\noproof Your name}}}" << "Name: Your name.";
        QTest::newRow("check box: its result") << QByteArray("{\\field{\\*\\fldinst {FORMCHECKBOX }{{\\*\\formfield{\\fftype1\\ffres1"
                                                              "\\fftypetxt0\\ffhps20{\\*\\ffname Check1}}}}}{\\fldrslt }}")
                                               << "Name: .";
        const QByteArray dropDown = "{\\field{\\*\\fldinst {FORMDROPDOWN }{{\\*\\formfield{\\fftype2\\fftypetxt0";
        const QByteArray entries = "{\\*\\ffname Size}{\\*\\ffl small}{\\*\\ffl medium}{\\*\\ffl large}}}}}";
        QTest::newRow("drop-down: the chosen entry") << dropDown + "\\ffres1\\ffdefres0" + entries + "{\\fldrslt }}" << "Name: medium.";
        // \ffres25 is beyond the three entries, so the default \ffdefres2 gives the third entry,
        // "large".
        QTest::newRow("drop-down: the default entry") << dropDown + "\\ffres25\\ffdefres2" + entries + "{\\fldrslt }}" << "Name: large.";
        // A non-empty field result wins over the chosen entry.
        QTest::newRow("drop-down with a result") << dropDown + "\\ffres1\\ffdefres0" + entries + "{\\fldrslt small}}" << "Name: small.";

        QTest::newRow("bookmarks") << QByteArray("a{\\*\\bkmkstart mark1}b{\\*\\bkmkend mark1}c") << "Name: abc.";
        QTest::newRow("index entry") << QByteArray("word{\\xe {\\v Index entry}} more") << "Name: word more.";
        // Hidden text inside a field's result does not reach the plain text; only the visible
        // result "3" does.
        QTest::newRow("hidden text in a field's result")
            << QByteArray("page {\\field{\\*\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt 3{\\v  hidden}}}") << "Name: page 3.";
        // Each \chftn mark in the main text counts up from 1, while the marks inside the notes add
        // nothing to the text.
        QTest::newRow("footnote marks") << QByteArray("One{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} First.} two"
                                                       "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Second.}")
                                        << "Name: One1 two2.";
        // A note with its own mark shows that mark once, in place of an automatic number.
        QTest::newRow("note with a mark of its own") << QByteArray("Text{\\super *}{\\footnote\\pard\\plain{\\super *} Own.}")
                                                     << "Name: Text*.";
    }
    void constructsReadAsWordProcessorsShowThem()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                               "\\pard\\plain\\f0 Name: " + body + ".\\par\r\n}";
        QCOMPARE(Rtf::rtfToPlainText(rtf), text);
        checkRoundTrip(rtf);
    }

    // Mail programs write HTML inside RTF: the RTF form of the text shows, and
    // characters only a tag group gives show as the mail program shows them.
    void mailWrittenAsHtmlInRtf_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Text given only by tag groups shows through the HTML entity: &nbsp; gives U+00A0 and
        // &euro; gives the euro sign.
        QTest::newRow("entities only the tags give")
            << QByteArray("{\\*\\htmltag64 <p>}\\htmlrtf {\\htmlrtf0 Price{\\*\\htmltag84 &nbsp;}10{\\*\\htmltag84 &euro;}"
                          "\\htmlrtf \\par}\\htmlrtf0 {\\*\\htmltag72 </p>}")
            << "Price\u00a010\u20ac";
        // When a tag's entity is followed by its RTF form inside \htmlrtf, the character shows
        // once, not twice.
        QTest::newRow("an entity with its RTF form shows once")
            << QByteArray("A{\\*\\htmltag84 &nbsp;}\\htmlrtf \\'a0\\htmlrtf0 B{\\*\\htmltag84 &#8211;}\\htmlrtf \\endash \\htmlrtf0 C")
            << "A\u00a0B\u2013C";
        // Tag groups in the head and style sheet add no text, and the RTF \par between the two
        // lines gives the line break.
        QTest::newRow("a reply line after the style sheet")
            << QByteArray("{\\*\\htmltag19 <head>}{\\*\\htmltag34 <style>}{\\*\\htmltag241 body \\{font:10pt\\}}"
                          "{\\*\\htmltag241 <!-- p.x -->}{\\*\\htmltag35 </style>}{\\*\\htmltag41 </head>}{\\*\\htmltag50 <body>}"
                          "Re: the plan\\htmlrtf \\par\\htmlrtf0 {\\*\\htmltag148 <br>}Thanks{\\*\\htmltag58 </body>}")
            << "Re: the plan\nThanks";
        // A part written only in RTF, between \htmlrtf and \htmlrtf0, still shows its text.
        QTest::newRow("text of an RTF-only part")
            << QByteArray("\\htmlrtf {\\b Subject:\\par}\\htmlrtf0 {\\*\\htmltag64 <p>}Body")
            << "Subject:\nBody";
        // \htmlrtf and \htmlrtf0 switch inside nested groups, and each group's setting ends with
        // the group. So "Hello" from the tag and "World" from the bold group both show.
        QTest::newRow("a tag's text after nested groups")
            << QByteArray("\\htmlrtf {\\htmlrtf0 {\\*\\htmltag84 Hello }\\htmlrtf {\\b\\htmlrtf0 World}}\\htmlrtf0 ")
            << "Hello World";
    }
    void mailWrittenAsHtmlInRtf()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                               "\\uc1\\pard\\plain\\deftab360 \\f0\\fs20 " + body + "}";
        QCOMPARE(Rtf::rtfToPlainText(rtf), text);
        checkRoundTrip(rtf);
    }

    // The protected mark of a file's text stays on that text and goes back to the file.
    void protectedTextIsKept()
    {
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 open {\\protect locked} open\\par}";
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        QCOMPARE(Rtf::plainText(doc), QStringLiteral("open locked open"));
        QTextCursor cursor(&doc);
        // Position 7 lies inside "locked", which spans positions 5 to 10; position 3 lies in the
        // first "open".
        cursor.setPosition(7);
        QVERIFY(cursor.charFormat().boolProperty(Rtf::ProtectedText));
        cursor.setPosition(3);
        QVERIFY(!cursor.charFormat().boolProperty(Rtf::ProtectedText));
        const QByteArray written = Rtf::writeRtf(doc);
        // The writer turns protection off with \protect0 right after the protected run.
        QVERIFY2(written.contains("\\protect locked\\protect0"), written.constData());
        checkRoundTrip(rtf);
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before any QTextDocument or QImage is made.
    QGuiApplication app(argc, argv);
    RtfTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RtfTest.moc"
