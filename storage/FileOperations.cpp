/*
 * Implements the file primitives the storage code builds on: the read-only mark, access, time and
 * version queries, checksums, a write-access probe, durable writes, and exclusive or atomic file
 * creation. Each query calls stat or fstat and then one shared converter, so the name form and the
 * descriptor form give the same answer for the same file. A process-wide table behind a mutex
 * keeps the write bits a file had when setFileReadOnly cleared them. Clearing the mark and reading
 * the access both use that table, so both see the file as it was before it was locked. Durable
 * writes fsync the data before closing, and createFileExclusively also syncs the folder so the new
 * entry reaches the disk.
 */
#include "FileOperations.h"

#include "CodePage1252.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "SafeSave.h"
#include "StorageContext.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Returns the enumerator's own name. A value outside the six cases falls out of the switch and
// gives UNKNOWN.
QString loadStateName(TInternalLoadSaveState state)
{
    switch (state) {
    case RESULT_LOADSAVEOKAY: return QStringLiteral("RESULT_LOADSAVEOKAY");
    case RESULT_ERRORLOCKED: return QStringLiteral("RESULT_ERRORLOCKED");
    case RESULT_ERRORNOTEXISTS: return QStringLiteral("RESULT_ERRORNOTEXISTS");
    case RESULT_ERRORINDEX: return QStringLiteral("RESULT_ERRORINDEX");
    case RESULT_ERRORPARSE: return QStringLiteral("RESULT_ERRORPARSE");
    case RESULT_ERROREMPTY: return QStringLiteral("RESULT_ERROREMPTY");
    }
    return QStringLiteral("UNKNOWN");
}

namespace {

// The write bits a file had when this process set its read-only mark, by
// device and inode. Saves run on a second thread too.
class TWriteBitsBeforeLock
{
public:
    // The key is device and inode, not the name, so a record stays with the file when it is
    // renamed. Only the three write bits are stored, and a second remember for the same file
    // overwrites the first.
    void remember(const struct stat& info)
    {
        const QMutexLocker lock(&m_mutex);
        m_bits[key(info)] = info.st_mode & 0222;
    }
    // Erasing a key that is absent does nothing.
    void forget(const struct stat& info)
    {
        const QMutexLocker lock(&m_mutex);
        m_bits.erase(key(info));
    }
    // What clearing the mark gives back: the remembered bits, else the owner's.
    mode_t bitsFor(const struct stat& info) const
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_bits.find(key(info));
        // A file that was locked by another process, or before this one remembered it, gets only
        // owner write back and never group or other write.
        return found != m_bits.end() ? found->second : mode_t(S_IWUSR);
    }

private:
    using TKey = std::pair<dev_t, ino_t>;
    static TKey key(const struct stat& info) { return {info.st_dev, info.st_ino}; }

    // Mutable so that the const bitsFor can still take the lock.
    mutable QMutex m_mutex;
    std::map<TKey, mode_t> m_bits;
};

// A function-local static is built on first use. Its initialization is thread-safe, and every
// caller in the process shares the same table.
TWriteBitsBeforeLock& writeBitsBeforeLock()
{
    static TWriteBitsBeforeLock bits;
    return bits;
}

// For example 0444 is locked, while 0644 and even 0464 are not.
bool isLockedMode(mode_t mode)
{
    return (mode & 0222) == 0;
}

// A locked file is reported with its remembered write bits added back, so a new file made from it
// does not look locked. For example 0444 with a record of 0200 is reported as 0644. The mask to
// 0777 drops the setuid, setgid and sticky bits.
TFileAccess accessFromStat(const struct stat& info)
{
    mode_t permissions = info.st_mode & 0777;
    if (isLockedMode(permissions))
        permissions |= writeBitsBeforeLock().bitsFor(info);
    TFileAccess access;
    access.permissions = int(permissions);
    access.group = qint64(info.st_gid);
    return access;
}

}  // namespace

// The mode bits themselves: what the permission check of the current user
// says (root may write anything) is not the mark.
bool setFileReadOnly(const QString& fileName, bool readOnly)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    TWriteBitsBeforeLock& bits = writeBitsBeforeLock();
    if (readOnly) {
        // Keeps the setuid, setgid and sticky bits and clears only the write bits.
        if (::chmod(path.constData(), (info.st_mode & ~mode_t(0222)) & 07777) != 0)
            return false;
        // A file that is already locked would record zero here and replace the real bits from the
        // first lock. The record is also written only after chmod has succeeded.
        if (!isLockedMode(info.st_mode))
            bits.remember(info);
        return true;
    }
    // A file that is not locked keeps its bits, so a stale record never widens them.
    const mode_t mode = isLockedMode(info.st_mode) ? (info.st_mode | bits.bitsFor(info)) : (info.st_mode | S_IWUSR);
    const bool cleared = ::chmod(path.constData(), mode & 07777) == 0;
    // The record is dropped only on success, so a failed attempt can be retried with the same
    // bits.
    if (cleared)
        bits.forget(info);
    return cleared;
}

// A missing or unreadable file counts as not read-only.
bool isFileReadOnly(const QString& fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0;
}

// When stat fails, the default access has permissions -1, so giveDescriptorAccess changes nothing
// and the umask permissions stand.
TFileAccess getFileAccess(const QString& fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return {};
    return accessFromStat(info);
}

TFileAccess getDescriptorAccess(int fileDescriptor)
{
    struct stat info {};
    if (fileDescriptor < 0 || ::fstat(fileDescriptor, &info) != 0)
        return {};
    return accessFromStat(info);
}

void giveDescriptorAccess(int fileDescriptor, const TFileAccess& access)
{
    if (fileDescriptor < 0 || !access.known())
        return;
    mode_t permissions = mode_t(access.permissions) & 0777;
    struct stat info {};
    // chown runs only when the group differs. If it fails, for instance because the user is not in
    // that group, the group bits are dropped: 0640 becomes 0600. fchmod comes after this step so
    // it sets the bits that fit the group the file really has.
    if (access.group >= 0 && ::fstat(fileDescriptor, &info) == 0 && qint64(info.st_gid) != access.group &&
        ::fchown(fileDescriptor, uid_t(-1), gid_t(access.group)) != 0)
        permissions &= ~mode_t(0070);
    ::fchmod(fileDescriptor, permissions);
}

namespace {

// The modification time is cut down to milliseconds. For example 1900-01-01 12:00 local time is 2
// days after 1899-12-30 plus 0.5, which gives 2.5.
double timestampFromStat(const struct stat& info)
{
    const qint64 msecs = qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000;
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime();
    if (!modified.isValid())
        return -1;
    const qint64 days = modified.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    return double(days) + double(modified.time().msecsSinceStartOfDay()) / 86400000.0;
}

}  // namespace

double getFileTimestamp(const QString& fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return -1;
    return timestampFromStat(info);
}

double getDescriptorTimestamp(int fileDescriptor)
{
    struct stat info {};
    if (fileDescriptor < 0 || ::fstat(fileDescriptor, &info) != 0)
        return -1;
    return timestampFromStat(info);
}

namespace {

// Nanosecond precision makes two saves within one millisecond differ. tv_sec times 10^9 fits in a
// qint64 until the year 2262.
TFileVersion versionFromStat(const struct stat& info)
{
    TFileVersion version;
    version.device = qint64(info.st_dev);
    version.inode = qint64(info.st_ino);
    version.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    return version;
}

}  // namespace

TFileVersion getFileVersion(const QString& fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return {};
    return versionFromStat(info);
}

TFileVersion getDescriptorVersion(int fileDescriptor)
{
    struct stat info {};
    if (fileDescriptor < 0 || ::fstat(fileDescriptor, &info) != 0)
        return {};
    return versionFromStat(info);
}

// An empty file gives the MD5 of no bytes, not "". A failure to open or to read gives "".
QString getFileChecksum(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// The probe runs in this order: create, mark off, on and off again, write, read back, delete. Each
// failing step removes the probe file and reports its own code. The marking ends unlocked so the
// write can go ahead.
TWriteAccess testWriteAccess(const QString& folder)
{
    static const QString kTestLine = QStringLiteral("This is a Folivo Test!");
    const QString name = createFolivoTempFile(folder);
    if (name == QLatin1String("ERROR") || !QFileInfo::exists(name))
        return TWriteAccess::CannotCreate;

    const bool attributesOk =
        setFileReadOnly(name, false) && setFileReadOnly(name, true) && setFileReadOnly(name, false);
    if (!attributesOk) {
        QFile::remove(name);
        return TWriteAccess::CannotChangeAttributes;
    }
    if (!writeFileDurably(name, CodePage1252::joinLines({kTestLine}))) {
        QFile::remove(name);
        return TWriteAccess::CannotWrite;
    }
    QStringList lines;
    // Only the first decoded line is compared, so anything that follows it does not matter.
    if (!readFileLines(name, lines) || lines.isEmpty() || lines.first() != kTestLine) {
        QFile::remove(name);
        return TWriteAccess::CannotReadBack;
    }
    if (!QFile::remove(name))
        return TWriteAccess::CannotDelete;
    return TWriteAccess::Usable;
}

// lines is left untouched when the file cannot be opened or read.
bool readFileLines(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    lines = CodePage1252::splitLines(CodePage1252::decode(bytes));
    return true;
}

// The file is truncated and rewritten in place, not through a temporary file as
// replaceFileAtomically does.
bool writeFileDurably(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // flush hands Qt's buffer to the system before fsync. Without it, fsync could miss bytes that
    // are still buffered.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    if (::fsync(file.handle()) != 0)
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

// The loop continues after short writes. For example 10 bytes written as 4 and then 6 advance data
// twice. EINTR is retried, and empty input goes straight to fsync.
bool writeAllAndSync(int fileDescriptor, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fileDescriptor, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return ::fsync(fileDescriptor) == 0;
}

TCreateResult createFileExclusively(const QString& fileName, const QByteArray& bytes, double* timestamp,
                                    const TFileAccess& access)
{
    const QByteArray path = QFile::encodeName(fileName);
    // O_EXCL makes the existence check and the creation a single step, so two instances can never
    // both create the file. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? TCreateResult::Exists : TCreateResult::Failed;
    // Access is set before any byte is written, so the data is never readable under looser umask
    // permissions.
    giveDescriptorAccess(fd, access);
    bool ok = writeAllAndSync(fd, bytes);
    // The time is read from the descriptor before close, so it belongs to this file even if
    // another save renames onto the name.
    if (ok && timestamp)
        *timestamp = getDescriptorTimestamp(fd);
    // close runs even when writing failed, so the descriptor is never leaked, and its failure also
    // counts.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(path.constData());
        return TCreateResult::Failed;
    }
    // Done only after success, so the new folder entry reaches the disk too.
    syncFolder(QFileInfo(fileName).absolutePath());
    return TCreateResult::Created;
}

// Errors are ignored. O_DIRECTORY makes the open fail when the path is not a folder.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// timestamp is left untouched when the save fails.
bool replaceFileAtomically(const QString& fileName, const QByteArray& bytes, double* timestamp)
{
    const TSafeSaveResult result = safeSaveBytes(fileName, bytes);
    if (!result.ok())
        return false;
    if (timestamp)
        *timestamp = result.timestamp;
    return true;
}

// Only the attempt that succeeds writes the timestamp.
bool replaceFileWithOneRetry(const QString& fileName, const QByteArray& bytes, bool noWait, int waitMs,
                             double* timestamp)
{
    if (replaceFileAtomically(fileName, bytes, timestamp))
        return true;
    if (!noWait)
        sleepWithBusyCursor(waitMs);
    return replaceFileAtomically(fileName, bytes, timestamp);
}
