// Writes a large but valid database folder: all 60 categories, up to 50 pages
// each, formatted rich text with some pictures, the column files; about the
// requested size in total.
//   fv_generate_db FOLDER [--size-mb N] [--plant WORD]   (default 200 MB)
// --plant puts WORD into the last field of the last page of 03-20.

#include "LargeCategory.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: fv_generate_db FOLDER [--size-mb N] [--plant WORD]\n");
        return 2;
    }
    const QString folder = args[0];
    const int sizeMb = args.indexOf("--size-mb") >= 0 ? args.value(args.indexOf("--size-mb") + 1).toInt() : 200;
    const QString plant = args.indexOf("--plant") >= 0 ? args.value(args.indexOf("--plant") + 1) : QString();
    const qint64 total = generateDatabase(folder, sizeMb, plant, true);
    std::fprintf(stderr, "\nwrote %lld bytes to %s\n", (long long)total, qPrintable(folder));
    return 0;
}
