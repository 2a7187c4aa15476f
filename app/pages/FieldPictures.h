#pragma once

#include "pages/TextFormat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QTextCursor;

// Pictures in text fields: BMP, JPEG and GIF files become embedded pictures
// that the field's RTF carries as DIB, JPEG and PNG.
namespace FieldPictures {

struct TPicture
{
    QImage image;
    QByteArray data;   // the bytes the RTF will carry
    QString blipType;  // "jpeg", "png" or "dib"
};

QString insertFailedText();
// File-dialog filter: the three kinds in any letter case, ".jpeg" with ".jpg".
QString pictureFileFilter();
QStringList pictureNameFilters();

// The picture in the bytes of a file, judged by its content; none for
// anything else, a damaged picture or a truncated JPEG.
std::optional<TPicture> readPicture(const QByteArray& bytes);

// Inserts the picture at the caret; wider than maxWidth (pixels, 0 = no
// limit) it is shown at that width, its own bytes kept.
bool insertPicture(QTextCursor& cursor, const TPicture& picture, int maxWidth, const TLockCategory& lock);

// The picture selected, or directly before the caret; its position or -1.
int pictureAt(const QTextCursor& cursor);
// Shows the picture at the cursor factor times its present size.
bool resizePicture(QTextCursor& cursor, double factor, const TLockCategory& lock);

}  // namespace FieldPictures
