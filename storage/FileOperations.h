#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Result of every file load, in this order.
enum TInternalLoadSaveState {
    RESULT_LOADSAVEOKAY = 0,
    RESULT_ERRORLOCKED = 1,
    RESULT_ERRORNOTEXISTS = 2,
    RESULT_ERRORINDEX = 3,
    RESULT_ERRORPARSE = 4,
    RESULT_ERROREMPTY = 5,
};

QString loadStateName(TInternalLoadSaveState state);

// The read-only mark is the lock of the instance that is changing a file: all
// write permission bits cleared. Links are followed to their target. Clearing
// a mark this process set gives back the write bits the file had before;
// any other mark is cleared by giving the owner write permission.
bool setFileReadOnly(const QString& fileName, bool readOnly);
bool isFileReadOnly(const QString& fileName);

// Who may read and write a file, for a new file that takes its place (a save,
// a copy, a restored file), so that no save makes a protected file readable by
// others. Taken as the file is without a read-only mark: a lock is not the
// user's choice, and a new file must not look locked.
struct TFileAccess
{
    int permissions = -1;  // rwx bits for owner, group and others; -1 unknown
    qint64 group = -1;

    bool known() const { return permissions >= 0; }
};
TFileAccess getFileAccess(const QString& fileName);
TFileAccess getDescriptorAccess(int fileDescriptor);
// Gives an open file that access, whatever the umask. Where the file cannot
// get the group, it gets no group permissions rather than those of another
// group. Failures are ignored: file systems without permissions have none to keep.
void giveDescriptorAccess(int fileDescriptor, const TFileAccess& access);

// Last write time as days since 1899-12-30 (local time, fraction = time of day), -1 when unknown.
double getFileTimestamp(const QString& fileName);
// The same for a file that is open: the time of exactly the file that was read
// or written, whatever has been renamed onto its name since.
double getDescriptorTimestamp(int fileDescriptor);

// Which file stands under a name and when it was written. Every save puts a new
// file under the data file's name, so the version read before and the version
// found later differ after any save in between, even within one millisecond.
struct TFileVersion
{
    qint64 device = -1;
    qint64 inode = -1;
    qint64 modifiedNs = -1;

    bool known() const { return inode >= 0; }
    bool operator==(const TFileVersion&) const = default;
};
TFileVersion getFileVersion(const QString& fileName);
TFileVersion getDescriptorVersion(int fileDescriptor);

// MD5 of the whole file as 32 upper-case hex digits; "" when the file cannot be read.
QString getFileChecksum(const QString& fileName);

enum class TWriteAccess : int {
    Usable = 0,
    CannotCreate = 1,
    CannotChangeAttributes = 2,
    CannotWrite = 3,
    CannotReadBack = 4,
    CannotDelete = 5,
};
TWriteAccess testWriteAccess(const QString& folder);


// Reads a whole file as code page 1252 lines; false when it cannot be read.
bool readFileLines(const QString& fileName, QStringList& lines);

// Writes the bytes to a new or truncated file and flushes them to the disk.
bool writeFileDurably(const QString& fileName, const QByteArray& bytes);
// Writes all bytes to the open file and flushes them to the disk.
bool writeAllAndSync(int fileDescriptor, const QByteArray& bytes);

enum class TCreateResult { Created, Exists, Failed };
// Creates the file with the bytes only when no file of that name exists, so a
// file another instance has just written is never overwritten. A file that
// could not be written completely is removed again. Without a known access
// the new file gets the umask's permissions.
TCreateResult createFileExclusively(const QString& fileName, const QByteArray& bytes, double* timestamp = nullptr,
                                    const TFileAccess& access = {});

// Replaces the file by the safe save after writing and flushing a temporary
// file beside it, so the file is never missing or half written. The new file
// gets the old one's access; the read-only mark of the old file does not
// survive. timestamp receives the new file's time.
bool replaceFileAtomically(const QString& fileName, const QByteArray& bytes, double* timestamp = nullptr);
// replaceFileAtomically, and once more after waitMs (with the busy cursor)
// when that fails; no wait when noWait is set.
bool replaceFileWithOneRetry(const QString& fileName, const QByteArray& bytes, bool noWait, int waitMs,
                             double* timestamp = nullptr);
// Flushes the folder entry changes (renames) of a folder to the disk.
void syncFolder(const QString& folder);
