/*
 * Turns the bytes of a picture file into a TPicture, judging the kind by the leading bytes, and
 * embeds it in a text document as an image resource. The image character's format also carries the
 * bytes and kind the RTF writer needs. readPicture keeps JPEG and PNG bytes as given, keeps a
 * BMP's bytes after the file header, and re-encodes GIF as PNG. pictureAt and resizePicture find
 * such a character at the caret and rescale its shown size. Insertion and resizing first call the
 * lock callback, when one is set, and change nothing if it returns false.
 */
#include "pages/FieldPictures.h"

#include "Rtf.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QUuid>

#include <cmath>

namespace {

// Reads the bytes with the named format forced rather than guessed. A failed read gives a null
// QImage, which every caller treats as rejection.
QImage decode(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

// A JPEG whose end-of-image marker is missing was cut short; Qt would show its
// missing part grey rather than fail.
bool jpegIsComplete(const QByteArray& bytes)
{
    // Trailing NUL, LF and CR bytes are skipped before looking for the marker. For example, a file
    // ending FF D9 0D 0A still counts as complete. At least four bytes must remain.
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\0' || bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
        --end;
    return end >= 4 && uchar(bytes[end - 2]) == 0xFF && uchar(bytes[end - 1]) == 0xD9;
}

// Selects the single character at position. The selection's char format is that character's
// format, and toImageFormat gives an invalid format when it is not an image.
QTextImageFormat imageFormatAt(const QTextCursor& cursor, int position)
{
    QTextCursor probe(cursor.document());
    probe.setPosition(position);
    probe.setPosition(position + 1, QTextCursor::KeepAnchor);
    return probe.charFormat().toImageFormat();
}

}  // namespace

namespace FieldPictures {

QString insertFailedText()
{
    return QStringLiteral("Cannot insert the image. It might be of a wrong format.\r\n"
                          "Folivo only accepts BMP, JPG, GIF and PNG pictures.");
}

QStringList pictureNameFilters()
{
    return {QStringLiteral("*.[gG][iI][fF]"), QStringLiteral("*.[bB][mM][pP]"), QStringLiteral("*.[jJ][pP][gG]"),
            QStringLiteral("*.[jJ][pP][eE][gG]"), QStringLiteral("*.[pP][nN][gG]")};
}

QString pictureFileFilter()
{
    return QStringLiteral("Pictures (%1)").arg(pictureNameFilters().join(u' '));
}

std::optional<TPicture> readPicture(const QByteArray& bytes)
{
    TPicture picture;
    // The branches test the leading bytes in turn, and each sets image, data and blipType. Bytes
    // matching none of them are refused.
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        if (!jpegIsComplete(bytes))
            return std::nullopt;
        picture.image = decode(bytes, "jpeg");
        picture.data = bytes;
        picture.blipType = QStringLiteral("jpeg");
    } else if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        picture.image = decode(bytes, "gif");
        if (picture.image.isNull())
            return std::nullopt;
        // The buffer writes straight into picture.data, so the RTF carries the GIF as PNG while
        // the image shown is the decoded GIF.
        QBuffer buffer(&picture.data);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.image.save(&buffer, "PNG"))
            return std::nullopt;
        picture.blipType = QStringLiteral("png");
    } else if (bytes.startsWith("\x89PNG\r\n\x1A\n")) {
        // Kept as it came: the reader and writer know PNG as it is.
        picture.image = decode(bytes, "png");
        picture.data = bytes;
        picture.blipType = QStringLiteral("png");
    } else if (bytes.startsWith("BM") && bytes.size() > 54) {
        picture.image = decode(bytes, "bmp");
        // The image is decoded from the whole file, but the data kept drops the first 14 bytes.
        picture.data = bytes.mid(14);  // the bitmap without its file header is the DIB
        picture.blipType = QStringLiteral("dib");
    } else {
        return std::nullopt;
    }
    // The final check covers every branch, including a JPEG or PNG whose header matched but whose
    // decoding failed.
    if (picture.image.isNull() || picture.image.width() <= 0 || picture.image.height() <= 0)
        return std::nullopt;
    return picture;
}

bool insertPicture(QTextCursor& cursor, const TPicture& picture, int maxWidth, const TLockCategory& lock)
{
    if (picture.image.isNull() || (lock && !lock()))
        return false;
    // A fresh UUID per insertion gives each picture its own resource name, so two inserts of the
    // same file never share one resource.
    const QString name = QStringLiteral("fvpicture:%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), picture.image);
    QTextImageFormat format;
    format.setName(name);
    double width = picture.image.width();
    double height = picture.image.height();
    // Only the shown size is scaled, keeping the aspect ratio. For example, 1000×500 with maxWidth
    // 400 gives height 500·400/1000 = 200 and width 400. The native size is stored separately
    // below.
    if (maxWidth > 0 && width > maxWidth) {
        height = height * maxWidth / width;
        width = maxWidth;
    }
    format.setWidth(width);
    format.setHeight(height);
    format.setProperty(Rtf::PictureBlipType, picture.blipType);
    format.setProperty(Rtf::PictureData, picture.data);
    format.setProperty(Rtf::PictureNativeWidth, picture.image.width());
    format.setProperty(Rtf::PictureNativeHeight, picture.image.height());
    cursor.insertImage(format);
    return true;
}

int pictureAt(const QTextCursor& cursor)
{
    // A selection counts only when it spans exactly one character and that character is an image.
    // Otherwise the caret counts, and the character just before it is tested.
    if (cursor.hasSelection()) {
        if (cursor.selectionEnd() - cursor.selectionStart() == 1 &&
            imageFormatAt(cursor, cursor.selectionStart()).isValid())
            return cursor.selectionStart();
        return -1;
    }
    if (cursor.position() > 0 && imageFormatAt(cursor, cursor.position() - 1).isValid())
        return cursor.position() - 1;
    return -1;
}

bool resizePicture(QTextCursor& cursor, double factor, const TLockCategory& lock)
{
    const int position = pictureAt(cursor);
    if (position < 0 || factor <= 0)
        return false;
    QTextImageFormat format = imageFormatAt(cursor, position);
    // A picture Qt cannot draw is kept verbatim and keeps its size.
    if (format.hasProperty(Rtf::PictureRawGroup))
        return false;
    double width = format.width();
    double height = format.height();
    // A format without a set size falls back to the pixel size of the resource image registered
    // under the format's name.
    if (width <= 0 || height <= 0) {
        const QImage image =
            cursor.document()->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        width = image.width();
        height = image.height();
    }
    // For example, 200×100 at factor 1.5 gives 300×150. Results below 8 or above 8000 on either
    // side are refused before the lock is asked, so the category is only taken for a change that
    // will happen.
    const double newWidth = std::round(width * factor);
    const double newHeight = std::round(height * factor);
    if (newWidth < 8 || newHeight < 8 || newWidth > 8000 || newHeight > 8000)
        return false;
    if (lock && !lock())
        return false;
    format.setWidth(newWidth);
    format.setHeight(newHeight);
    // A separate cursor rewrites the picture's format, so the caller's cursor and selection stay
    // where they were.
    QTextCursor editor(cursor.document());
    editor.setPosition(position);
    editor.setPosition(position + 1, QTextCursor::KeepAnchor);
    editor.setCharFormat(format);
    return true;
}

}  // namespace FieldPictures
