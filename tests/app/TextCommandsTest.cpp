/*
 * Tests the text formatting commands, text commands and picture handling against a QTextDocument,
 * often checking that the result survives a round trip through Rtf::writeRtf and Rtf::readRtf.
 * TDoc builds each test's document and hands out cursors over it. TLockProbe stands in for the
 * lock that every command takes as its last argument, so a test can count lock requests and make
 * them fail. Where the lock is not under test, {} is passed and the command still runs. Each slot
 * builds its own document, runs one command through a cursor, then checks plain text, character
 * and block formats, the modified flag, the undo stack or the RTF bytes.
 */
#include "Rtf.h"
#include "pages/FieldPictures.h"
#include "pages/TextCommands.h"
#include "pages/TextFormat.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// A document of plain lines; a cursor selecting from..to (characters).
struct TDoc
{
    // Owned by TDoc; every cursor the helpers return points into it, so a TDoc must outlive its
    // cursors.
    QTextDocument document;
    explicit TDoc(const QString& text) { document.setPlainText(text); }
    // The anchor stays at from and the position moves to to, so from > to gives a backward
    // selection. Positions count the '\n' between blocks, e.g. in "one\ntwo" position 4 is the 't'
    // of "two".
    QTextCursor select(int from, int to)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor;
    }
    QTextCursor all()
    {
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        return cursor;
    }
    // A caret with no selection in block number line, column characters from the block start.
    QTextCursor caretInLine(int line, int column = 0)
    {
        QTextCursor cursor(document.findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        return cursor;
    }
    // Splits on '\n', so an empty document gives one empty string.
    QStringList lines() const { return document.toPlainText().split(u'\n'); }
};

// Counts the locks asked for and answers with allow.
struct TLockProbe
{
    // Counts calls over every lambda this probe has handed out, not per lock.
    int calls = 0;
    bool allow = true;
    // The lambda captures this, so the probe must outlive any command that still holds the lock.
    TLockCategory lock()
    {
        return [this]() {
            ++calls;
            return allow;
        };
    }
};

// QTextCursor::charFormat gives the format of the character before the cursor, so stepping to
// position + 1 reads the character at position; formatAt(document, 0) reads the first character.
QTextCharFormat formatAt(QTextDocument& document, int position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Text indent is stored in pixels; converting it back to points lets the tests compare against
// point values such as 10.0.
double firstIndentPoints(QTextDocument& document, int line = 0)
{
    return TextFormat::pixelsToPoints(document.findBlockByNumber(line).blockFormat().textIndent());
}

// Encodes a solid RGB32 image of the given size into memory in the named format, giving the
// picture tests real file bytes.
QByteArray imageBytes(const char* format, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The smallest GIF: one transparent pixel (Qt reads GIF but cannot write it).
QByteArray tinyGif()
{
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                          0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00,
                                          0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                          0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    // The QByteArray constructor taking a pointer and a size copies the bytes out of the static
    // array.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

}  // namespace

// Each private slot is one test, run in declaration order; a slot ending in _data supplies the
// rows for the slot of the same name.
class TextCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Makes the C locale the default so nothing in the tests depends on the locale of the machine
    // running them.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Indent adds 10 points and un-indent takes 10 away, never going below 0: 25 - 10 = 15, while
    // 7 - 10 stops at 0.
    void indentSteps_data()
    {
        QTest::addColumn<double>("startPoints");
        QTest::addColumn<QString>("steps");  // + indent, - un-indent
        QTest::addColumn<double>("expectedPoints");
        QTest::newRow("un-indent of 7 gives 0") << 7.0 << "-" << 0.0;
        QTest::newRow("indent then un-indent of 0 returns to 0") << 0.0 << "+-" << 0.0;
        QTest::newRow("indent adds 10") << 0.0 << "+" << 10.0;
        QTest::newRow("two indents") << 0.0 << "++" << 20.0;
        QTest::newRow("un-indent of 25 gives 15") << 25.0 << "-" << 15.0;
        QTest::newRow("un-indent of exactly 10 gives 0") << 10.0 << "-" << 0.0;
        QTest::newRow("un-indent of 0 stays 0") << 0.0 << "-" << 0.0;
    }
    void indentSteps()
    {
        QFETCH(double, startPoints);
        QFETCH(QString, steps);
        QFETCH(double, expectedPoints);
        TDoc doc(QStringLiteral("one\ntwo"));
        QTextBlockFormat start;
        // textIndent is set in pixels, so the row's points go through pointsToPixels.
        start.setTextIndent(TextFormat::pointsToPixels(startPoints));
        doc.all().setBlockFormat(start);
        QTextCursor cursor = doc.all();
        for (const QChar step : steps) {
            if (step == u'+')
                TextFormat::indent(cursor, {});
            else
                TextFormat::unindent(cursor, {});
        }
        QCOMPARE(firstIndentPoints(doc.document, 0), expectedPoints);
        QCOMPARE(firstIndentPoints(doc.document, 1), expectedPoints);
    }

    // 10 points is 200 twips (20 twips per point), written as the RTF first-line indent \fi200;
    // reading the RTF back must give 10 points again.
    void indentIsTwoHundredTwipsInTheRtf()
    {
        TDoc doc(QStringLiteral("indented"));
        QTextCursor cursor = doc.caretInLine(0);
        // A bare caret with no selection still indents the block it is in.
        TextFormat::indent(cursor, {});
        const QByteArray rtf = Rtf::writeRtf(doc.document);
        QVERIFY2(rtf.contains("\\fi200"), rtf.constData());
        QTextDocument back;
        Rtf::readRtf(rtf, back);
        QCOMPARE(firstIndentPoints(back), 10.0);
    }

    // Switching bullets on puts every selected block in a list with a 5-point first indent.
    // Switching them off again removes the list and sets the indent back to 0, not to the value
    // before.
    void bulletsSwitchOnWithIndentFiveAndOffWithZero()
    {
        TDoc doc(QStringLiteral("apple\npear"));
        QTextCursor cursor = doc.all();
        TextFormat::toggleBullets(cursor, {});
        for (int line = 0; line < 2; ++line) {
            QVERIFY(doc.document.findBlockByNumber(line).textList());
            QCOMPARE(firstIndentPoints(doc.document, line), 5.0);
        }
        QTextDocument back;
        // The list must survive the RTF round trip with the text unchanged.
        Rtf::readRtf(Rtf::writeRtf(doc.document), back);
        QVERIFY(back.firstBlock().textList());
        QCOMPARE(back.toPlainText(), QStringLiteral("apple\npear"));

        cursor = doc.all();
        TextFormat::toggleBullets(cursor, {});
        for (int line = 0; line < 2; ++line) {
            QVERIFY(!doc.document.findBlockByNumber(line).textList());
            QCOMPARE(firstIndentPoints(doc.document, line), 0.0);
        }
    }

    void styleToggles_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("bold") << int(TextFormat::TStyle::Bold);
        QTest::newRow("italic") << int(TextFormat::TStyle::Italic);
        QTest::newRow("underline") << int(TextFormat::TStyle::Underline);
        QTest::newRow("strike") << int(TextFormat::TStyle::Strike);
    }
    // toggleStyle adds the style to the whole selection unless all of it already has the style, in
    // which case it removes it. With a bare caret it changes only the format for typing.
    void styleToggles()
    {
        QFETCH(int, style);
        const auto s = TextFormat::TStyle(style);
        TDoc doc(QStringLiteral("abcdef"));
        // Half styled: the toggle adds the style to all of it.
        QTextCursor half = doc.select(0, 3);
        // After this only 0..3 is styled, so the whole 0..6 selection is mixed and the next toggle
        // adds.
        TextFormat::toggleStyle(half, s, {});
        QVERIFY(TextFormat::selectionHasStyle(doc.select(0, 3), s));
        QVERIFY(!TextFormat::selectionHasStyle(doc.select(3, 6), s));
        QTextCursor whole = doc.select(0, 6);
        TextFormat::toggleStyle(whole, s, {});
        QVERIFY(TextFormat::selectionHasStyle(doc.select(0, 6), s));
        // All styled: the toggle removes it.
        whole = doc.select(0, 6);
        // Now all six characters are styled, so this toggle removes it; the first and last
        // character are checked.
        TextFormat::toggleStyle(whole, s, {});
        QVERIFY(!TextFormat::selectionHasStyle(doc.select(0, 1), s));
        QVERIFY(!TextFormat::selectionHasStyle(doc.select(5, 6), s));
        // At the caret only what is typed next changes; the document stays as it is.
        doc.document.setModified(false);
        // Clearing the flag first lets the check below show that a caret toggle does not edit the
        // document.
        QTextCursor caret = doc.caretInLine(0, 2);
        TextFormat::toggleStyle(caret, s, {});
        QVERIFY(!doc.document.isModified());
        // The inserted "x" takes the caret's format, so the new character at 2..3 carries the
        // style.
        caret.insertText(QStringLiteral("x"));
        QVERIFY(TextFormat::selectionHasStyle(doc.select(2, 3), s));
    }

    // changeFontSize adds the step to each run's own size rather than setting one size for all: 1
    // becomes 2 and 20 becomes 21. Two steps down give 21 → 19, while 2 → 1 → 1 because the size
    // is held at 1.
    void fontSizeStepsByOnePoint()
    {
        TDoc doc(QStringLiteral("small big"));
        QTextCharFormat big;
        big.setFontPointSize(20);
        // "big" is 6..9 and "small" is 0..5; the space at 5 keeps the default size.
        doc.select(6, 9).mergeCharFormat(big);
        QTextCharFormat small;
        small.setFontPointSize(1);
        doc.select(0, 5).mergeCharFormat(small);
        QTextCursor all = doc.all();
        TextFormat::changeFontSize(all, 1, {});
        QCOMPARE(formatAt(doc.document, 0).fontPointSize(), 2.0);
        QCOMPARE(formatAt(doc.document, 7).fontPointSize(), 21.0);
        all = doc.all();
        TextFormat::changeFontSize(all, -1, {});
        all = doc.all();
        TextFormat::changeFontSize(all, -1, {});
        QCOMPARE(formatAt(doc.document, 0).fontPointSize(), 1.0);  // never below 1
        QCOMPARE(formatAt(doc.document, 7).fontPointSize(), 19.0);
    }

    // The lock is asked for only when the colour would change something. Red over all-red text and
    // an empty selection never call it. Black or mixed text calls it once, and a refused lock is
    // called once but changes nothing.
    void fontColorTakesTheLockOnlyForAChange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("redBefore");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("locks");
        QTest::addColumn<bool>("changed");
        QTest::newRow("red on all red") << 0 << 3 << true << true << 0 << false;
        QTest::newRow("empty selection") << 2 << 2 << false << true << 0 << false;
        QTest::newRow("red on black") << 0 << 6 << false << true << 1 << true;
        // 1..5 covers red at 1..2 and black at 3..4, so the colour still changes some characters.
        QTest::newRow("red over red and black") << 1 << 5 << true << true << 1 << true;
        QTest::newRow("lock refused") << 0 << 6 << false << false << 1 << false;
    }
    void fontColorTakesTheLockOnlyForAChange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, redBefore);
        QFETCH(bool, allow);
        QFETCH(int, locks);
        QFETCH(bool, changed);
        TDoc doc(QStringLiteral("abcdef"));
        if (redBefore) {
            QTextCharFormat red;
            red.setForeground(QColor(Qt::red));
            doc.select(0, 3).mergeCharFormat(red);
        }
        doc.document.setModified(false);
        // RTF snapshot taken before the command so the unchanged rows can be compared byte for
        // byte, formats included.
        const QByteArray before = Rtf::writeRtf(doc.document);
        TLockProbe probe;
        probe.allow = allow;
        QTextCursor cursor = doc.select(from, to);
        // setFontColor reports whether it changed the document, and the modified flag must agree
        // with that result.
        QCOMPARE(TextFormat::setFontColor(cursor, QColor(Qt::red), probe.lock()), changed);
        QCOMPARE(probe.calls, locks);
        QCOMPARE(doc.document.isModified(), changed);
        if (changed)
            QVERIFY(TextFormat::selectionHasColor(doc.select(from, to), QColor(Qt::red)));
        else
            QCOMPARE(Rtf::writeRtf(doc.document), before);
    }

    // NormalizeText resets characters to the given standard font. It clears bold, italic, strike,
    // colours, size, family and the protected-text property, and resets paragraphs to a
    // left-aligned, unindented, margin-free block with no list, all under a single lock request.
    void normalizeTextGivesTheStandardFormat()
    {
        TDoc doc(QStringLiteral("styled\nsecond"));
        QTextCharFormat odd;
        odd.setFontWeight(QFont::Bold);
        odd.setFontItalic(true);
        odd.setFontStrikeOut(true);
        odd.setForeground(QColor(Qt::red));
        odd.setBackground(QColor(Qt::yellow));
        odd.setFontPointSize(30);
        odd.setFontFamilies(QStringList{QStringLiteral("Courier")});
        odd.setProperty(kProtectedTextProperty, true);
        doc.all().mergeCharFormat(odd);
        QTextCursor first = doc.caretInLine(0);
        // Bullets only on the first line, so the second line checks a paragraph that never had a
        // list.
        TextFormat::toggleBullets(first, {});
        QTextBlockFormat paragraph;
        paragraph.setAlignment(Qt::AlignHCenter);
        paragraph.setLeftMargin(30);
        paragraph.setRightMargin(20);
        doc.all().mergeBlockFormat(paragraph);

        TLockProbe probe;
        QTextCursor all = doc.all();
        // The standard font is given as a family and a point size.
        TextFormat::NormalizeText(all, {QStringLiteral("Arial"), 11}, probe.lock());
        QCOMPARE(probe.calls, 1);
        // "styled\n" is 7 characters, so position 8 is the 'e' in "second" and both lines are
        // checked.
        for (int at : {0, 8}) {
            const QTextCharFormat format = formatAt(doc.document, at);
            QCOMPARE(format.fontWeight(), int(QFont::Normal));
            QVERIFY(!format.fontItalic() && !format.fontStrikeOut());
            QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
            QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));
            QVERIFY(!format.hasProperty(kProtectedTextProperty));
            QCOMPARE(format.fontPointSize(), 11.0);
            QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        }
        for (int line = 0; line < 2; ++line) {
            const QTextBlock block = doc.document.findBlockByNumber(line);
            QVERIFY(!block.textList());
            // The mask drops vertical alignment bits so only the horizontal part is compared.
            QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
            QCOMPARE(block.blockFormat().textIndent(), 0.0);
            QCOMPARE(block.blockFormat().leftMargin(), 0.0);
            QCOMPARE(block.blockFormat().rightMargin(), 0.0);
        }
    }

    // With a lock that always refuses, none of the nine commands may change the text or the
    // modified flag. Sort reports Refused, and date insertion and text-only paste return false.
    void refusedLockChangesNothing()
    {
        TDoc doc(QStringLiteral("pear\napple"));
        doc.document.setModified(false);
        TLockProbe probe;
        probe.allow = false;
        QTextCursor cursor = doc.all();
        TextFormat::toggleStyle(cursor, TextFormat::TStyle::Bold, probe.lock());
        TextFormat::indent(cursor, probe.lock());
        TextFormat::toggleBullets(cursor, probe.lock());
        TextFormat::alignCenter(cursor, probe.lock());
        TextFormat::changeFontSize(cursor, 1, probe.lock());
        TextFormat::NormalizeText(cursor, {}, probe.lock());
        QCOMPARE(TextCommands::sortRichEdit(cursor, QLocale::c(), {}, probe.lock()),
                 TextCommands::TSortResult::Refused);
        QVERIFY(!TextCommands::InsertDateInRich(cursor, QStringLiteral("Mon Dec.14"), probe.lock()));
        QVERIFY(!TextCommands::pasteTextOnly(cursor, QStringLiteral("x"), {}, probe.lock()));
        // At least one request per command; commands may ask more than once.
        QVERIFY(probe.calls >= 9);
        QVERIFY(!doc.document.isModified());
        QCOMPARE(doc.document.toPlainText(), QStringLiteral("pear\napple"));
    }

    // Sorting with the English locale puts "Apple" before "banana" regardless of letter case. It
    // drops the empty line and leaves no line break after the last line.
    void sortDropsEmptyLinesAndEndsWithoutLineBreak()
    {
        TDoc doc(QStringLiteral("pear\n\nApple\nbanana"));
        QTextCursor cursor = doc.all();
        QCOMPARE(TextCommands::sortRichEdit(cursor, QLocale(QLocale::English), {QStringLiteral("Arial"), 10}, {}),
                 TextCommands::TSortResult::Sorted);
        QCOMPARE(doc.document.toPlainText(), QStringLiteral("Apple\nbanana\npear"));
    }

    // Sorting is one undo step. A single undo brings back both the original order and the bold on
    // "zebra", and because the stacks were cleared first, nothing is left to undo afterwards.
    void sortIsOneUndoStepBackToTheFormattedOriginal()
    {
        TDoc doc(QStringLiteral("zebra\nAnt\nmouse"));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        doc.select(0, 5).mergeCharFormat(bold);
        // Clears the steps that built the test document so isUndoAvailable below reflects only the
        // sort.
        doc.document.clearUndoRedoStacks();
        QTextCursor cursor = doc.all();
        TextCommands::sortRichEdit(cursor, QLocale(QLocale::English), {}, {});
        QCOMPARE(doc.document.toPlainText(), QStringLiteral("Ant\nmouse\nzebra"));
        doc.document.undo();
        QCOMPARE(doc.document.toPlainText(), QStringLiteral("zebra\nAnt\nmouse"));
        QCOMPARE(formatAt(doc.document, 0).fontWeight(), int(QFont::Bold));
        // Position 7 is the 'n' of "Ant", outside the bold 0..5, so the undo must not spread the
        // bold.
        QCOMPARE(formatAt(doc.document, 7).fontWeight(), int(QFont::Normal));
        QVERIFY(!doc.document.isUndoAvailable());
    }

    // A selection holding a picture is refused with HoldsObject before any lock is asked for, and
    // the document stays byte-identical in RTF.
    void sortRefusesASelectionWithAPicture()
    {
        TDoc doc(QStringLiteral("pear\napple"));
        QTextCursor end(&doc.document);
        end.movePosition(QTextCursor::End);
        const auto bmp = FieldPictures::readPicture(imageBytes("BMP", {4, 4}));
        QVERIFY(bmp);
        FieldPictures::insertPicture(end, *bmp, 0, {});
        const QByteArray before = Rtf::writeRtf(doc.document);
        TLockProbe probe;
        QTextCursor cursor = doc.all();
        QCOMPARE(TextCommands::sortRichEdit(cursor, QLocale::c(), {}, probe.lock()),
                 TextCommands::TSortResult::HoldsObject);
        QCOMPARE(probe.calls, 0);
        QCOMPARE(Rtf::writeRtf(doc.document), before);
    }

    // The expected text is the abbreviated day, a space, the abbreviated month, a full stop and a
    // two-digit day, so 5 March gives "Mar.05".
    void dateText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2026, 12, 14)
                                 << "Mon Dec.14";
        QTest::newRow("one-digit day") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2027, 3, 5)
                                       << "Fri Mar.05";
        // The abbreviation already ends in a full stop: none is added.
        QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany) << QDate(2026, 12, 14) << "Mo. Dez.14";
    }
    void dateText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(TextCommands::formatInsertedDate(date, locale), expected);
    }

    // The date goes in its own line as the date text plus a tab. Where that line lands depends on
    // the caret's line and its neighbours, as each row names.
    void dateLinePlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("caret on last empty line: date there, empty line after")
            << "abc\n" << 1 << "abc\nD\t\n";
        QTest::newRow("line followed by text: date below") << "a\nb" << 0 << "a\nD\t\nb";
        QTest::newRow("caret on the last line with text: above it") << "a\nb" << 1 << "a\nD\t\nb";
        QTest::newRow("next line empty: above the caret's line") << "a\n\nb" << 0 << "D\t\na\n\nb";
        QTest::newRow("empty document") << "" << 0 << "D\t\n";
        // The caret is on the empty last line of "abc\n\n"; the empty line above it is removed,
        // giving "abc\nD\t\n".
        QTest::newRow("empty line above goes") << "abc\n\n" << 2 << "abc\nD\t\n";
    }
    void dateLinePlace()
    {
        QFETCH(QString, text);
        QFETCH(int, caretLine);
        QFETCH(QString, expected);
        TDoc doc(text);
        QTextCursor caret = doc.caretInLine(caretLine);
        // Returns true once inserted, and the caret must end inside the new date line.
        QVERIFY(TextCommands::InsertDateInRich(caret, QStringLiteral("D"), {}));
        QCOMPARE(doc.document.toPlainText(), expected);
        QCOMPARE(caret.block().text(), QStringLiteral("D\t"));
    }

    // captureFormat reads both the character format and the paragraph format at the selection 1..3
    // of the source and sets armed. Applying it to 6..10 of the target takes one lock request. It
    // copies the character look only onto the selection, while alignment and indent reach the
    // whole paragraph.
    void copiedFormatGoesToAnotherSelection()
    {
        TDoc source(QStringLiteral("model"));
        QTextCharFormat look;
        look.setFontWeight(QFont::Bold);
        look.setFontUnderline(true);
        look.setForeground(QColor(0x80, 0, 0));
        look.setFontPointSize(17);
        look.setFontFamilies(QStringList{QStringLiteral("Courier")});
        source.all().mergeCharFormat(look);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        // A 20-point first indent, stored in pixels.
        centred.setTextIndent(TextFormat::pointsToPixels(20));
        source.all().mergeBlockFormat(centred);
        const TCapturedFormat captured = TextFormat::captureFormat(source.select(1, 3));
        QVERIFY(captured.armed);

        TDoc target(QStringLiteral("plain text"));
        QTextCursor cursor = target.select(6, 10);
        TLockProbe probe;
        TextFormat::applyCapturedFormat(cursor, captured, probe.lock());
        QCOMPARE(probe.calls, 1);
        const QTextCharFormat got = formatAt(target.document, 7);
        QCOMPARE(got.fontWeight(), int(QFont::Bold));
        QVERIFY(got.fontUnderline());
        QCOMPARE(got.foreground().color(), QColor(0x80, 0, 0));
        QCOMPARE(got.fontPointSize(), 17.0);
        QCOMPARE(got.fontFamilies().toStringList().value(0), QStringLiteral("Courier"));
        // Position 1 lies outside the 6..10 selection and keeps the normal weight.
        QCOMPARE(formatAt(target.document, 1).fontWeight(), int(QFont::Normal));  // outside the selection
        QCOMPARE(target.document.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(firstIndentPoints(target.document), 20.0);
    }

    void protectedText_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("touches");
        // "open [lock] open": characters 5..10 are protected.
        QTest::newRow("typed inside") << 7 << 0 << 1 << true;
        // Arguments are position, characters removed and characters added; the change touches
        // protected text when that range meets positions 5..10.
        QTest::newRow("deleted inside") << 7 << 1 << 0 << true;
        QTest::newRow("typed far before") << 1 << 0 << 1 << false;
        QTest::newRow("typed far after") << 13 << 0 << 1 << false;
    }
    void protectedText()
    {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(int, added);
        QFETCH(bool, touches);
        TDoc doc(QStringLiteral("open [lock] open"));
        QTextCharFormat locked;
        locked.setProperty(kProtectedTextProperty, true);
        // select(5, 11) marks positions 5 through 10, "[lock]" inclusive.
        doc.select(5, 11).mergeCharFormat(locked);
        QCOMPARE(TextFormat::changeTouchesProtectedText(&doc.document, position, removed, added), touches);
        QVERIFY(TextFormat::documentHasProtectedText(&doc.document));
        // clearProtection removes the property from the whole document without changing the text.
        TextFormat::clearProtection(&doc.document);
        QVERIFY(!TextFormat::documentHasProtectedText(&doc.document));
        QCOMPARE(doc.document.toPlainText(), QStringLiteral("open [lock] open"));
    }

    // plainTextOf pulls the text out of HTML clipboard data. pasteTextOnly then replaces
    // "SELECTED" (5..13) with that text in the standard font, so the pasted run is neither bold
    // nor coloured, while "keep" keeps its bold.
    void plainTextPasteTakesTheStandardFormat()
    {
        TDoc doc(QStringLiteral("keep SELECTED end"));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        doc.all().mergeCharFormat(bold);
        QMimeData browser;
        browser.setHtml(QStringLiteral("<html><body><p style='color:red'><b>Hello</b> <i>web</i></p></body></html>"));
        const QString text = TextCommands::plainTextOf(&browser);
        // Compared after trimming, so whitespace around the HTML conversion is not part of the
        // check.
        QCOMPARE(text.trimmed(), QStringLiteral("Hello web"));
        QTextCursor cursor = doc.select(5, 13);
        QVERIFY(TextCommands::pasteTextOnly(cursor, text.trimmed(), {QStringLiteral("Arial"), 10}, {}));
        QCOMPARE(doc.document.toPlainText(), QStringLiteral("keep Hello web end"));
        const QTextCharFormat pasted = formatAt(doc.document, 6);
        QCOMPARE(pasted.fontWeight(), int(QFont::Normal));
        QVERIFY(!pasted.hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(formatAt(doc.document, 0).fontWeight(), int(QFont::Bold));
    }

    void formatsSurviveTheRtf()
    {
        TDoc doc(QStringLiteral("bold red\nbullet"));
        QTextCursor bold = doc.select(0, 4);
        TextFormat::toggleStyle(bold, TextFormat::TStyle::Bold, {});
        QTextCursor red = doc.select(5, 8);
        TextFormat::setFontColor(red, QColor(Qt::red), {});
        QTextCursor bullet = doc.caretInLine(1);
        TextFormat::toggleBullets(bullet, {});
        QTextDocument back;
        Rtf::readRtf(Rtf::writeRtf(doc.document), back);
        QCOMPARE(back.toPlainText(), QStringLiteral("bold red\nbullet"));
        QCOMPARE(formatAt(back, 1).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(back, 6).foreground().color(), QColor(Qt::red));
        // The red word must not pick up the bold of the run before it.
        QCOMPARE(formatAt(back, 6).fontWeight(), int(QFont::Normal));
        QVERIFY(back.findBlockByNumber(1).textList());
        QVERIFY(!back.firstBlock().textList());
    }

    // Accepted files map to an RTF picture type: JPEG stays jpeg, PNG stays png, GIF becomes png
    // and BMP becomes dib. Truncated JPEG or PNG, plain text and empty input give no picture.
    void pictureFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("blipType");  // empty: refused
        const QByteArray jpeg = imageBytes("JPG", {40, 30});
        QTest::newRow("jpeg") << jpeg << "jpeg";
        QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() / 2) << "";
        QTest::newRow("gif becomes png") << tinyGif() << "png";
        QTest::newRow("bmp becomes dib") << imageBytes("BMP", {8, 6}) << "dib";
        QTest::newRow("text renamed") << QByteArray("just some text, not a picture\r\n") << "";
        QTest::newRow("png kept as it is") << imageBytes("PNG", {4, 4}) << "png";
        QTest::newRow("truncated png") << imageBytes("PNG", {40, 30}).left(40) << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void pictureFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, blipType);
        const std::optional<FieldPictures::TPicture> picture = FieldPictures::readPicture(bytes);
        QCOMPARE(picture.has_value(), !blipType.isEmpty());
        if (!picture)
            return;
        QCOMPARE(picture->blipType, blipType);
        // JPEG and PNG bytes are stored as they are.
        if (blipType == QLatin1String("jpeg") || bytes.startsWith("\x89PNG"))
            QCOMPARE(picture->data, bytes);
        // A dib is the BMP without its 14-byte file header.
        if (blipType == QLatin1String("dib"))
            QCOMPARE(picture->data, bytes.mid(14));
        TDoc doc(QStringLiteral("x"));
        QTextCursor end(&doc.document);
        end.movePosition(QTextCursor::End);
        QVERIFY(FieldPictures::insertPicture(end, *picture, 0, {}));
        const QByteArray rtf = Rtf::writeRtf(doc.document);
        // The RTF control word expected for each picture type.
        const QByteArray word = blipType == QLatin1String("jpeg") ? "\\jpegblip"
                                : blipType == QLatin1String("png") ? "\\pngblip"
                                                                   : "\\dibitmap0";
        QVERIFY2(rtf.contains(word), rtf.left(400).constData());
        QTextDocument back;
        Rtf::readRtf(rtf, back);
        // A picture read back from RTF shows up as an object replacement character in the plain
        // text.
        QVERIFY(back.toPlainText().contains(QChar::ObjectReplacementCharacter));
    }

    // A 400 x 200 JPEG inserted with a field width of 100 is shown at 100 x 50, keeping its
    // proportions. Its original bytes are stored unchanged in the Rtf::PictureData property.
    void widePictureIsShownAtTheFieldWidthWithItsOwnBytes()
    {
        const QByteArray jpeg = imageBytes("JPG", {400, 200});
        const auto picture = FieldPictures::readPicture(jpeg);
        QVERIFY(picture);
        TDoc doc{QString()};
        QTextCursor cursor(&doc.document);
        QVERIFY(FieldPictures::insertPicture(cursor, *picture, 100, {}));
        QTextCursor at(&doc.document);
        // The picture sits at position 0: pictureAt reports -1 with the cursor before it and 0
        // with the cursor just after it.
        QCOMPARE(FieldPictures::pictureAt(at), -1);
        at.setPosition(1);
        QCOMPARE(FieldPictures::pictureAt(at), 0);
        QTextImageFormat format = formatAt(doc.document, 0).toImageFormat();
        QCOMPARE(format.width(), 100.0);
        QCOMPARE(format.height(), 50.0);
        QCOMPARE(format.property(Rtf::PictureData).toByteArray(), jpeg);

        // Scaling by 2.0 gives 200 x 100 shown size.
        QVERIFY(FieldPictures::resizePicture(at, 2.0, {}));
        format = formatAt(doc.document, 0).toImageFormat();
        QCOMPARE(format.width(), 200.0);
        QCOMPARE(format.height(), 100.0);
        const QByteArray rtf = Rtf::writeRtf(doc.document);
        // The RTF goal sizes are 15 twips per shown pixel (200 → 3000, 100 → 1500), while \picw
        // keeps the source width of 400 pixels.
        QVERIFY2(rtf.contains("\\picwgoal3000") && rtf.contains("\\pichgoal1500"), rtf.left(300).constData());
        QVERIFY(rtf.contains("\\picw400"));
    }

    void pictureFilterTakesEveryLetterCase()
    {
        QTemporaryDir dir;
        // Files are created empty; only the names matter to the filters.
        const QStringList names = {"a.JPG", "b.Jpeg", "c.gif", "d.BmP", "e.png", "f.txt", "g.jpg.txt"};
        for (const QString& name : names) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QDir folder(dir.path());
        folder.setNameFilters(FieldPictures::pictureNameFilters());
        // Extensions match in any letter case, and "g.jpg.txt" is left out because the filter must
        // match the end of the name.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 (QStringList{"a.JPG", "b.Jpeg", "c.gif", "d.BmP", "e.png"}));
        QVERIFY(FieldPictures::pictureFileFilter().contains(QLatin1String("*.[jJ][pP][eE][gG]")));
    }
};

// QTEST_MAIN creates the application and runs every test slot. The .moc include is needed because
// a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TextCommandsTest)
#include "TextCommandsTest.moc"
