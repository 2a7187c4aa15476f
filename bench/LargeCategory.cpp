#include "LargeCategory.h"

#include "PageDesignNames.h"
#include "Rtf.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

QByteArray noteFieldRtf(int seed, int bytes, bool picture)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat heading;
    heading.setFontFamilies({"Arial"});
    heading.setFontPointSize(12);
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Note %1").arg(seed), heading);
    QTextCharFormat plain;
    plain.setFontFamilies({"Arial"});
    plain.setFontPointSize(10);
    QTextCharFormat red = plain;
    red.setForeground(QColor(Qt::red));
    int line = 0;
    while (true) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Line %1 of note %2: remember the ").arg(line).arg(seed), plain);
        cursor.insertText(QStringLiteral("important"), red);
        cursor.insertText(QStringLiteral(" things, K\u00e4se und Br\u00f6tchen, and call back."), plain);
        ++line;
        if (Rtf::writeRtf(doc).size() >= bytes || line > 2000)
            break;
    }
    if (picture) {
        QImage image(48, 32, QImage::Format_RGB32);
        quint32 state = quint32(seed) * 2654435761u;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                image.setPixel(x, y, qRgb(x * 5, y * 7, int(state >> 24)));
            }
        doc.addResource(QTextDocument::ImageResource, QUrl("gen://picture"), image);
        cursor.insertBlock();
        cursor.insertImage("gen://picture");
    }
    return Rtf::writeRtf(doc);
}

TCategoryRecord largeCategory(int pages, int fields, int fieldBytes, bool freeform, int pictureEvery)
{
    TCategoryRecord record;
    record.empty = false;
    record.name = QStringLiteral("Large");
    // A handful of distinct field texts keeps generating fast; their bytes repeat.
    QList<QByteArray> texts;
    for (int i = 0; i < 8; ++i)
        texts << noteFieldRtf(i, fieldBytes, false);
    const QByteArray withPicture = pictureEvery > 0 ? noteFieldRtf(99, fieldBytes, true) : QByteArray();
    for (int p = 0; p < pages; ++p) {
        TCategoryPage page;
        page.name = QStringLiteral("Page %1").arg(p + 1);
        page.titleText = QStringLiteral("Title of page %1").arg(p + 1);
        page.design = freeform ? kPageDesignFreeform : pageDesignFromName("NINE_FIELDS_THREE_COLUMNS");
        const int count = freeform ? fields : qMin(fields, 9);
        for (int f = 0; f < count; ++f) {
            TCategoryField field;
            field.descriptionText = QStringLiteral("Field %1").arg(f + 1);
            field.left = (f % 8) * 1250;
            field.top = (f / 8) * 1250;
            field.width = 1200;
            field.height = 1200;
            field.empty = false;
            const int n = p * count + f;
            field.rtf = pictureEvery > 0 && n % pictureEvery == 0 ? withPicture : texts[n % texts.size()];
            page.fields.push_back(field);
        }
        record.pages.push_back(page);
    }
    return record;
}
