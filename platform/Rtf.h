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

struct TReadLimits
{
    int maxDepth = 256;                       // deeper groups share the state of the deepest one
    qint64 maxPictureBytes = 64 * 1024 * 1024; // larger pictures are dropped
    qint64 maxTextChars = 64 * 1024 * 1024;
};

// Reads RTF into the (cleared) document. Whatever text can be read is kept;
// false when the input does not start like RTF at all.
bool readRtf(const QByteArray& rtf, QTextDocument& document, const TReadLimits& limits = TReadLimits());

// Plain-ASCII RTF in the style of the Windows rich-edit control, CR LF line breaks.
QByteArray writeRtf(const QTextDocument& document);

QString rtfToPlainText(const QByteArray& rtf);

}  // namespace Rtf
