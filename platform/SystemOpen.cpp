/*
 * Hands files, folders and addresses to the desktop's own programs through the shared process
 * launcher. xdg-open does the opening, and a D-Bus call to the file manager shows a file selected.
 * Every target goes over as a single argument, and the two functions that look things up show a
 * busy cursor while they work.
 */
#include "SystemOpen.h"

#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "ProcessLauncher.h"

#include <QFileInfo>
#include <QUrl>

void openExplorerAtFile(const QString& path, bool select)
{
    TBusyCursorScope busy;
    QString target = path;
    // A folder or a missing entry falls back to its containing folder, where nothing can be
    // selected.
    if (!QFileInfo(path).isFile()) {
        target = withTrailingSeparator(QFileInfo(path).absolutePath());
        select = false;
    }
    const QString uri = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // The file manager interface of freedesktop.org selects the file; desktops without it get the folder.
    if (select) {
        const int code = processLauncher().runAndWait(
            QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
             QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + uri,
             QStringLiteral("string:")},
            3000);
        // Exit code 0 means the call got a reply. Any other code opens the containing folder
        // instead, so "/home/u/doc.txt" becomes "/home/u/".
        if (code == 0)
            return;
        target = withTrailingSeparator(QFileInfo(target).absolutePath());
    }
    processLauncher().startDetached(QStringLiteral("xdg-open"), {target});
}

void openWithSystem(const QString& target)
{
    if (target.isEmpty())
        return;
    // Handed over as one argument, never through a shell.
    processLauncher().startDetached(QStringLiteral("xdg-open"), {target});
}

QString onlineManualAddress()
{
    // The configured web host goes between the scheme and the fixed English manual path.
    return QStringLiteral("https://") + FolivoSettings::webHost() + QStringLiteral("/files/en/manual/");
}

void openManual(const QString& folder, const QString& /*contextWord*/,
                std::function<void(const QString& manual)> notOpened)
{
    TBusyCursorScope busy;
    // Local manuals are tried in this order and the first one that exists wins; with none, the
    // online address is opened.
    static const char* const kManuals[] = {"Folivo-Deutsch.pdf", "Folivo-English.pdf", "Anleitung.pdf", "Manual.pdf"};
    QString manual = onlineManualAddress();
    for (const char* name : kManuals) {
        const QString file = withTrailingSeparator(folder) + QLatin1String(name);
        if (QFileInfo::exists(file)) {
            manual = file;
            break;
        }
    }
    // The callback captures the chosen file or address by value, so notOpened can still report it
    // after this function has returned.
    processLauncher().startAndTell(QStringLiteral("xdg-open"), {manual},
                                   [manual, notOpened = std::move(notOpened)](bool opened) {
                                       if (!opened && notOpened)
                                           notOpened(manual);
                                   });
}
