#pragma once

#include "FileOperations.h"

#include <QByteArray>
#include <QString>

// Writes the new content of a data file under a temporary name and moves it into
// place so that at every moment the old or the new content exists under the data
// file's name or under one of the two names the result reports:
//   write and flush data + "_nw_" + GUID + ".tmp",
//   clear the read-only mark, keep the old file as data + "_ds_" + GUID + ".tmp"
//   (a second name of the same file where the file system allows, else a rename),
//   temporary -> data file in one rename, delete the backup.
// While a save runs its temporary file and the old file are locked (flock), so
// the recovery of another instance leaves them alone.
struct TSafeSaveResult
{
    enum class TStep {
        Done,
        CreateTemp,      // no temporary file could be created; nothing changed
        WriteTemp,       // the new content could not be written; nothing changed
        RenameOriginal,  // data file could not be set aside; new content stays in tempFile
        RenameTemp,      // new content stays in tempFile; old content is back under the data name
        RestoreOriginal, // as RenameTemp, but the old content is left in backupFile
        DeleteBackup,    // new content is in place; the old one lingers in backupFile
        Replaced,        // another save put a newer file under the name; nothing changed
    };

    TStep failedStep = TStep::Done;
    QString tempFile;       // names a file only while it still holds the new content
    QString backupFile;     // names a file only while it still holds the old content
    double timestamp = -1;  // modification time of the new data file
    TFileVersion version;   // the new data file

    bool ok() const { return failedStep == TStep::Done; }
};

// With expected set, the data file is replaced only while it is still that
// version: the test and the rename happen under the lock of the old file, which
// every save holds until its new file is in place, so of two saves that started
// from the same version only the first goes through.
TSafeSaveResult safeSaveBytes(const QString& dataFile, const QByteArray& bytes,
                              const TFileVersion* expected = nullptr);

// The names a save uses beside its data file; "ERROR" when no GUID can be made.
QString saveTempFileName(const QString& dataFile);
QString saveBackupFileName(const QString& dataFile);

// True while another save holds the file (its temporary file or its old file).
bool isHeldBySave(const QString& fileName);

// A change that lost to another instance's save of the same file, kept in a
// new file beside it: the data file's name without ".nbw", "-kept-", a GUID
// ("copy" when none can be made), ".nbw".
QString keptFileName(const QString& dataFile, const QString& guid);
// Writes the bytes to a new kept file with the data file's access; its name,
// "" when it could not be written.
QString keepBesideDataFile(const QString& dataFile, const QByteArray& bytes);
