#pragma once

#include "FileCopy.h"
#include "LoadSaveBackup.h"
#include "StorageContext.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <unistd.h>

// Backup and restore of the whole database, without widgets: the two dialogs
// of the library drive this and show its progress. Every file goes into a
// fresh temporary folder first and is compared with its source by MD5; only a
// complete, verified set replaces the old files, so a failed backup keeps the
// last good one and a failed restore leaves the database as it was.

// What the dialogs show while the files are copied.
class TCopyProgressView
{
public:
    virtual ~TCopyProgressView() = default;
    virtual void startProgress(int maximum) = 0;
    virtual void showTargetAndSource(const QString& sourceFile, const QString& targetFile) = 0;
    virtual void advanceProgressBar() = 0;
};

// A file name for a line of 40 characters: longer ones keep their first 18
// and last 19 characters around "...".
QString shortenedFileName(const QString& fileName);

// The files a backup takes from a database folder, in copy order: sixty
// category files when "02-01-Category.nbw" exists (else the twenty of the
// first column), then the settings and data files, the optional ones only
// when present. maximum is the progress bar's, 69 or 29.
struct TBackupFileSet
{
    QStringList names;
    QStringList required;  // what every backup holds, whatever the database had
    int maximum = 0;
};
TBackupFileSet backupFileSet(const QString& folder);

// The files a restore of the earlier product's database takes from a backup
// folder: its category files "NN Site.ZQ8" (sixty when "21 Site.ZQ8" is there,
// else twenty; maximum 69 or 29), the settings files that are there, and
// "Config.zq8" last when it is there. Names as the folder spells them.
TBackupFileSet oldBackupFileSet(const QString& folder);

// Loads one database file with the program's own reader (the old formats too).
TInternalLoadSaveState loadDatabaseFile(const QString& folder, const QString& name);

// The backup folder as a path of its own: "\" of a folder written on Windows
// read as "/", a relative one taken from the database folder, "/" at the end.
QString normalizedBackupFolder(const QString& folder, const QString& databaseFolder);

// Why other users than self (and root) could change a file or folder: it is
// writable by its group or by everyone, or another user owns it. "" when
// nobody else can. A restore brings back Plugins.xml, whose programs the
// program starts, so it asks before it takes files from such a place.
QString changeableByOthers(const QString& path, uid_t self = ::geteuid());

// How a dialog ends: at once when it stopped before copying, else after its
// result has been on view briefly.
enum class TWorkEnd { AtOnce, AfterResult };

// Temporary folders of the two runs; a run removes those an interrupted one left.
inline constexpr char kBackupStagePrefix[] = "FolivoBackup_";
inline constexpr char kRestoreStagePrefix[] = "FolivoRecover_";

class TBackupWork
{
public:
    TBackupWork(const QString& databaseFolder, TCopyProgressView& view, TUserTalk& talk,
                TFileCopyOperations& operations);

    TWorkEnd run();
    bool succeeded() const { return m_succeeded; }
    // The backup folder after the check, as recorded in backupLastPath.
    const QString& backupFolder() const { return m_info.backupPath; }

    // The check of the backup folder with its questions; false when no
    // backup can be made there. Public for the tests of its branches.
    bool checkBackupFolder();

private:
    bool loadSettings();
    bool removeOldDatabase();
    bool BackupFiles();
    void displayBackupError(const QString& path);
    void displayBackupChecksumError(const QString& fileName);
    bool takeDefaultFolder();
    void saveBackupInfo();

    QString m_databaseFolder;
    TCopyProgressView& m_view;
    TUserTalk& m_talk;
    TFileCopyOperations& m_operations;
    TBackupInfo m_info;
    bool m_errorShown = false;
    bool m_succeeded = false;
};

class TRestoreWork
{
public:
    TRestoreWork(const QString& databaseFolder, TCopyProgressView& view, TUserTalk& talk,
                 TFileCopyOperations& operations);

    TWorkEnd run();
    // True when the database files were replaced by the backup's.
    bool restored() const { return m_restored; }
    const QString& backupFolder() const { return m_folder; }

private:
    bool loadSettings();
    bool checkBackupFolder();
    bool refuseWhileOthersWork();
    bool acceptChangeableSource(const TBackupFileSet& set);
    bool checkBackupContents(const TBackupFileSet& set);
    // Copies the set back through the stage and says what failed.
    bool recoverSet(const TBackupFileSet& set);
    bool RecoverFiles();
    bool RecoverOLDFiles();
    bool removeReplacedDatabaseFiles(const QStringList& restored);
    void displayRecoverError(const QString& fileName);
    void displayRecoverChecksumError(const QString& fileName);

    QString m_databaseFolder;
    TCopyProgressView& m_view;
    TUserTalk& m_talk;
    TFileCopyOperations& m_operations;
    TBackupInfo m_info;
    QString m_folder;
    bool m_errorShown = false;
    bool m_restored = false;
};

// Messages of both runs that the tests and the dialogs compare with.
namespace BackupTexts {
QString backupError(const QString& path);
QString backupChecksumError(const QString& fileName);
QString recoverError(const QString& fileName);
QString recoverChecksumError(const QString& fileName);
QString backupAborted();
QString defaultFolderQuestion(const QString& defaultFolder);
QString createFolderQuestion(const QString& folder);
QString cannotCreateFolder(const QString& folder);
QString restoreQuestion(const QString& folder);
QString restoreFolderNotReady(const QString& folder);
QString restoreFromChangeablePlace(const QStringList& problems);
QString otherInstanceRunning(const QString& databaseFolder);
QString fileLockedByOther(const QString& fileName);
QString backupIncomplete(const QString& folder, const QStringList& problems);
QString oldDatabaseRestoreQuestion();
QString restoreAborted();
QString oldDatabaseFilesNotRemoved(const QString& folder, const QStringList& names);
QString oldBackupQuestion(const QString& folder);
QString oldBackupNotRemoved(const QString& folder);
QString settingsDamaged(const QString& fileName);
QString settingsLockedOnLoad(const QString& fileName);
QString settingsLockedOnSave(const QString& fileName);
QString settingsMissingOnRestore();
}  // namespace BackupTexts
