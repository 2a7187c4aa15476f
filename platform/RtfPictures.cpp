// Pictures of the RTF reader: \pict groups decoded for Qt, or kept verbatim
// behind a placeholder when Qt cannot draw them.

#include "RtfReading.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

#include <cstring>

namespace Rtf::Reading {

// Collects the settings of a \pict group into m_picture; words read while no picture is open are
// ignored. Each size is clamped to a fixed range. Scales are kept at 1 percent or more, so a scale
// never shrinks a picture to zero.
void TReader::pictureWord(const QByteArray& word, bool hasParameter, int parameter)
{
    Q_UNUSED(hasParameter);
    if (!m_picture)
        return;
    TPicture& p = *m_picture;
    if (word == "pngblip")
        p.type = QStringLiteral("png");
    else if (word == "jpegblip")
        p.type = QStringLiteral("jpeg");
    else if (word == "dibitmap")
        p.type = QStringLiteral("dib");
    else if (word == "wbitmap")
        p.type = QStringLiteral("wbitmap");
    else if (word == "wmetafile")
        p.type = QStringLiteral("wmf");
    else if (word == "emfblip")
        p.type = QStringLiteral("emf");
    else if (word == "macpict")
        p.type = QStringLiteral("pict");
    else if (word == "picw")
        p.width = qBound(0, parameter, 100000);
    else if (word == "pich")
        p.height = qBound(0, parameter, 100000);
    else if (word == "picwgoal")
        p.goalWidth = qBound(0, parameter, 10000000);
    else if (word == "pichgoal")
        p.goalHeight = qBound(0, parameter, 10000000);
    else if (word == "picscalex")
        p.scaleX = qBound(1, parameter, 10000);
    else if (word == "picscaley")
        p.scaleY = qBound(1, parameter, 10000);
    else if (word == "wbmbitspixel")
        p.wbmBitsPixel = qBound(1, parameter, 32);
    else if (word == "wbmwidthbytes")
        p.wbmWidthBytes = qBound(0, parameter, 1 << 20);
}

// Decoded pictures of one document share a budget, so a few bytes of header
// cannot ask for gigabytes of pixels.
// A run of picture hex digits (with the blanks between them): picture data is
// most of a file with pictures, so it is taken a run at a time.
void TReader::pictureHex(const char* begin, const char* end)
{
    TPicture& p = *m_picture;
    const qsizetype start = p.data.size();
    // Worked: a run of 10 hex characters adds at most 10/2 + 1 = 6 bytes. The +1 covers a byte
    // completed by a nibble left over from the previous run. If the total would pass
    // maxPictureBytes, the picture is marked too large and its data is dropped. Every later run of
    // the picture is then ignored.
    if (!p.tooLarge && start + (end - begin) / 2 + 1 > m_limits.maxPictureBytes) {
        p.tooLarge = true;
        p.data.clear();
    }
    if (p.tooLarge)
        return;
    // Grows the buffer to the most bytes the run can yield, then cuts it back afterwards. The cut
    // is needed because blanks and any other non-hex bytes are skipped.
    p.data.resize(start + (end - begin) / 2 + 1);
    char* out = p.data.data() + start;
    for (const char* in = begin; in < end; ++in) {
        const int value = Tokens::kHex.value[static_cast<unsigned char>(*in)];
        if (value < 0)
            continue;
        // Two hex digits make one byte, high digit first. A lone digit waits in nibble across
        // runs, so "4" at the end of one run and "1" at the start of the next give 0x41.
        if (p.pendingNibble) {
            *out++ = char(p.nibble * 16 + value);
            p.pendingNibble = false;
        } else {
            p.nibble = char(value);
            p.pendingNibble = true;
        }
    }
    // Cuts the buffer back to the bytes actually written.
    p.data.truncate(out - p.data.constData());
}

bool TReader::spendPixels(qint64 bytes)
{
    // Every decoded picture of the document draws on this one running total. A negative request,
    // or one past maxPixelBytes, is refused and leaves the total unchanged.
    if (bytes < 0 || m_pixelBytes + bytes > m_limits.maxPixelBytes)
        return false;
    m_pixelBytes += bytes;
    return true;
}

namespace {

QImage decodeWindowsBitmap(const TPicture& p)
{
    const int bits = p.wbmBitsPixel;
    // rowBytes is what one row's pixels need; the default stride rounds this up to whole 2-byte
    // words. For example, 10 pixels at 24 bits need 30 bytes, giving a stride of 30, while 3
    // pixels at 1 bit need 1 byte but take a stride of 2.
    const qint64 rowBytes = (qint64(p.width) * bits + 7) / 8;
    const qint64 stride = p.wbmWidthBytes > 0 ? p.wbmWidthBytes : ((qint64(p.width) * bits + 15) / 16) * 2;
    // A declared row shorter than its pixels would read past the data.
    if (stride < rowBytes || stride * p.height > p.data.size())
        return QImage();
    const auto* data = reinterpret_cast<const uchar*>(p.data.constData());
    if (bits == 1) {
        // One bit a pixel, highest bit first: the bytes are the image's own rows.
        QImage image(p.width, p.height, QImage::Format_Mono);
        if (image.isNull())
            return image;
        // Index 0 is black and index 1 is white.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < p.height; ++y)
            memcpy(image.scanLine(y), data + y * stride, size_t(rowBytes));
        return image;
    }
    // Only 1, 24 and 32 bits a pixel are decoded; any other depth gives a null image.
    if (bits != 24 && bits != 32)
        return QImage();
    QImage image(p.width, p.height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Each pixel is stored blue, green, red, so the bytes are read in reverse for qRgb. At 32
    // bits, the fourth byte of each pixel is skipped.
    const int step = bits / 8;
    for (int y = 0; y < p.height; ++y) {
        const uchar* row = data + y * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < p.width; ++x)
            out[x] = qRgb(row[x * step + 2], row[x * step + 1], row[x * step]);
    }
    return image;
}

quint32 little32(const QByteArray& data, int at)
{
    // Reads four bytes as a little-endian number. The caller must make sure at + 3 lies inside the
    // data.
    return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 | quint32(quint8(data[at + 2])) << 16 |
           quint32(quint8(data[at + 3])) << 24;
}

}  // namespace

QImage TReader::decodePicture(const TPicture& p)
{
    QImage image;
    if (p.type == QLatin1String("png")) {
        image.loadFromData(p.data, "PNG");
    } else if (p.type == QLatin1String("jpeg")) {
        image.loadFromData(p.data, "JPEG");
    } else if (p.type == QLatin1String("dib") && p.data.size() >= 40) {
        // A device-independent bitmap is a BMP file without its 14-byte file header.
        const quint32 headerSize = little32(p.data, 0);
        // A negative height marks rows stored top-down; only its size counts for the budget.
        const qint64 width = qint32(little32(p.data, 4));
        const qint64 height = qAbs(qint64(qint32(little32(p.data, 8))));
        const int bitCount = quint8(p.data[14]) | quint8(p.data[15]) << 8;
        // The budget is charged at 4 bytes a pixel before anything is decoded. An image too wide,
        // too tall or over budget comes back null.
        if (width <= 0 || width > 100000 || height > 100000 || !spendPixels(width * height * 4))
            return image;
        quint32 colors = little32(p.data, 32);
        // A palette bitmap that gives no colour count uses a full palette of 2 to the power of its
        // bits: 8 bits gives 256 entries.
        if (colors == 0 && bitCount <= 8)
            colors = 1u << bitCount;
        // Worked: a 40-byte header and 256 colours give 14 + 40 + 256 * 4 = 1078. The number of
        // palette entries counted is capped at 65536.
        const quint32 offset = 14 + headerSize + qMin<quint32>(colors, 1u << 16) * 4;
        // File header: "BM", file size, two reserved words, offset of the pixels.
        QByteArray file("BM");
        // Writes three little-endian 32-bit values: the file size (data plus the 14-byte header),
        // zero for both reserved words, and the pixel offset.
        for (quint32 v : {quint32(p.data.size()) + 14, 0u, offset}) {
            for (int b = 0; b < 4; ++b)
                file += char((v >> (8 * b)) & 0xFF);
        }
        file += p.data;
        image.loadFromData(file, "BMP");
    } else if (p.type == QLatin1String("wbitmap") && p.width > 0 && p.height > 0) {
        // Budget for the decoded image. A 1-bit image is counted as rows padded to 32 bits, so 100
        // x 10 pixels take 4 * 4 * 10 = 160 bytes. Other depths are counted at 4 bytes a pixel.
        const qint64 pixelBytes = p.wbmBitsPixel == 1 ? (qint64(p.width) + 31) / 32 * 4 * p.height
                                                      : qint64(p.width) * p.height * 4;
        const qint64 stride = p.wbmWidthBytes > 0 ? p.wbmWidthBytes : ((qint64(p.width) * p.wbmBitsPixel + 15) / 16) * 2;
        // The data length is checked before spending, so a bitmap too short to decode uses no
        // budget.
        if (stride * p.height <= p.data.size() && spendPixels(pixelBytes))
            image = decodeWindowsBitmap(p);
    }
    return image;
}

// Visible stand-in of a picture's size for what cannot be drawn here.
QImage TReader::placeholder(int width, int height)
{
    // Each side is capped at 1024 pixels. The image format sets the size it is drawn at.
    const int w = qMin(width, 1024);
    const int h = qMin(height, 1024);
    if (!spendPixels(qint64(w) * h * 4)) {
        // Out of budget: one small stand-in, scaled by the layout, serves them all.
        if (m_sharedPlaceholder.isNull()) {
            m_sharedPlaceholder = QImage(16, 16, QImage::Format_RGB32);
            m_sharedPlaceholder.fill(QColor(0xEE, 0xEE, 0xEE));
        }
        return m_sharedPlaceholder;
    }
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    painter.setPen(QColor(0x99, 0x99, 0x99));
    // Draws a grey frame and both diagonals. The -1 keeps the right and bottom edges inside the
    // image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.drawLine(image.rect().topLeft(), image.rect().bottomRight());
    painter.drawLine(image.rect().topRight(), image.rect().bottomLeft());
    return image;
}

// True only for a group of at most 16 MiB with no "\bin", no "\rtf" and no "<". Its bytes must be
// printable ASCII, CR, LF or tab. Its braces must balance and never close more groups than they
// open.
bool isCleanGroup(const QByteArray& group)
{
    if (group.size() > 16 * 1024 * 1024 || group.contains("\\bin") || group.contains("\\rtf") || group.contains('<'))
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < group.size(); ++i) {
        const char c = group[i];
        if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c > 0x7E)
            return false;
        if (c == '\\') {
            // Skips the escaped character, so "\{" and "\}" leave the depth unchanged.
            ++i;  // escaped character
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Turns each byte above 0x7E, each "<", and each control byte other than CR, LF or tab into \'hh
// with lowercase hex; byte 0xE9 becomes "\'e9". A group over 4 MiB, or one holding "\bin" or
// "\rtf", gives an empty result.
QByteArray escapedGroup(const QByteArray& group)
{
    if (group.size() > 4 * 1024 * 1024 || group.contains("\\bin") || group.contains("\\rtf"))
        return QByteArray();
    static const char kHexDigits[] = "0123456789abcdef";
    QByteArray escaped;
    escaped.reserve(group.size() + group.size() / 8);
    for (const char c : group) {
        const auto b = static_cast<unsigned char>(c);
        if (b > 0x7E || b == '<' || (b < 0x20 && b != '\r' && b != '\n' && b != '\t')) {
            escaped += "\\'";
            escaped += kHexDigits[b >> 4];
            escaped += kHexDigits[b & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void TReader::insertPicture(const TPicture& picture, const QByteArray& rawGroup)
{
    // Pictures go only into text, field results and objects; in any other destination they are
    // dropped.
    const TDestination dest = state().destination;
    if (dest != TDestination::Text && dest != TDestination::FieldResult && dest != TDestination::Object)
        return;
    if (!spendStructure())
        return;
    // Writes out pending bytes and the current run first, so text read before the picture stands
    // before it in the document.
    flushBytes();
    beginContent();
    flushRun();

    // PNG and JPEG stay encoded in the document and are decoded when first drawn;
    // only their header is read here.
    QImage image;
    QSize encodedSize;
    if (picture.type == QLatin1String("png") || picture.type == QLatin1String("jpeg")) {
        // The buffer is opened read-only, so the picture data is not changed.
        QBuffer buffer(const_cast<QByteArray*>(&picture.data));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, picture.type == QLatin1String("png") ? "png" : "jpeg");
        if (reader.canRead())
            encodedSize = reader.size();
    }
    // When no header size was read, the picture is decoded in full. This covers every type other
    // than a readable PNG or JPEG.
    if (!encodedSize.isValid() || encodedSize.isEmpty())
        image = decodePicture(picture);
    QSize naturalSize = image.isNull() ? encodedSize : image.size();
    if (!naturalSize.isValid() && (picture.type == QLatin1String("wbitmap") || picture.type == QLatin1String("dib")))
        naturalSize = QSize(picture.width, picture.height);  // bitmaps give their size in pixels
    // The goal sizes are in twips, and dividing by 15 gives pixels at 96 a inch. Worked: a goal of
    // 1500 at scale 100 gives 100 pixels, and at scale 50 gives 50.
    int widthPx = picture.goalWidth > 0 ? int(qMin<qint64>(qint64(picture.goalWidth) * picture.scaleX / 100 / 15, 100000)) : 0;
    int heightPx = picture.goalHeight > 0 ? int(qMin<qint64>(qint64(picture.goalHeight) * picture.scaleY / 100 / 15, 100000)) : 0;
    if (naturalSize.isValid() && !naturalSize.isEmpty()) {
        if (widthPx <= 0)
            widthPx = int(qMin<qint64>(qint64(naturalSize.width()) * picture.scaleX / 100, 100000));
        if (heightPx <= 0)
            heightPx = int(qMin<qint64>(qint64(naturalSize.height()) * picture.scaleY / 100, 100000));
    }
    // With no size at all, the picture takes 64 x 48 pixels; each side is clamped to 1 to 4000.
    widthPx = qBound(1, widthPx > 0 ? widthPx : 64, 4000);
    heightPx = qBound(1, heightPx > 0 ? heightPx : 48, 4000);
    // A picture is drawable when it was decoded or its PNG or JPEG header was read.
    const bool drawable = !image.isNull() || encodedSize.isValid();
    if (!drawable)
        image = placeholder(widthPx, heightPx);
    const QString name = QStringLiteral("rtfpicture://%1").arg(++m_imageCounter);
    // A null image here means a PNG or JPEG that stays encoded, so its raw bytes are stored for Qt
    // to decode when drawn.
    if (image.isNull())
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), picture.data);
    else
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(widthPx);
    format.setHeight(heightPx);
    format.setProperty(PictureBlipType, picture.type);
    format.setProperty(PictureGoalWidth, picture.goalWidth);
    format.setProperty(PictureGoalHeight, picture.goalHeight);
    format.setProperty(PictureNativeWidth, picture.width);
    format.setProperty(PictureNativeHeight, picture.height);
    if (picture.type != QLatin1String("wbitmap"))
        format.setProperty(PictureData, picture.data);
    // Only a picture that cannot be drawn keeps its group. The group is kept as read when it
    // passes isCleanGroup; otherwise its escaped form is kept if that passes. If neither passes,
    // nothing is kept.
    if (!drawable) {
        if (isCleanGroup(rawGroup)) {
            format.setProperty(PictureRawGroup, rawGroup);
        } else {
            // Bytes outside plain ASCII are kept as their escapes, which say the same.
            const QByteArray escaped = escapedGroup(rawGroup);
            if (isCleanGroup(escaped))
                format.setProperty(PictureRawGroup, escaped);
        }
    }
    m_cursor.insertImage(format);
}

}  // namespace Rtf::Reading
