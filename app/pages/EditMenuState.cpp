/*
 * Works out, from a snapshot of the element and the clipboard, which entries the rich-text context
 * menu enables or shows and what its captions say; editMenuState has no state of its own, so
 * callers fill TEditMenuInput first. The ClipboardContent helpers recognise a copied category or
 * page by a header line of its own in the clipboard text.
 */
#include "pages/EditMenuState.h"

#include "CodePage1252.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr int kGermanLanguageIndex = 0;
constexpr int kLongestSearchSelection = 34;

bool hasLine(const QString& text, const QString& wanted)
{
    // The cheap contains() check skips the split for most texts; only a whole line equal to the
    // marker counts, so "x<marker>y" on one line gives false.
    if (!text.contains(wanted))
        return false;
    const QStringList lines = CodePage1252::splitLines(text);
    return lines.contains(wanted);
}

QString clipboardText()
{
    // With no clipboard the text is empty, so every marker check gives false.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

}  // namespace

TEditMenuState editMenuState(const TEditMenuInput& input)
{
    TEditMenuState state;
    const bool textField = input.kind == TElementKind::TextField;
    // A copied category or page is plain text too: it can still be pasted whole, but pasting it as
    // text only is refused.
    const bool copied = input.categoryInClipboard || input.pageInClipboard;
    const bool selected = !input.selection.isEmpty();
    state.pasteEnabled = input.clipboardHasText;
    state.pasteTextOnlyEnabled = input.clipboardHasText && !copied;
    state.cutEnabled = selected;
    state.copyEnabled = selected;
    state.deleteEnabled = selected;
    state.sortEnabled = selected;
    state.undoEnabled = input.canUndo;
    state.redoEnabled = input.canRedo;

    state.fontFormatVisible = textField;
    state.redoVisible = textField;
    state.sortVisible = textField;
    state.insertPictureVisible = textField;
    state.printPreviewVisible = textField;
    state.playAllVisible = textField;
    state.resizePictureVisible = textField && input.pictureAtCaret;

    // Find needs 1 to 34 characters that are not all whitespace: "  " and a 35-character selection
    // both hide it.
    state.findVisible = input.selection.size() >= 1 && input.selection.size() <= kLongestSearchSelection &&
                        !input.selection.trimmed().isEmpty();
    if (state.findVisible) {
        QString shown = input.selection;
        // "\r\n" goes first so it becomes one space, not two: "a\r\nb" shows as "a b" and the
        // caption stays on one line.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (const QChar lineBreak : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
            shown.replace(lineBreak, u' ');
        state.findCaption = QStringLiteral("&Find \"") + shown + u'"';
    }

    // Full-page mode always offers minimise; outside freeform it offers view full page, except on
    // a title line, an unknown element or one already filling the field area; in freeform neither
    // entry shows.
    if (input.fullPageOn) {
        state.minimizeFullPageVisible = true;
    } else if (!input.freeformOn) {
        state.viewFullPageVisible = input.kind != TElementKind::TitleLine && input.kind != TElementKind::Unknown &&
                                    !input.coversFieldArea;
    }
    state.germanStyles = input.languageIndex == kGermanLanguageIndex;
    state.dateCaption = QStringLiteral("&Insert Date: \"") + input.dateText + u'"';
    return state;
}

namespace ClipboardContent {

bool isFolivoCategoryText(const QString& text)
{
    // Matches only when the marker is a whole line of the text.
    return hasLine(text, QStringLiteral("<FolivoCategoryCopyToClipboard>"));
}

bool isFolivoPageText(const QString& text)
{
    return hasLine(text, QStringLiteral("<FolivoPageCopyToClipboard>"));
}

bool isFolivoCategoryInClipboard()
{
    // Reads the system clipboard again on each call.
    return isFolivoCategoryText(clipboardText());
}

bool isFolivoPageInClipboard()
{
    return isFolivoPageText(clipboardText());
}

}  // namespace ClipboardContent
