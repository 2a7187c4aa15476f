/*
 * Copies a database's files to a backup folder and back. TBackupWork::run() loads Backup.xml,
 * settles the backup folder with the user, clears an old-format database found there, then copies.
 * TRestoreWork::run() checks the folder and asks the user. It then checks who else can change the
 * source, refuses while another instance works, and verifies that every backup file loads before
 * copying. Both runs copy through copyThroughStage: files land in a fresh folder inside the
 * target, are checksummed against their sources, and only a complete set replaces the target's
 * files. Each run shows at most one copy error.
 */
#include "BackupRestore.h"

#include "CategoryFile.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveColumn.h"
#include "LoadSavePlugins.h"
#include "LoadSaveReminder.h"
#include "LoadSaveUser.h"
#include "OldDatabaseMigration.h"
#include "RunningInstances.h"
#include "StagedReplacement.h"
#include "XMLHelperLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace BackupTexts {

QString backupError(const QString& path)
{
    return QStringLiteral("Backup was NOT created! Perhaps the target directory is not existing or full!\r\n") + path;
}

QString backupChecksumError(const QString& fileName)
{
    return QStringLiteral("Backup was NOT created!\r\nThe checksum of the copied file\r\nis different. Probably this "
                          "file\r\ncould not be copied fully:\r\n") +
           fileName;
}

QString recoverError(const QString& fileName)
{
    return QStringLiteral("Folivo data files could NOT be recovered! Please check if the recover path is correct and "
                          "available:\r\n") +
           fileName;
}

QString recoverChecksumError(const QString& fileName)
{
    return QStringLiteral("Recovery was NOT successfully!\r\nThe checksum of the copied file\r\nis different. "
                          "Probably this file\r\ncould not be copied fully:\r\n") +
           fileName;
}

QString backupAborted()
{
    return QStringLiteral("Backup aborted by user!");
}

QString defaultFolderQuestion(const QString& defaultFolder)
{
    return QStringLiteral("Do you want to change the Backup Path setting to the Default Backup Path?\r\nThe Default "
                          "Path is ") +
           defaultFolder;
}

QString createFolderQuestion(const QString& folder)
{
    return QStringLiteral("Backup Path ") + folder + QStringLiteral(" not found!\r\nDo you want to create the folder?");
}

QString cannotCreateFolder(const QString& folder)
{
    return QStringLiteral("Cannot create Backup Path: ") + folder +
           QStringLiteral("\r\nCheck if the path is writeable, the network is accessible (for network drives)\r\nor "
                          "the medium is inserted and ready (e.g. for USB drives)!");
}

QString restoreQuestion(const QString& folder)
{
    return QStringLiteral("Do You really want to recover your data from ") + folder +
           QStringLiteral("? You will delete all newer data in your Categories!");
}

QString restoreFolderNotReady(const QString& folder)
{
    return QStringLiteral("Backup Path not found or not ready:\r\n") + folder +
           QStringLiteral("\r\nCheck if the path is readable, the network is accessible (for network drives) or the "
                          "medium is inserted and ready (e.g. for USB drives)!");
}

QString restoreFromChangeablePlace(const QStringList& problems)
{
    return QStringLiteral("Other users can change the files that would be recovered:\r\n") +
           problems.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nRecovered settings name the programs Folivo starts, also at an alarm, so whoever "
                          "changed these files could make Folivo start a program of theirs.\r\nDo you want to "
                          "recover from there anyway?");
}

QString otherInstanceRunning(const QString& databaseFolder)
{
    return QStringLiteral("Another Folivo window is working on the database in ") + databaseFolder +
           QStringLiteral("\r\nIt would save its data over the recovered files. Please close the other Folivo window "
                          "first and recover again.\r\nNothing has been changed.");
}

QString fileLockedByOther(const QString& fileName)
{
    return QStringLiteral("The file ") + fileName +
           QStringLiteral(" is locked by another Folivo window that is changing it.\r\nPlease close the other Folivo "
                          "window first and recover again.\r\nNothing has been changed.");
}

QString backupIncomplete(const QString& folder, const QStringList& problems)
{
    return QStringLiteral("The backup in ") + folder +
           QStringLiteral(" is incomplete or damaged and was not recovered:\r\n") + problems.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nNothing has been changed.");
}

QString oldDatabaseRestoreQuestion()
{
    return QStringLiteral("There is an old Database (Folivo 1.6 or older)\r\npresent in the Backup Path.\r\nShall this "
                          "backup overwrite the Folivo database now?");
}

QString restoreAborted()
{
    return QStringLiteral("Recovery aborted by user!");
}

QString oldDatabaseFilesNotRemoved(const QString& folder, const QStringList& names)
{
    return QStringLiteral("The old database was recovered into ") + folder +
           QStringLiteral(", but these files of the newer database could not be removed:\r\n") +
           names.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nTheir categories keep what they hold when Folivo converts the old database at its "
                          "next start.");
}

QString oldBackupQuestion(const QString& folder)
{
    return QStringLiteral("There is an old Database (Folivo 1.6 or older)\r\npresent in the Backup Path: ") + folder +
           QStringLiteral("\r\nShall this backup overwrite the old backup files now?");
}

QString oldBackupNotRemoved(const QString& folder)
{
    return QStringLiteral("Could not remove all old Database files in ") + folder +
           QStringLiteral("\r\nBackup could not be created!");
}

QString settingsDamaged(const QString& fileName)
{
    return QStringLiteral("Error: File is damaged or end of file not found: ") + fileName;
}

QString settingsLockedOnLoad(const QString& fileName)
{
    return QStringLiteral("Load Error! File ") + fileName +
           QStringLiteral(" is in use and locked. Close the program that uses the file and try again. Folivo exists "
                          "now.");
}

QString settingsLockedOnSave(const QString& fileName)
{
    return QStringLiteral("Save Error! File ") + fileName +
           QStringLiteral(" is in use and locked.\r\nSaving to this file is not possible. Find out which progam locks "
                          "the file and turn it off.");
}

QString settingsMissingOnRestore()
{
    return QStringLiteral("Error: File Backup.xml not found! Please report this error to ") +
           FolivoSettings::supportEmail();
}

}  // namespace BackupTexts

namespace {

// The first old-format category file; if it exists in the backup folder, an old database is there.
const QString kOldDatabaseMark = QStringLiteral("01 Site.ZQ8");

// Uses lstat, so a dangling symbolic link still counts as existing.
bool entryExists(const QString& name)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0;
}

// Windows wrote "\" where this edition writes "/".
QString withForwardSlashes(const QString& folder)
{
    QString slashed = folder;
    slashed.replace(u'\\', u'/');
    return slashed;
}

// Folder names that stand for "no backup folder": too short, or what a failed
// lookup of the folder once recorded.
bool isPlaceholderFolder(const QString& raw)
{
    // For example, "Backup\" becomes "Backup/" and is a placeholder, while "/mnt/Backup" is not.
    const QString slashed = withTrailingSeparator(withForwardSlashes(raw.trimmed()));
    return slashed.size() < 3 || slashed == QLatin1String("#File not found/") || slashed == QLatin1String("Backup/");
}

void loadSettingsFile(const QString& databaseFolder, TBackupInfo& info)
{
    // loadBackupFile fills the record over the defaults and leaves its load state in
    // backupInternalLoadSaveState.
    setBackupDefaults(databaseFolder, info);
    loadBackupFile(databaseFolder + QStringLiteral("Backup.xml"), info);
}

// A run that was interrupted leaves its temporary folder. One that was
// interrupted while it replaced the files also holds the old files set aside,
// or a journal the next start finishes or undoes the replacement by: that one
// stays, so nothing the user had is deleted unseen.
void removeLeftoverStages(const QString& folder, const QString& prefix)
{
    const QFileInfoList entries = QDir(folder).entryInfoList({prefix + QStringLiteral("*.tmp")},
                                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links are skipped, so removeRecursively never reaches outside the target folder.
        if (entry.isSymLink())
            continue;
        const QString stage = entry.absoluteFilePath() + u'/';
        const QDir aside(stage + QLatin1String(kStageAsideFolder));
        if ((aside.exists() && !aside.isEmpty()) || entryExists(stage + QLatin1String(kStageJournalName)))
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

QString createStage(const QString& folder, const QString& prefix)
{
    const QString guid = createGuidString();
    // No GUID means no stage; the caller treats the empty path as a stage failure.
    if (guid.isEmpty())
        return QString();
    const QString stage = folder + prefix + guid + QStringLiteral(".tmp/");
    // mkdir fails on an existing name, so two runs never share a stage.
    return QDir().mkdir(stage) ? stage : QString();
}

bool sameChecksum(const QString& first, const QString& second)
{
    const QString checksum = getFileChecksum(first);
    // An empty checksum, from an unreadable file, never matches, not even another empty one.
    return !checksum.isEmpty() && checksum == getFileChecksum(second);
}

struct TStageRun
{
    QLatin1String prefix;  // of the stage folder, which is made in the target folder
    // Tells replaceFromStage whether to keep a journal: backups pass None and restores pass
    // Written.
    TStageJournal journal;
    // Refuse a target that is the source file itself, seen through a link.
    bool refuseSameFile;
};

// How a staged copy ended; failedName is the file it stopped at, "" when it
// could not make its stage.
struct TStagedCopy
{
    // Stage means no stage folder could be made. SameFile means source and target are one file.
    // Copy and Checksum mean that file's copy or its comparison failed. Replace means moving the
    // stage into place stopped at failedName.
    enum class TFailure { None, Stage, SameFile, Copy, Checksum, Replace };
    TFailure failure = TFailure::None;
    QString failedName;
};

// The one copy both runs make: every file of the set into a fresh stage in
// the target folder, each compared with its source, and only a whole,
// verified set replaces the target's files. A failure before the replacement
// leaves the target as it was; a replacement that could not put the old files
// back keeps the stage with them.
TStagedCopy copyThroughStage(const QString& sourceFolder, const QString& targetFolder, const TBackupFileSet& set,
                             const TStageRun& run, TCopyProgressView& view, TFileCopyOperations& operations)
{
    using TFailure = TStagedCopy::TFailure;
    // The bar runs to set.maximum, which is the category count plus nine, not to the number of
    // names.
    view.startProgress(set.maximum);
    // Leftovers are cleared first, so repeated failures do not pile up stage folders.
    removeLeftoverStages(targetFolder, run.prefix);
    const QString stage = createStage(targetFolder, run.prefix);
    if (stage.isEmpty())
        return {TFailure::Stage, QString()};
    TStagedCopy result;
    for (const QString& name : set.names) {
        const QString source = sourceFolder + name;
        const QString target = targetFolder + name;
        view.showTargetAndSource(source, target);
        // On Linux an ordinary overwrite of a file by itself empties it.
        if (run.refuseSameFile && isSameFile(source, target)) {
            result = {TFailure::SameFile, name};
            break;
        }
        // Copies go into the stage and never over the target, so a failure here leaves the target
        // untouched.
        if (copyFileDurably(source, stage + name, operations) != 0) {
            result = {TFailure::Copy, name};
            break;
        }
        if (!sameChecksum(source, stage + name)) {
            result = {TFailure::Checksum, name};
            break;
        }
        view.advanceProgressBar();
    }
    // A break leaves result set, so replacement happens only after every file has been copied and
    // verified.
    if (result.failure == TFailure::None) {
        const TStageReplacement replaced = replaceFromStage(stage, targetFolder, set.names, operations, run.journal);
        if (!replaced.failedName.isEmpty())
            result = {TFailure::Replace, replaced.failedName};
        // A kept stage holds old files or a journal that the next start needs, so it must skip
        // discardStage.
        if (replaced.stageKept)
            return result;
    }
    discardStage(stage);
    return result;
}

}  // namespace

QString shortenedFileName(const QString& fileName)
{
    // A 50-character name becomes its first 18 characters, "...", and its last 19: 40 characters
    // in all.
    if (fileName.size() <= 40)
        return fileName;
    return fileName.left(18) + QStringLiteral("...") + fileName.right(19);
}

namespace {

// The settings and data files of a database, in copy order, and whether every backup holds them.
const QList<QPair<QString, bool>>& settingsFiles()
{
    // Backup.xml comes first. The entries marked true (the three column files, ReminderData.xml
    // and User.xml) are required in every backup.
    static const QList<QPair<QString, bool>> files{
        {QStringLiteral("Backup.xml"), false},   {QStringLiteral("Calendar.xml"), false},
        {QStringLiteral("Column1.xml"), true},   {QStringLiteral("Column2.xml"), true},
        {QStringLiteral("Column3.xml"), true},   {QStringLiteral("Plugins.xml"), false},
        {QStringLiteral("ReminderConfig.xml"), false}, {QStringLiteral("ReminderData.xml"), true},
        {QStringLiteral("User.xml"), true}};
    return files;
}

// An old database is one without the first category file of this program.
bool holdsOldDatabaseOnly(const QString& folder)
{
    // categories[1] is the found name of old category 1. Old category 1 present and new category 1
    // absent means the folder holds only the old database.
    return !findOldDatabaseFiles(folder).categories[1].isEmpty() &&
           !entryExists(folder + getCategoryFilenameFromIndex1to60(1));
}

}  // namespace

TBackupFileSet oldBackupFileSet(const QString& folderArgument)
{
    const QString folder = withTrailingSeparator(folderArgument);
    const TOldDatabaseFiles old = findOldDatabaseFiles(folder);
    TBackupFileSet set;
    // The old file for category kCategoriesPerColumn + 1 decides between the first
    // kCategoriesPerColumn categories and all kCategoryCount.
    const int categories = old.categories[size_t(kCategoriesPerColumn + 1)].isEmpty() ? kCategoriesPerColumn
                                                                                       : kCategoryCount;
    set.maximum = categories + 9;
    for (int index = 1; index <= categories; ++index) {
        const QString& found = old.categories[size_t(index)];
        // A missing category is still listed under its standard old name, so the restore check
        // reports it as missing instead of skipping it.
        set.required << (found.isEmpty() ? oldCategoryFileName(index) : found);
    }
    // Settings files and the old config are added only when present in the folder.
    set.names = set.required;
    for (const auto& file : settingsFiles()) {
        if (QFileInfo::exists(folder + file.first))
            set.names << file.first;
    }
    if (!old.config.isEmpty())
        set.names << old.config;
    return set;
}

TBackupFileSet backupFileSet(const QString& folderArgument)
{
    const QString folder = withTrailingSeparator(folderArgument);
    TBackupFileSet set;
    // The same choice as for old backups: whether category kCategoriesPerColumn + 1 exists decides
    // how many category files belong to the set.
    const bool allColumns = QFileInfo::exists(folder + getCategoryFilenameFromIndex1to60(kCategoriesPerColumn + 1));
    const int categories = allColumns ? kCategoryCount : kCategoriesPerColumn;
    set.maximum = categories + 9;
    for (int index = 1; index <= categories; ++index)
        set.required << getCategoryFilenameFromIndex1to60(index);
    set.names = set.required;
    for (const auto& [name, required] : settingsFiles()) {
        if (required)
            set.required << name;
        // Required files are listed even when absent, so the copy or the restore check fails on
        // them instead of passing.
        if (required || QFileInfo::exists(folder + name))
            set.names << name;
    }
    return set;
}

TInternalLoadSaveState loadDatabaseFile(const QString& folderArgument, const QString& name)
{
    const QString folder = withTrailingSeparator(folderArgument);
    const QString file = folder + name;
    // Each file is loaded by its own reader only to learn its load state. An unknown name gives
    // RESULT_ERRORINDEX, which the restore check reports as damaged.
    if (oldCategoryIndexOfName(name) > 0 || isOldConfigName(name))
        return loadOldDatabaseFile(file);
    if (name.endsWith(QLatin1String("-Category.nbw"))) {
        TCategoryRecord record;
        return loadCategoryFile(file, record, 0);
    }
    if (name.startsWith(QLatin1String("Column")))
        return readColumnFile(file).columnInternalLoadSaveState;
    if (name == QLatin1String("User.xml")) {
        TUser user;
        loadUserFile(file, folder, user);
        return user.userInternalLoadSaveState;
    }
    if (name == QLatin1String("Plugins.xml")) {
        TPluginList plugins;
        loadPluginFile(file, plugins);
        return plugins.pluginsInternalLoadSaveState;
    }
    if (name == QLatin1String("Backup.xml")) {
        TBackupInfo info;
        // loadSettingsFile takes the folder and adds "Backup.xml" to it itself.
        loadSettingsFile(folder, info);
        return info.backupInternalLoadSaveState;
    }
    if (name == QLatin1String("ReminderData.xml")) {
        ReminderRecords appointments;
        return readReminderDataFile(file, 0, appointments);
    }
    QStringList lines;
    if (name == QLatin1String("Calendar.xml"))
        return loadXmlFile(file, QStringLiteral("FolivoCalendar"), 0, lines);
    if (name == QLatin1String("ReminderConfig.xml"))
        return loadXmlFile(file, QStringLiteral("FolivoReminderConfiguration"), 0, lines);
    return RESULT_ERRORINDEX;
}

QString changeableByOthers(const QString& path, uid_t self)
{
    struct stat info {};
    // A path that cannot be stat'ed gives "", which callers read as no problem.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    QStringList reasons;
    // A sticky folder still lets others add the files it lacks.
    if (info.st_mode & S_IWOTH)
        reasons << QStringLiteral("writable by everyone");
    else if (info.st_mode & S_IWGRP)
        reasons << QStringLiteral("writable by its group");
    // The owner is a problem unless it is this user or root (uid 0). Checking for uid 1000 a
    // folder of mode 0775 owned by uid 1001 gives "writable by its group, owned by the user <name
    // or 1001>".
    if (info.st_uid != self && info.st_uid != 0) {
        const QString owner = QFileInfo(path).owner();
        reasons << QStringLiteral("owned by the user ") +
                       (owner.isEmpty() ? QString::number(info.st_uid) : owner);
    }
    return reasons.join(QStringLiteral(", "));
}

// " Backup " with "/home/u/db/" gives "/home/u/db/Backup/"; an absolute path only gains its
// trailing separator.
QString normalizedBackupFolder(const QString& folder, const QString& databaseFolder)
{
    const QString trimmed = folder.trimmed();
    const QString absolute = QDir::isAbsolutePath(trimmed) ? trimmed : withTrailingSeparator(databaseFolder) + trimmed;
    return withTrailingSeparator(absolute);
}

// ---------------------------------------------------------------------------

TBackupWork::TBackupWork(const QString& databaseFolder, TCopyProgressView& view, TUserTalk& talk,
                         TFileCopyOperations& operations)
    : m_databaseFolder(withTrailingSeparator(databaseFolder)), m_view(view), m_talk(talk), m_operations(operations)
{
}

bool TBackupWork::loadSettings()
{
    const QString file = m_databaseFolder + QStringLiteral("Backup.xml");
    loadSettingsFile(m_databaseFolder, m_info);
    // Only a clean load or a missing file lets the backup go on; a locked file and every other
    // state stop it with a message.
    switch (m_info.backupInternalLoadSaveState) {
    case RESULT_LOADSAVEOKAY:
        return true;
    case RESULT_ERRORNOTEXISTS:
        // The backup the user asked for is made all the same, into the default folder.
        setBackupDefaults(m_databaseFolder, m_info);
        saveBackupFile(m_info, file, false);
        return true;
    case RESULT_ERRORLOCKED:
        m_talk.showError(BackupTexts::settingsLockedOnLoad(file));
        return false;
    default:
        m_talk.showError(BackupTexts::settingsDamaged(file));
        return false;
    }
}

bool TBackupWork::takeDefaultFolder()
{
    const QString folder = m_databaseFolder + QStringLiteral("Backup/");
    // An existing folder is reused; mkdir makes only the last level.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        m_talk.showError(BackupTexts::cannotCreateFolder(folder));
        return false;
    }
    m_info.backupPath = folder;
    return true;
}

bool TBackupWork::checkBackupFolder()
{
    const QString defaultFolder = m_databaseFolder + QStringLiteral("Backup/");
    const QString raw = m_info.backupPath;
    const QString folder = normalizedBackupFolder(raw, m_databaseFolder);
    // Shared by the placeholder case and a declined folder creation; No ends the run with an
    // "aborted" note.
    auto offerDefault = [&]() {
        if (m_talk.askYesNo(BackupTexts::defaultFolderQuestion(defaultFolder)))
            return takeDefaultFolder();
        m_talk.showInformation(BackupTexts::backupAborted());
        return false;
    };
    // A backup folder that is the database folder itself would copy the files onto themselves, so
    // only the default is offered.
    if (isPlaceholderFolder(raw) || isSameFolder(folder, m_databaseFolder)) {
        if (!offerDefault())
            return false;
    } else if (!QFileInfo(folder).isDir()) {
        if (m_talk.askYesNo(BackupTexts::createFolderQuestion(folder))) {
            if (!QDir().mkdir(folder)) {
                m_talk.showError(BackupTexts::cannotCreateFolder(folder));
                return false;
            }
            m_info.backupPath = folder;
        } else if (!offerDefault()) {
            return false;
        }
    } else {
        m_info.backupPath = folder;
    }
    // The run goes on only if the chosen path is a folder at this point.
    return QFileInfo(m_info.backupPath).isDir();
}

bool TBackupWork::removeOldDatabase()
{
    const QString folder = m_info.backupPath;
    if (!m_talk.askYesNo(BackupTexts::oldBackupQuestion(folder))) {
        m_talk.showInformation(BackupTexts::backupAborted());
        return false;
    }
    // Old-format names: Config.ZQ8 plus two-digit numbered sites, so 5 gives "05 Site.ZQ8".
    QStringList names{QStringLiteral("Config.ZQ8")};
    for (int number = 1; number <= kCategoryCount; ++number)
        names << QStringLiteral("%1 Site.ZQ8").arg(number, 2, 10, QLatin1Char('0'));
    bool removed = true;
    for (const QString& name : names) {
        // Every name is tried even after a failure; any failure stops the backup.
        if (entryExists(folder + name) && !QFile::remove(folder + name))
            removed = false;
    }
    if (!removed)
        m_talk.showError(BackupTexts::oldBackupNotRemoved(folder));
    return removed;
}

void TBackupWork::displayBackupError(const QString& path)
{
    // Both display methods share m_errorShown, so a run shows one copy error at most.
    if (m_errorShown)
        return;
    m_errorShown = true;
    m_talk.showError(BackupTexts::backupError(path));
}

void TBackupWork::displayBackupChecksumError(const QString& fileName)
{
    if (m_errorShown)
        return;
    m_errorShown = true;
    m_talk.showError(BackupTexts::backupChecksumError(fileName));
}

bool TBackupWork::BackupFiles()
{
    const QString target = m_info.backupPath;
    // refuseSameFile is on because the backup folder could reach the database files through a
    // link. No journal is written, since only the backup folder is replaced.
    const TStagedCopy copy = copyThroughStage(m_databaseFolder, target, backupFileSet(m_databaseFolder),
                                              {QLatin1String(kBackupStagePrefix), TStageJournal::None, true},
                                              m_view, m_operations);
    if (copy.failure == TStagedCopy::TFailure::Checksum)
        displayBackupChecksumError(target + copy.failedName);
    else if (copy.failure != TStagedCopy::TFailure::None)
        displayBackupError(target);
    return copy.failure == TStagedCopy::TFailure::None;
}

void TBackupWork::saveBackupInfo()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Records the folder and the local time of this successful backup.
    m_info.backupLastPath = m_info.backupPath;
    m_info.backupLastYear = now.date().year();
    m_info.backupLastMonth = uint8_t(now.date().month());
    m_info.backupLastDay = uint8_t(now.date().day());
    m_info.backupLastHour = uint8_t(now.time().hour());
    m_info.backupLastMinute = uint8_t(now.time().minute());
    const QString file = m_databaseFolder + QStringLiteral("Backup.xml");
    if (!saveBackupFile(m_info, file, false))
        m_talk.showError(BackupTexts::settingsLockedOnSave(file));
}

TWorkEnd TBackupWork::run()
{
    // Settings or folder problems end with AtOnce; every later path ends with AfterResult.
    if (!loadSettings() || !checkBackupFolder())
        return TWorkEnd::AtOnce;
    if (entryExists(m_info.backupPath + kOldDatabaseMark) && !removeOldDatabase())
        return TWorkEnd::AfterResult;
    // Backup.xml is rewritten only after a successful copy, so the last-backup time never names a
    // failed one.
    if (BackupFiles()) {
        m_succeeded = true;
        saveBackupInfo();
    }
    return TWorkEnd::AfterResult;
}

// ---------------------------------------------------------------------------

TRestoreWork::TRestoreWork(const QString& databaseFolder, TCopyProgressView& view, TUserTalk& talk,
                           TFileCopyOperations& operations)
    : m_databaseFolder(withTrailingSeparator(databaseFolder)), m_view(view), m_talk(talk), m_operations(operations)
{
}

bool TRestoreWork::loadSettings()
{
    const QString file = m_databaseFolder + QStringLiteral("Backup.xml");
    loadSettingsFile(m_databaseFolder, m_info);
    switch (m_info.backupInternalLoadSaveState) {
    case RESULT_LOADSAVEOKAY:
        return true;
    case RESULT_ERRORNOTEXISTS:
        // Unlike a backup, a restore needs Backup.xml, because its backupPath is where the files
        // come from.
        m_talk.showError(BackupTexts::settingsMissingOnRestore());
        return false;
    case RESULT_ERRORLOCKED:
        m_talk.showError(BackupTexts::settingsLockedOnLoad(file));
        return false;
    default:
        m_talk.showError(BackupTexts::settingsDamaged(file));
        return false;
    }
}

bool TRestoreWork::checkBackupFolder()
{
    m_folder = normalizedBackupFolder(m_info.backupPath, m_databaseFolder);
    // The placeholder test uses the raw value, since normalizing would turn "#File not found" into
    // a real-looking path under the database folder.
    if (isPlaceholderFolder(m_info.backupPath) || !QFileInfo(m_folder).isDir() ||
        isSameFolder(m_folder, m_databaseFolder)) {
        m_talk.showError(BackupTexts::restoreFolderNotReady(m_folder));
        return false;
    }
    return true;
}

bool TRestoreWork::refuseWhileOthersWork()
{
    // Another program on this database would save its category, columns and
    // settings over the recovered files later, and the copy would clear its locks.
    if (anotherInstanceWorksOn(m_databaseFolder)) {
        m_talk.showError(BackupTexts::otherInstanceRunning(m_databaseFolder));
        return true;
    }
    // Only the first locked file found is named.
    const QString locked = firstLockedDataFile(m_databaseFolder);
    if (!locked.isEmpty()) {
        m_talk.showError(BackupTexts::fileLockedByOther(locked));
        return true;
    }
    return false;
}

bool TRestoreWork::acceptChangeableSource(const TBackupFileSet& set)
{
    QStringList problems;
    const auto note = [&](const QString& path) {
        const QString reason = changeableByOthers(path);
        if (!reason.isEmpty())
            problems << path + QStringLiteral(" (") + reason + u')';
    };
    // The folder itself is checked too, since anyone who can write to it can replace the files in
    // it.
    note(m_folder);
    for (const QString& name : set.names) {
        // Missing names are skipped here; checkBackupContents reports them.
        if (entryExists(m_folder + name))
            note(m_folder + name);
    }
    // A clean source passes without a question; any problem needs an explicit Yes.
    return problems.isEmpty() || m_talk.askYesNo(BackupTexts::restoreFromChangeablePlace(problems));
}

bool TRestoreWork::checkBackupContents(const TBackupFileSet& set)
{
    QStringList problems;
    for (const QString& name : set.names) {
        if (!QFileInfo(m_folder + name).isFile()) {
            problems << QStringLiteral("missing: ") + name;
            continue;
        }
        // A truncated User.xml, for example, gives "damaged: User.xml (<state name>)". Every file
        // is checked before any copy, so a partly bad backup recovers nothing.
        const TInternalLoadSaveState state = loadDatabaseFile(m_folder, name);
        if (state != RESULT_LOADSAVEOKAY)
            problems << QStringLiteral("damaged: ") + name + QStringLiteral(" (") + loadStateName(state) + u')';
    }
    if (problems.isEmpty())
        return true;
    m_talk.showError(BackupTexts::backupIncomplete(m_folder, problems));
    return false;
}

void TRestoreWork::displayRecoverError(const QString& fileName)
{
    if (m_errorShown)
        return;
    m_errorShown = true;
    m_talk.showError(BackupTexts::recoverError(fileName));
}

void TRestoreWork::displayRecoverChecksumError(const QString& fileName)
{
    if (m_errorShown)
        return;
    m_errorShown = true;
    m_talk.showError(BackupTexts::recoverChecksumError(fileName));
}

bool TRestoreWork::recoverSet(const TBackupFileSet& set)
{
    if (!checkBackupContents(set))
        return false;
    // The old files that could not go back stay with the journal; the next start puts them back.
    const TStagedCopy copy = copyThroughStage(m_folder, m_databaseFolder, set,
                                              {QLatin1String(kRestoreStagePrefix), TStageJournal::Written, false},
                                              m_view, m_operations);
    if (copy.failure == TStagedCopy::TFailure::Checksum)
        displayRecoverChecksumError(m_databaseFolder + copy.failedName);
    else if (copy.failure != TStagedCopy::TFailure::None)
        displayRecoverError(m_databaseFolder + copy.failedName);
    return copy.failure == TStagedCopy::TFailure::None;
}

bool TRestoreWork::RecoverFiles()
{
    // The set is built from the backup folder, so its layout decides how many category files come
    // back.
    return recoverSet(backupFileSet(m_folder));
}

bool TRestoreWork::RecoverOLDFiles()
{
    const TBackupFileSet set = oldBackupFileSet(m_folder);
    // Newer files are removed only if the old set was recovered in full.
    return recoverSet(set) && removeReplacedDatabaseFiles(set.names);
}

// Only once the old files are in place and verified do the newer database's
// files go that the backup does not bring back: a missing category file is
// what lets the next start convert its old one.
bool TRestoreWork::removeReplacedDatabaseFiles(const QStringList& restored)
{
    QStringList names;
    for (int index = 1; index <= kCategoryCount; ++index)
        names << getCategoryFilenameFromIndex1to60(index);
    for (const auto& file : settingsFiles())
        names << file.first;
    QStringList failed;
    for (const QString& name : names) {
        const QString file = m_databaseFolder + name;
        // Skips names the restore just brought back and names that are absent; lstat makes
        // dangling links count as present.
        if (restored.contains(name) || !entryExists(file))
            continue;
        setFileReadOnly(file, false);
        if (!QFile::remove(file))
            failed << name;
    }
    // Syncs the folder so the removals are on disk before the result is reported.
    syncFolder(m_databaseFolder);
    if (failed.isEmpty())
        return true;
    // Shares m_errorShown with the recover messages, so only the first error appears.
    if (!m_errorShown) {
        m_errorShown = true;
        m_talk.showError(BackupTexts::oldDatabaseFilesNotRemoved(m_databaseFolder, failed));
    }
    return false;
}

TWorkEnd TRestoreWork::run()
{
    if (!loadSettings() || !checkBackupFolder())
        return TWorkEnd::AtOnce;
    if (!m_talk.askYesNo(BackupTexts::restoreQuestion(m_folder)))
        return TWorkEnd::AtOnce;
    // The program converts an old database when it starts again after the restore.
    const bool oldDatabase = holdsOldDatabaseOnly(m_folder);
    if (oldDatabase && !m_talk.askYesNo(BackupTexts::oldDatabaseRestoreQuestion())) {
        m_talk.showInformation(BackupTexts::restoreAborted());
        return TWorkEnd::AfterResult;
    }
    // The source is checked with the same set that will be copied.
    if (!acceptChangeableSource(oldDatabase ? oldBackupFileSet(m_folder) : backupFileSet(m_folder)))
        return TWorkEnd::AtOnce;
    // Checked after every question, right before the files change: a window
    // started while the user read them would save its data over the recovered files.
    if (refuseWhileOthersWork())
        return TWorkEnd::AtOnce;
    // m_restored keeps the outcome; the run ends with AfterResult either way.
    m_restored = oldDatabase ? RecoverOLDFiles() : RecoverFiles();
    return TWorkEnd::AfterResult;
}
