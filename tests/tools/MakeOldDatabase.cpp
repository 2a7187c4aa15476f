// Puts a database of the earlier product into a folder, as that program left
// it: "Config.zq8" and one line file per category. For trying the conversion
// by hand: start fv in the folder afterwards.
//
//   fv_make_old_database FOLDER [CATEGORIES]    (1 to 60, default 60)

#include "OldDatabaseFixture.h"
#include "OldDatabaseFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace OldDatabaseFixture;

namespace {

// Every category differs in its design code and tab order, and carries text
// in the code page's own letters, a rich-text block and a plain block.
TOldCategoryContent demonstrationCategory(int index)
{
    TOldCategoryContent content = labelledCategory(QStringLiteral("Kategorie %1 \u00e4\u00df\u20ac").arg(index));
    content.designCode = QString::number(index % 4);  // 3 is a code the old program did not know
    if (index % 3 == 1)
        content.tabOrder = QStringList{"1", "0", "2", "3", "4", "5"};
    if (index % 5 == 0)
        content.versionMark = QStringLiteral("1.2");
    content.blocks[0] = QStringList{QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}"),
                                 QStringLiteral("\\f0\\fs20 Notiz %1: Gr\\'fc\\'dfe, \\b fett\\b0  und 5 \\'80\\par").arg(index),
                                 QStringLiteral("}")};
    content.blocks[1] = QStringList{QStringLiteral("Erste Zeile %1").arg(index), QStringLiteral("\\\\server\\ablage"),
                                 QStringLiteral("\u00c4pfel f\u00fcr 3 \u20ac")};
    content.blocks[2].clear();
    return content;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    bool ok = true;
    const int count = args.size() >= 2 ? args[1].toInt(&ok) : 60;
    if (args.isEmpty() || args.size() > 2 || !ok || count < 1 || count > 60) {
        std::fprintf(stderr, "usage: fv_make_old_database FOLDER [CATEGORIES]\n");
        return 2;
    }
    const QString folder = QDir(args[0]).absolutePath() + u'/';
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    TOldConfigContent config;
    for (int index = 1; index <= count; ++index)
        config.columnNames[size_t((index - 1) / 20)][size_t((index - 1) % 20)] =
            QStringLiteral("Alt %1 \u00e4\u00df").arg(index);
    config.backupPath = folder + QStringLiteral("Backup/");
    config.plugins[0] = {QStringLiteral("Texteditor"), QString(), QStringLiteral("/usr/bin/xdg-open")};
    bool written = writeFile(folder + oldConfigFileName(), writeOldConfigFile(config));
    for (int index = 1; index <= count; ++index)
        written = writeFile(folder + oldCategoryFileName(index), writeOldCategoryFile(demonstrationCategory(index))) &&
                  written;
    if (!written) {
        std::fprintf(stderr, "could not write every file into %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%d old categories and %s written into %s\n", count, qPrintable(oldConfigFileName()),
                qPrintable(folder));
    return 0;
}
