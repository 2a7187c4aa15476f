#include "SafeSave.h"

#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"

#include <QFile>
#include <QFileInfo>

TSafeSaveResult safeSaveFile(const QString& dataFile, const QString& tempFile)
{
    using TStep = TSafeSaveResult::TStep;
    TSafeSaveResult result;
    result.tempFile = tempFile;
    TStorageContext& context = storageContext();
    const QString folder = QFileInfo(dataFile).absolutePath();

    setFileReadOnly(dataFile, false);
    if (QFileInfo::exists(dataFile)) {
        const QString guid = createGuidString();
        result.backupFile = dataFile + QStringLiteral("_ds_") + guid + QStringLiteral(".tmp");
        if (guid.isEmpty() || !context.renameFile(dataFile, result.backupFile)) {
            result.backupFile.clear();
            result.failedStep = TStep::RenameOriginal;
            return result;
        }
    }
    if (!context.renameFile(tempFile, dataFile)) {
        result.failedStep = TStep::RenameTemp;
        if (!result.backupFile.isEmpty()) {
            if (context.renameFile(result.backupFile, dataFile))
                result.backupFile.clear();
            else
                result.failedStep = TStep::RestoreOriginal;
        }
        syncFolder(folder);
        return result;
    }
    result.tempFile.clear();
    syncFolder(folder);
    if (!result.backupFile.isEmpty()) {
        if (!QFile::remove(result.backupFile)) {
            result.failedStep = TStep::DeleteBackup;
        } else {
            result.backupFile.clear();
        }
    }
    result.timestamp = getFileTimestamp(dataFile);
    return result;
}
