/*
 * Runs a backup in the copy-progress window: a TBackupWork reports each file to this form, and a
 * successful run sets the flag and shows the green label.
 */
#include "BackupSRC.h"

#include "FileCopy.h"
#include "StorageContext.h"

TBackupForm::TBackupForm(const QString& databaseFolder, QWidget* parent)
    : TCopyProgressForm(QStringLiteral("Backup"), QStringLiteral("     Backup successfull!"), parent),
      m_databaseFolder(databaseFolder)
{
    setObjectName(QStringLiteral("TBackupForm"));
}

TWorkEnd TBackupForm::runWork()
{
    TBackupWork work(m_databaseFolder, *this, storageContext().talk(), fileCopyOperations());
    const TWorkEnd end = work.run();
    m_succeeded = work.succeeded();
    if (m_succeeded)
        showSuccessLabel();
    return end;
}
