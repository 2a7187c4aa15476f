/*
 * Runs the database restore in a copy progress window and reports whether the files were replaced.
 * Recover opens the form modally. runWork runs the restore work and shows the success label only
 * when the restore happened. The result flag is read from the form after the modal run ends.
 */
#include "RestoreSRC.h"

#include "DialogFrame.h"
#include "FileCopy.h"
#include "StorageContext.h"

namespace {

TRestoreForm* g_restoreForm = nullptr;

}  // namespace

TRestoreForm::TRestoreForm(const QString& databaseFolder, QWidget* parent)
    : TCopyProgressForm(QStringLiteral("Recover"), QStringLiteral("     Recovery successfull!"), parent),
      m_databaseFolder(databaseFolder)
{
    setObjectName(QStringLiteral("TRestoreForm"));
}

TWorkEnd TRestoreForm::runWork()
{
    TRestoreWork work(m_databaseFolder, *this, storageContext().talk(), fileCopyOperations());
    const TWorkEnd end = work.run();
    m_restored = work.restored();
    if (m_restored)
        showSuccessLabel();
    return end;
}

bool Recover(const QString& databaseFolder, const QString& fontName, bool stayOnTop, WId window)
{
    bool restored = false;
    runDialogExport(QStringLiteral("Recover"), [&] {
        TCallerWindow caller{window};
        TOpenDialog<TRestoreForm> form(g_restoreForm, databaseFolder);
        prepareDialogForm(*form, caller, fontName, stayOnTop);
        runDialogModal(*form);
        // Read while the form still exists, before it goes out of scope at the end of the lambda.
        restored = form->restored();
    });
    return restored;
}
