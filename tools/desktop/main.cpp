// Writes the desktop menu entry and the icon into a program folder:
//   fv_desktop_entry <program folder>
#include "shell/AppIcon.h"
#include "shell/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fv_desktop_entry <program folder>\n");
        return 2;
    }
    // The offscreen platform is forced unconditionally, so the icon is painted without a display;
    // a QGuiApplication must exist before anything is drawn.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The folder and any missing parents are created first; both write failures below also end
    // with code 1, while a wrong argument count gives 2.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    if (!drawFolivoIcon(256).save(folder + QStringLiteral("/folivo.png"), "PNG")) {
        std::fprintf(stderr, "cannot write %s/folivo.png\n", qPrintable(folder));
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces folivo.desktop only on commit, so a failed
    // write leaves an earlier entry untouched.
    QSaveFile entry(folder + QStringLiteral("/folivo.desktop"));
    if (!entry.open(QIODevice::WriteOnly) ||
        entry.write(DesktopEntry::desktopEntryText(folder).toUtf8()) < 0 || !entry.commit()) {
        std::fprintf(stderr, "cannot write %s/folivo.desktop\n", qPrintable(folder));
        return 1;
    }
    // Owner-execute is added to the entry's current permissions; the result is not checked, so the
    // run still exits 0 if this fails.
    QFile::setPermissions(entry.fileName(), QFile::permissions(entry.fileName()) | QFileDevice::ExeOwner);
    return 0;
}
