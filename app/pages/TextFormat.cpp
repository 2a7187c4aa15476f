/*
 * Formats characters and paragraphs through QTextCursor, and checks and clears a protected-text
 * marker. selectedRuns cuts a selection into stretches that each have one character format, and
 * selectedBlocks lists the paragraphs a selection touches. changeRuns and changeBlocks apply a
 * format-changing callback through a separate cursor inside one edit block, so the caller's cursor
 * and its selection stay as they are. The commands ask the lock callback only once they are about
 * to change the document. Indents are stored in pixels and converted from points at 96 pixels per
 * inch.
 */
#include "pages/TextFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <cmath>
#include <vector>

namespace {

// A stretch of document positions, start inclusive and end exclusive, that shares one character
// format.
struct TRun
{
    int start;
    int end;
    QTextCharFormat format;
};

// The character runs of the cursor's selection, cut at its ends.
std::vector<TRun> selectedRuns(const QTextCursor& cursor)
{
    std::vector<TRun> runs;
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    // A cursor without a selection yields no runs.
    if (from >= to)
        return runs;
    const QTextDocument* document = cursor.document();
    // The loop begins at the block that holds the selection's start and stops at the first block
    // that starts at or after its end.
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The fragment is clipped to the selection: a fragment covering 5..12 with a selection
            // of 8..20 gives the run 8..12.
            const int start = qMax(from, fragment.position());
            const int end = qMin(to, fragment.position() + fragment.length());
            if (start < end)
                runs.push_back({start, end, fragment.charFormat()});
        }
    }
    return runs;
}

// Lists every block from the one holding the selection's start to the one holding its end, both
// included. Without a selection this is just the caret's block, and a selection that ends at a
// block's first position still includes that block.
std::vector<QTextBlock> selectedBlocks(const QTextCursor& cursor)
{
    std::vector<QTextBlock> blocks;
    const QTextDocument* document = cursor.document();
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        blocks.push_back(block);
        if (block == last)
            break;
    }
    return blocks;
}

// Gives every selected run the format change makes of it, as one undo step.
// Images keep being images: the change works on their own format.
void changeRuns(QTextCursor& cursor, const std::function<void(QTextCharFormat&)>& change)
{
    const std::vector<TRun> runs = selectedRuns(cursor);
    // The runs are collected before any change is made; setting formats moves no text, so their
    // positions stay valid.
    QTextCursor editor(cursor.document());
    editor.beginEditBlock();
    for (const TRun& run : runs) {
        QTextCharFormat format = run.format;
        change(format);
        editor.setPosition(run.start);
        editor.setPosition(run.end, QTextCursor::KeepAnchor);
        // setCharFormat replaces the run's whole format with the changed copy of its own format,
        // so properties the callback does not touch are kept.
        editor.setCharFormat(format);
    }
    editor.endEditBlock();
}

// The caret's format for what is typed next.
void changeCaretFormat(QTextCursor& cursor, const std::function<void(QTextCharFormat&)>& change)
{
    QTextCharFormat format = cursor.charFormat();
    change(format);
    cursor.setCharFormat(format);
}

void changeCharacters(QTextCursor& cursor, const std::function<void(QTextCharFormat&)>& change,
                      const TLockCategory& lock)
{
    // Without a selection only the format for the next typed text changes; the document itself is
    // not edited, so the lock is not asked.
    if (!cursor.hasSelection()) {
        changeCaretFormat(cursor, change);
        return;
    }
    if (lock && !lock())
        return;
    changeRuns(cursor, change);
}

// Gives the selection's paragraphs their new format when one of them changes.
void changeBlocks(QTextCursor& cursor, const std::function<void(QTextBlockFormat&)>& change,
                  const TLockCategory& lock)
{
    std::vector<std::pair<QTextBlock, QTextBlockFormat>> changed;
    for (const QTextBlock& block : selectedBlocks(cursor)) {
        QTextBlockFormat format = block.blockFormat();
        change(format);
        // Only paragraphs whose format really changes are kept; if none changes, the lock is not
        // asked and no undo step is made. For example, aligning already left-aligned text to the
        // left does neither.
        if (format != block.blockFormat())
            changed.emplace_back(block, format);
    }
    if (changed.empty() || (lock && !lock()))
        return;
    QTextCursor editor(cursor.document());
    editor.beginEditBlock();
    for (const auto& [block, format] : changed) {
        // setBlockFormat acts on the block that holds the editor, so placing it at the block's
        // start is enough.
        editor.setPosition(block.position());
        editor.setBlockFormat(format);
    }
    editor.endEditBlock();
}

bool hasStyle(const QTextCharFormat& format, TextFormat::TStyle style)
{
    switch (style) {
    // Any weight from DemiBold up counts as bold, while switching bold on writes Bold and
    // switching it off writes Normal.
    case TextFormat::TStyle::Bold: return format.fontWeight() >= QFont::DemiBold;
    case TextFormat::TStyle::Italic: return format.fontItalic();
    case TextFormat::TStyle::Underline: return format.fontUnderline();
    case TextFormat::TStyle::Strike: return format.fontStrikeOut();
    }
    return false;
}

void setStyle(QTextCharFormat& format, TextFormat::TStyle style, bool on)
{
    switch (style) {
    case TextFormat::TStyle::Bold: format.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case TextFormat::TStyle::Italic: format.setFontItalic(on); break;
    case TextFormat::TStyle::Underline: format.setFontUnderline(on); break;
    case TextFormat::TStyle::Strike: format.setFontStrikeOut(on); break;
    }
}

double pointSizeOf(const QTextCharFormat& format, const QTextDocument* document)
{
    if (format.fontPointSize() > 0)
        return format.fontPointSize();
    const double fallback = document->defaultFont().pointSizeF();
    // A default font sized in pixels reports a point size of -1, in which case 10 points is used.
    return fallback > 0 ? fallback : 10.0;
}

void setStandardCharacters(QTextCharFormat& format, const TStandardFormat& standard)
{
    // An empty family in the standard leaves the run's own family in place; every other field is
    // reset, the protected-text marker included.
    if (!standard.family.isEmpty())
        format.setFontFamilies(QStringList{standard.family});
    format.setFontPointSize(standard.pointSize);
    format.clearForeground();
    format.clearBackground();
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    format.setVerticalAlignment(QTextCharFormat::AlignNormal);
    format.clearProperty(kProtectedTextProperty);
}

void setStandardParagraph(QTextBlockFormat& format)
{
    format.setAlignment(Qt::AlignLeft);
    format.setTextIndent(0);
    format.setLeftMargin(0);
    format.setRightMargin(0);
    format.setIndent(0);
    format.clearProperty(QTextFormat::LineHeight);
    format.clearProperty(QTextFormat::LineHeightType);
    format.clearProperty(QTextFormat::ObjectIndex);  // out of any bullet list
}

QTextCharFormat formatOfCharacterAt(const QTextDocument* document, int position)
{
    // A one-character selection makes charFormat report the character at position, not the one
    // before it. The const_cast is needed only because QTextCursor takes a non-const document;
    // this cursor only reads.
    QTextCursor cursor(const_cast<QTextDocument*>(document));
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

}  // namespace

namespace TextFormat {

double pointsToPixels(double points)
{
    // At 96 pixels per inch and 72 points per inch, 10 points become 13.33 pixels.
    return points * 96.0 / 72.0;
}

double pixelsToPoints(double pixels)
{
    return pixels * 72.0 / 96.0;
}

bool selectionHasStyle(const QTextCursor& cursor, TStyle style)
{
    // Without a selection the caret's format decides; with one, every run must carry the style.
    if (!cursor.hasSelection())
        return hasStyle(cursor.charFormat(), style);
    for (const TRun& run : selectedRuns(cursor)) {
        if (!hasStyle(run.format, style))
            return false;
    }
    return true;
}

void toggleStyle(QTextCursor& cursor, TStyle style, const TLockCategory& lock)
{
    // A mixed selection counts as lacking the style, so toggling makes all of it styled: half-bold
    // text becomes fully bold.
    const bool on = !selectionHasStyle(cursor, style);
    changeCharacters(cursor, [style, on](QTextCharFormat& format) { setStyle(format, style, on); }, lock);
}

void alignLeft(QTextCursor& cursor, const TLockCategory& lock)
{
    changeBlocks(cursor, [](QTextBlockFormat& format) { format.setAlignment(Qt::AlignLeft); }, lock);
}

void alignCenter(QTextCursor& cursor, const TLockCategory& lock)
{
    changeBlocks(cursor, [](QTextBlockFormat& format) { format.setAlignment(Qt::AlignHCenter); }, lock);
}

void indent(QTextCursor& cursor, const TLockCategory& lock)
{
    changeBlocks(
        cursor,
        [](QTextBlockFormat& format) {
            // The indent is stored in pixels, so it is converted to points, raised by one step and
            // converted back.
            format.setTextIndent(pointsToPixels(pixelsToPoints(format.textIndent()) + kIndentStepPoints));
        },
        lock);
}

void unindent(QTextCursor& cursor, const TLockCategory& lock)
{
    changeBlocks(
        cursor,
        [](QTextBlockFormat& format) {
            const double points = pixelsToPoints(format.textIndent());
            // A little below 10 still counts as 10: points come back from whole twips.
            format.setTextIndent(points < kIndentStepPoints - 0.01
                                     ? 0.0
                                     : pointsToPixels(points - kIndentStepPoints));
        },
        lock);
}

void toggleBullets(QTextCursor& cursor, const TLockCategory& lock)
{
    // Whether bullets go on or off depends on the caret's block alone, not on every selected
    // block.
    const bool on = !cursor.block().textList();
    if (lock && !lock())
        return;
    cursor.beginEditBlock();
    if (on) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        cursor.createList(list);
    }
    for (const QTextBlock& block : selectedBlocks(cursor)) {
        QTextBlockFormat format = block.blockFormat();
        // Clearing the object index takes the block out of its list.
        if (!on)
            format.clearProperty(QTextFormat::ObjectIndex);
        format.setIndent(0);
        format.setTextIndent(on ? pointsToPixels(kBulletIndentPoints) : 0.0);
        QTextCursor editor(block);
        editor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void changeFontSize(QTextCursor& cursor, int deltaPoints, const TLockCategory& lock)
{
    const QTextDocument* document = cursor.document();
    changeCharacters(
        cursor,
        [document, deltaPoints](QTextCharFormat& format) {
            // The current size is rounded before the delta is added, with 1 point as the floor:
            // 10.5 plus 1 gives 12, and 2 minus 3 gives 1.
            format.setFontPointSize(qMax(1.0, std::round(pointSizeOf(format, document)) + deltaPoints));
        },
        lock);
}

void applyStandardFormat(QTextCursor& cursor, const TStandardFormat& standard)
{
    // No lock is asked here: callers ask it first. The edit blocks opened inside changeBlocks and
    // changeRuns nest within this one, so all the changes form a single undo step.
    cursor.beginEditBlock();
    changeBlocks(cursor, setStandardParagraph, TLockCategory());
    const auto characters = [&standard](QTextCharFormat& format) { setStandardCharacters(format, standard); };
    if (cursor.hasSelection())
        changeRuns(cursor, characters);
    cursor.endEditBlock();
    // The caret's format is set last, so text typed afterwards also comes out in the standard
    // format.
    changeCaretFormat(cursor, characters);
}

void NormalizeText(QTextCursor& cursor, const TStandardFormat& standard, const TLockCategory& lock)
{
    if (lock && !lock())
        return;
    applyStandardFormat(cursor, standard);
}

QColor colorOf(const QTextCharFormat& format)
{
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        return format.foreground().color();
    // Text with no foreground brush counts as black.
    return QColor(Qt::black);
}

bool selectionHasColor(const QTextCursor& cursor, const QColor& color)
{
    for (const TRun& run : selectedRuns(cursor)) {
        // Only the RGB values are compared, so alpha is ignored.
        if (colorOf(run.format).rgb() != color.rgb())
            return false;
    }
    return true;
}

bool setFontColor(QTextCursor& cursor, const QColor& color, const TLockCategory& lock)
{
    // When there is no selection, or the selection already has the color, the function returns
    // false without asking the lock or adding an undo step.
    if (!cursor.hasSelection() || selectionHasColor(cursor, color))
        return false;
    if (lock && !lock())
        return false;
    changeRuns(cursor, [&color](QTextCharFormat& format) { format.setForeground(color); });
    return true;
}

void clearTextBackground(QTextDocument* document)
{
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    bool any = false;
    for (const TRun& run : selectedRuns(all))
        any = any || run.format.hasProperty(QTextFormat::BackgroundBrush);
    // The whole document is rewritten only when some run has a background, so a document without
    // one gets no undo step.
    if (any)
        changeRuns(all, [](QTextCharFormat& format) { format.clearBackground(); });
}

TCapturedFormat captureFormat(const QTextCursor& cursor)
{
    QTextCharFormat format = cursor.charFormat();
    // With a selection, the format of its first character is captured; without one, the caret's
    // format is used.
    if (cursor.hasSelection())
        format = formatOfCharacterAt(cursor.document(), cursor.selectionStart());
    const QTextBlockFormat paragraph = cursor.document()->findBlock(cursor.selectionStart()).blockFormat();
    TCapturedFormat captured;
    captured.armed = true;
    captured.pointSize = pointSizeOf(format, cursor.document());
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        captured.color = format.foreground().color();
    captured.bold = hasStyle(format, TStyle::Bold);
    captured.italic = format.fontItalic();
    captured.underline = format.fontUnderline();
    captured.strike = format.fontStrikeOut();
    const QStringList families = format.fontFamilies().toStringList();
    captured.family = families.isEmpty() ? cursor.document()->defaultFont().family() : families.first();
    captured.firstIndent = paragraph.textIndent();
    captured.leftIndent = paragraph.leftMargin();
    captured.rightIndent = paragraph.rightMargin();
    captured.bullets = cursor.document()->findBlock(cursor.selectionStart()).textList() != nullptr;
    // Only the horizontal alignment flags are kept.
    captured.alignment = paragraph.alignment() & Qt::AlignHorizontal_Mask;
    return captured;
}

void applyCapturedFormat(QTextCursor& cursor, const TCapturedFormat& captured, const TLockCategory& lock)
{
    if (lock && !lock())
        return;
    cursor.beginEditBlock();
    const auto characters = [&captured](QTextCharFormat& format) {
        format.setFontPointSize(captured.pointSize);
        if (captured.color.isValid())
            format.setForeground(captured.color);
        else
            format.clearForeground();
        setStyle(format, TStyle::Bold, captured.bold);
        format.setFontItalic(captured.italic);
        format.setFontUnderline(captured.underline);
        format.setFontStrikeOut(captured.strike);
        if (!captured.family.isEmpty())
            format.setFontFamilies(QStringList{captured.family});
    };
    if (cursor.hasSelection())
        changeRuns(cursor, characters);
    else
        changeCaretFormat(cursor, characters);
    const bool inList = cursor.block().textList() != nullptr;
    // A list is created only when the captured format had bullets and the caret's block is not in
    // one already.
    if (captured.bullets && !inList) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        cursor.createList(list);
    }
    changeBlocks(
        cursor,
        [&captured](QTextBlockFormat& format) {
            // When the captured format had no bullets, clearing the object index takes the
            // paragraphs out of any list.
            if (!captured.bullets)
                format.clearProperty(QTextFormat::ObjectIndex);
            format.setIndent(0);
            format.setTextIndent(captured.firstIndent);
            format.setLeftMargin(captured.leftIndent);
            format.setRightMargin(captured.rightIndent);
            format.setAlignment(captured.alignment);
        },
        TLockCategory());
    cursor.endEditBlock();
}

bool changeTouchesProtectedText(const QTextDocument* document, int position, int removed, int added)
{
    Q_UNUSED(removed);
    // characterCount includes the final paragraph separator, which is left out of the check.
    const int last = document->characterCount() - 1;
    // The character before the change is checked too, so typing right after protected text is
    // caught. At position 5, inserting nothing checks 4 and 5, and inserting 3 characters checks 4
    // through 7.
    const int from = qMax(0, position - 1);
    const int to = qMin(last, position + qMax(added, 1));
    for (int at = from; at < to; ++at) {
        if (formatOfCharacterAt(document, at).boolProperty(kProtectedTextProperty))
            return true;
    }
    return false;
}

bool documentHasProtectedText(const QTextDocument* document)
{
    QTextCursor all(const_cast<QTextDocument*>(document));
    all.select(QTextCursor::Document);
    for (const TRun& run : selectedRuns(all)) {
        if (run.format.boolProperty(kProtectedTextProperty))
            return true;
    }
    return false;
}

void clearProtection(QTextDocument* document)
{
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    // The marker is cleared across the whole document in one edit block, without asking the lock.
    changeRuns(all, [](QTextCharFormat& format) { format.clearProperty(kProtectedTextProperty); });
}

}  // namespace TextFormat
