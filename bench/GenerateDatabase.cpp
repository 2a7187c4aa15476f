// Writes a large but valid database folder: all 60 categories, up to 50 pages
// each, formatted rich text with some pictures, the column files; about the
// requested size in total.   fv_generate_db FOLDER [--size-mb N]   (default 200)

#include "CategoryFile.h"
#include "FileOperations.h"
#include "LargeCategory.h"
#include "LoadSaveColumn.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: fv_generate_db FOLDER [--size-mb N]\n");
        return 2;
    }
    const QString folder = args[0];
    const int sizeMb = args.indexOf("--size-mb") >= 0 ? args.value(args.indexOf("--size-mb") + 1).toInt() : 200;
    QDir().mkpath(folder);
    // Spread the size over 60 categories of 10 to 50 pages.
    const qint64 perCategory = qint64(qMax(1, sizeMb)) * 1024 * 1024 / 60;
    qint64 total = 0;
    for (int index = 1; index <= kCategoryCount; ++index) {
        const int pages = 10 + (index * 7) % 41;
        const int fields = 4 + index % 9;
        const int fieldBytes = int(qBound(qint64(300), perCategory / (pages * fields), qint64(60000)));
        QByteArray bytes = writeCategoryFile(largeCategory(pages, fields, fieldBytes, index % 3 == 0, 7));
        if (bytes.size() > perCategory * 5 / 4) {
            // Small sizes: fewer pages rather than fields below a note's natural size.
            const int fewer = int(qMax<qint64>(1, qint64(pages) * perCategory / bytes.size()));
            bytes = writeCategoryFile(largeCategory(fewer, fields, fieldBytes, index % 3 == 0, 7));
        }
        writeFileDurably(folder + '/' + getCategoryFilenameFromIndex1to60(index), bytes);
        total += bytes.size();
        std::fprintf(stderr, "\r%d/60 categories, %lld MB", index, (long long)(total >> 20));
    }
    for (int column = 1; column <= kColumnCount; ++column) {
        TColumn record;
        for (int n = 1; n <= kCategoriesPerColumn; ++n)
            record.category(n).categoryName = QStringLiteral("Category %1-%2").arg(column).arg(n);
        writeColumnFile(record, folder + QStringLiteral("/Column%1.xml").arg(column), true);
    }
    std::fprintf(stderr, "\nwrote %lld bytes to %s\n", (long long)total, qPrintable(folder));
    return 0;
}
