#pragma once

#include "shell/ZoomHelper.h"

class QLineEdit;
class QTextEdit;
class TPageElements;
class QWidget;

// The page elements follow the window's size class: every text field shows
// its text at the zoom percent Z, a field holding nothing but blanks takes the
// automatic (or chosen) field size for what will be typed into it, and title
// and description lines take their sizes from the zoom rule. The zoom only
// changes how a field is drawn; the sizes stored in its text stay as they are.
namespace PageFonts {

struct TSizes
{
    int zoomPercent = 100;
    int blankField = 0;   // point size for a field without text
    int title = 0;
    int description = 0;

    bool operator==(const TSizes&) const = default;
};

TSizes sizesFor(const ZoomHelper::TLayoutMetrics& metrics, int storedTextFieldSize, int storedDescriptionSize);

// Fewer than two lines and nothing but blanks: such a field is given the field
// size, a field with text keeps the sizes of its text.
bool holdsOnlyBlanks(const QTextEdit* field);

// The zoom of a field's drawing (100: as stored).
int fieldZoomPercent(const QTextEdit* field);

void applyToField(QTextEdit* field, const TSizes& sizes);
void applyToLine(QLineEdit* line, int pointSize);
// A title line, description line or text field by its kind.
void applyToElement(QWidget* element, const TSizes& sizes);
// Every element of one page, or of every page created so far.
void applyToPage(TPageElements& elements, int page, const TSizes& sizes);
void applyToAllPages(TPageElements& elements, const TSizes& sizes);

// The user's face for every page made so far: title and description lines, and
// fields holding nothing but blanks (their text and what is typed next). A field
// with text keeps the faces of its text. Sizes stay as they are.
void applyFaceToField(QTextEdit* field, const QString& family);
void applyFaceToPage(TPageElements& elements, int page, const QString& family);
void applyFaceToAllPages(TPageElements& elements, const QString& family);

}  // namespace PageFonts
