#pragma once

#include <QString>

// Moves a completely written temporary file into the place of a data file so
// that at every moment the old or the new content exists under the data file's
// name or under one of the two names the result reports:
//   clear the read-only mark, data file -> backup, temporary -> data file,
//   (on failure backup -> data file), delete the backup.
struct TSafeSaveResult
{
    enum class TStep {
        Done,
        RenameOriginal,  // data file could not be set aside; new content stays in tempFile
        RenameTemp,      // new content stays in tempFile; old content is back under the data name
        RestoreOriginal, // as RenameTemp, but the old content is left in backupFile
        DeleteBackup,    // new content is in place; the old one lingers in backupFile
    };

    TStep failedStep = TStep::Done;
    QString tempFile;
    QString backupFile;  // empty when the data file did not exist yet
    double timestamp = -1;  // modification time of the new data file

    bool ok() const { return failedStep == TStep::Done; }
};

// The temporary file must already hold the complete new content (flushed to disk).
TSafeSaveResult safeSaveFile(const QString& dataFile, const QString& tempFile);
