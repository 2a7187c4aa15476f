/*
 * Generates synthetic but valid category content for the benchmarks. noteFieldRtf grows one
 * field's rich text until its RTF reaches a target size, largeCategory fills pages with a small
 * set of such texts, and generateDatabase picks sizes per category, writes the category files and
 * then the column files into a folder. withPlantedWord appends a sentence to one field, so a
 * search has a known hit in the last field of the last category. All bytes come from Rtf::writeRtf
 * and writeCategoryFile, the same writers the program saves with.
 */
#include "LargeCategory.h"

#include "FileOperations.h"
#include "LoadSaveColumn.h"
#include "PageDesignNames.h"
#include "Rtf.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

// Adds one line at a time and serializes the whole document after each line, stopping once the RTF
// reaches `bytes` or after 2001 lines. At least one line is always written, so a tiny target still
// gives a heading and one line.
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
    // The picture is added after the size check, so a field with a picture ends up larger than
    // `bytes`.
    if (picture) {
        QImage image(48, 32, QImage::Format_RGB32);
        // A linear congruential sequence seeded from `seed` gives noisy blue values, so the PNG
        // does not compress away; the same seed always gives the same picture.
        quint32 state = quint32(seed) * 2654435761u;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                image.setPixel(x, y, qRgb(x * 5, y * 7, int(state >> 24)));
            }
        // The image must be registered as a resource under this name before insertImage refers to
        // it.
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
    // Only eight distinct texts, plus one with a picture, are generated; every field reuses one of
    // them, so building many pages stays cheap.
    for (int i = 0; i < 8; ++i)
        texts << noteFieldRtf(i, fieldBytes, false);
    const QByteArray withPicture = pictureEvery > 0 ? noteFieldRtf(99, fieldBytes, true) : QByteArray();
    for (int p = 0; p < pages; ++p) {
        TCategoryPage page;
        page.name = QStringLiteral("Page %1").arg(p + 1);
        page.titleText = QStringLiteral("Title of page %1").arg(p + 1);
        page.design = freeform ? kPageDesignFreeform : pageDesignFromName("NINE_FIELDS_THREE_COLUMNS");
        // Non-freeform pages use the nine-field design, so they are capped at 9 fields whatever
        // `fields` asks for.
        const int count = freeform ? fields : qMin(fields, 9);
        for (int f = 0; f < count; ++f) {
            TCategoryField field;
            field.descriptionText = QStringLiteral("Field %1").arg(f + 1);
            // An 8-wide grid with a 1250 step; field index 9 lands at left 1250, top 1250.
            field.left = (f % 8) * 1250;
            field.top = (f / 8) * 1250;
            field.width = 1200;
            field.height = 1200;
            field.empty = false;
            // n counts fields across the whole category. With pictureEvery 7, fields 0, 7, 14 and
            // so on get the picture text, and field 9 gets texts[1].
            const int n = p * count + f;
            field.rtf = pictureEvery > 0 && n % pictureEvery == 0 ? withPicture : texts[n % texts.size()];
            page.fields.push_back(field);
        }
        record.pages.push_back(page);
    }
    return record;
}

QByteArray withPlantedWord(const QByteArray& rtf, const QString& word)
{
    QTextDocument doc;
    // The field is read back into a document, so the sentence goes after its existing content as a
    // new paragraph.
    Rtf::readRtf(rtf, doc);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("The word to look for is ") + word + QStringLiteral(", near the end."));
    return Rtf::writeRtf(doc);
}

qint64 generateDatabase(const QString& folder, int sizeMb, const QString& plantWord, bool progress)
{
    QDir().mkpath(folder);
    // Spread the size over 60 categories of 10 to 50 pages.
    const qint64 perCategory = qint64(qMax(1, sizeMb)) * 1024 * 1024 / 60;
    qint64 total = 0;
    for (int index = 1; index <= kCategoryCount; ++index) {
        // Pages run from 10 to 50 and fields from 4 to 12; index 1 gives 17 pages of 5 fields.
        const int pages = 10 + (index * 7) % 41;
        const int fields = 4 + index % 9;
        const bool freeform = index % 3 == 0;
        // Index 1 with 200 MB: 3495253 / 85 = 41120 bytes per field, within the 300 to 60000
        // bound.
        const int fieldBytes = int(qBound(qint64(300), perCategory / (pages * fields), qint64(60000)));
        TCategoryRecord record = largeCategory(pages, fields, fieldBytes, freeform, 7);
        QByteArray bytes = writeCategoryFile(record);
        // Only a category more than 25% over its share is rebuilt, with pages scaled by
        // perCategory / bytes and at least one page kept.
        if (bytes.size() > perCategory * 5 / 4) {
            // Small sizes: fewer pages rather than fields below a note's natural size.
            const int fewer = int(qMax<qint64>(1, qint64(pages) * perCategory / bytes.size()));
            record = largeCategory(fewer, fields, fieldBytes, freeform, 7);
            bytes = writeCategoryFile(record);
        }
        // The word is planted only in the last category, and its bytes are written again after the
        // change.
        if (index == kCategoryCount && !plantWord.isEmpty()) {
            TCategoryField& last = record.pages.back().fields.back();
            last.rtf = withPlantedWord(last.rtf, plantWord);
            bytes = writeCategoryFile(record);
        }
        writeFileDurably(folder + '/' + getCategoryFilenameFromIndex1to60(index), bytes);
        total += bytes.size();
        if (progress)
            std::fprintf(stderr, "\r%d/60 categories, %lld MB", index, (long long)(total >> 20));
    }
    // Each column file names all of its categories, in the form Category column-n.
    for (int column = 1; column <= kColumnCount; ++column) {
        TColumn record;
        for (int n = 1; n <= kCategoriesPerColumn; ++n)
            record.category(n).categoryName = QStringLiteral("Category %1-%2").arg(column).arg(n);
        writeColumnFile(record, folder + QStringLiteral("/Column%1.xml").arg(column), true);
    }
    return total;
}
