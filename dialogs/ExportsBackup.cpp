/*
 * Runs the backup form for the caller: it copies the texts, needs a QApplication, holds the form
 * in the library-wide slot while it lives, places it for the caller's window and runs it modally,
 * ignoring its result.
 */
#include "BackupSRC.h"
#include "DialogFrame.h"
#include "Exports.h"

#include <QApplication>

namespace {

TBackupForm* g_backupForm = nullptr;

}  // namespace

void Backup(const char16_t* databaseFolder, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window)
{
    runDialogExport(QStringLiteral("Backup"), [&] {
        const QString folder = copyDialogText(databaseFolder);
        const QString font = copyDialogText(fontName);
        // Widgets need the caller's application object; without one nothing is copied.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        TCallerWindow caller{WId(window)};
        // g_backupForm points at the form only until this scope ends.
        TOpenDialog<TBackupForm> form(g_backupForm, folder);
        prepareDialogForm(*form, caller, font, stayOnTop != 0);
        runDialogModal(*form);
    });
}
