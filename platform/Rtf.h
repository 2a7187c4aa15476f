#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextDocument;

// Rich Text Format in and out of QTextDocument: what the text fields store.
namespace Rtf {

// Properties that pictures carry in the document so they are written back as they came.
enum TPictureProperty {
    PictureBlipType = QTextFormat::UserProperty + 100,  // QString: "png", "jpeg", "dib", "wbitmap", "wmf", "emf", ...
    PictureData,          // QByteArray: the picture bytes as they stood in the RTF
    PictureRawGroup,      // QByteArray: a whole group (\pict or \object) kept verbatim because Qt cannot draw it
    PictureGoalWidth,     // int twips
    PictureGoalHeight,    // int twips
    PictureNativeWidth,   // int: \picw
    PictureNativeHeight,  // int: \pich
};

// Text the document keeps but neither shows nor gives as plain text: an
// invisible inline object of this type carries it.
enum TKeptTextProperty {
    HiddenText = QTextFormat::UserProperty + 120,  // QString: \v text, written back as {\v ...}
    KeptGroup,                                     // QByteArray: a footnote or annotation group, written back verbatim
};
constexpr int KeptTextObject = QTextFormat::UserObject + 12;

// Character properties read from the file and written back with the text.
enum TCharacterProperty {
    ProtectedText = QTextFormat::UserProperty + 140,  // bool: \protect
    NoteMark,                                         // int: the run is a note's automatic number (\chftn)
};

// Lists of a list table: a QTextList per level and run of numbering, each
// carrying what the table said of its level.
enum TListProperty {
    ListOverride = QTextFormat::UserProperty + 150,  // int: the document's list, 1, 2, ... in order of first use
    ListLevel,       // int: 0 to 8
    ListLevelText,   // QString: the marker, U+0010 + n standing for the number of level n
    ListStart,       // int: the level's first number
    ListNumberKind,  // int: the file's number format (0 decimal, 1 I, 2 i, 3 A, 4 a, 22 01, 23 bullet, 255 none)
    ListFollow,      // int: after the marker 0 a tab, 1 a blank, 2 nothing
    ListNoRestart,   // bool: the level counts on after items of the levels above it
    ListLegal,       // bool: the numbers of the levels above show in decimal
};
constexpr char16_t kLevelPlaceholder = 0x10;

// Table cell properties Qt keeps but does not draw.
enum TTableProperty {
    TableRowHeight = QTextFormat::UserProperty + 170,  // int twips on each cell of the row: \trrh, negative for exactly
};

struct TReadLimits
{
    int maxDepth = 256;                       // deeper groups share the state of the deepest one
    qint64 maxPictureBytes = 64 * 1024 * 1024; // larger pictures are dropped
    // Characters of text; every paragraph and table cell counts as kStructureWeight of them.
    qint64 maxTextChars = 16 * 1024 * 1024;
    // Bytes of decoded pictures per document; pictures beyond it are shown as placeholders.
    qint64 maxPixelBytes = 256 * 1024 * 1024;
};
constexpr int kStructureWeight = 128;

// Reads RTF into the (cleared) document. Whatever text can be read is kept;
// false when the input does not start like RTF at all.
bool readRtf(const QByteArray& rtf, QTextDocument& document, const TReadLimits& limits = TReadLimits());

// Plain-ASCII RTF in the style of the Windows rich-edit control, CR LF line breaks.
QByteArray writeRtf(const QTextDocument& document);

// The text as the user reads it: paragraphs as lines, list markers followed by a
// tab, one line per table row with its cells separated by tabs, no hidden text.
QString plainText(const QTextDocument& document);
QString rtfToPlainText(const QByteArray& rtf);

}  // namespace Rtf
