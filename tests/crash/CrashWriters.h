#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The writers the crash and power-cut tests drive, each through the program's
// own save function, with a content that differs for every version number (in
// size too, so a cut file never passes for a whole one).
namespace CrashWriters {

QStringList names();  // category, column, user, reminder, plugins, backup
// The data file the writer replaces, relative to the data folder.
QString dataFile(const QString& writer);
// The bytes the writer puts on disk for this version.
QByteArray content(const QString& writer, int version);
// Saves this version into the folder as the program does; false when the writer failed.
bool save(const QString& writer, const QString& folder, int version);

// A restore of the whole database from a backup: version N puts a database
// whose every file is new for N into the backup folder and recovers the data
// folder from there with the program's own restore.
QString restoreBackupFolder(const QString& folder);
QStringList restoredNames();
QByteArray restoredContent(const QString& folder, const QString& name, int version);
// Backup.xml of the data folder, naming the backup folder, as before the first restore.
bool prepareRestore(const QString& folder);
bool restore(const QString& folder, int version);

// An exchange of the two neighbouring categories below by three renames, as
// where the file system cannot exchange two names in one step.
inline constexpr int kExchangedFirst = 20;
inline constexpr int kExchangedSecond = 21;
bool exchange(const QString& folder);

}  // namespace CrashWriters
