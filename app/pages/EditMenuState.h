#pragma once

#include "pages/PageElements.h"

#include <QString>

// What the rich-text context menu offers for the element it opens on.
struct TEditMenuInput
{
    TElementKind kind = TElementKind::TextField;
    QString selection;
    bool canUndo = false;
    bool canRedo = false;
    bool clipboardHasText = false;
    bool categoryInClipboard = false;
    bool pageInClipboard = false;
    bool freeformOn = false;
    bool fullPageOn = false;
    bool coversFieldArea = false;  // the element already fills the field area
    int languageIndex = 1;
    QString dateText;              // the calendar date as the date entry shows it
    bool pictureAtCaret = false;
};

struct TEditMenuState
{
    bool pasteEnabled = false;
    bool pasteTextOnlyEnabled = false;
    bool cutEnabled = false;
    bool copyEnabled = false;
    bool deleteEnabled = false;
    bool sortEnabled = false;
    bool undoEnabled = false;
    bool redoEnabled = false;
    // Only for text fields.
    bool fontFormatVisible = false;
    bool redoVisible = false;
    bool sortVisible = false;
    bool insertPictureVisible = false;
    bool printPreviewVisible = false;
    bool playAllVisible = false;
    bool resizePictureVisible = false;
    bool findVisible = false;
    QString findCaption;
    bool viewFullPageVisible = false;
    bool minimizeFullPageVisible = false;
    bool germanStyles = false;
    QString dateCaption;
};

TEditMenuState editMenuState(const TEditMenuInput& input);

// Copied categories and pages travel as plain text with a header line of their own.
namespace ClipboardContent {
bool isFolivoCategoryText(const QString& text);
bool isFolivoPageText(const QString& text);
// The system clipboard; false when it cannot be read.
bool isFolivoCategoryInClipboard();
bool isFolivoPageInClipboard();
}  // namespace ClipboardContent
