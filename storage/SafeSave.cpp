#include "SafeSave.h"

#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open descriptor with an exclusive flock; both end with the scope.
class TLockedFile
{
public:
    TLockedFile() = default;
    explicit TLockedFile(int fd) : m_fd(fd)
    {
        // Where the file system has no locks the save still runs; only the
        // recovery of another instance loses its hint.
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~TLockedFile() { close(); }
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    int fd() const { return m_fd; }
    bool close()
    {
        if (m_fd < 0)
            return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }
    // For a file whose name is gone: its blocks are freed when its last
    // descriptor closes, which for a large file takes milliseconds. That
    // happens beside the caller, and the lock goes with it.
    void closeAside()
    {
        if (m_fd < 0)
            return;
        const int fd = m_fd;
        m_fd = -1;
        try {
            std::thread([fd] { ::close(fd); }).detach();
        } catch (const std::system_error&) {
            ::close(fd);
        }
    }

private:
    int m_fd = -1;
};

bool exists(const QString& fileName)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(fileName).constData(), &info) == 0;
}

bool removeIfPresent(const QString& fileName)
{
    return ::unlink(QFile::encodeName(fileName).constData()) == 0 || errno == ENOENT;
}

QString nameBeside(const QString& dataFile, const char* kind)
{
    const QString guid = createGuidString();
    if (guid.isEmpty())
        return QStringLiteral("ERROR");
    return dataFile + QLatin1String(kind) + guid + QStringLiteral(".tmp");
}

// Steps 2 to 6: the temporary file is complete and flushed.
void moveIntoPlace(const QString& dataFile, TSafeSaveResult& result, const TFileVersion* expected)
{
    using TStep = TSafeSaveResult::TStep;
    TStorageContext& context = storageContext();
    const QString folder = QFileInfo(dataFile).absolutePath();

    // The old file stays locked until it is gone, also under its backup name.
    TLockedFile oldFile(::open(QFile::encodeName(dataFile).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (expected && expected->known() && oldFile.fd() >= 0) {
        // Locked now: a save that began earlier has finished, and the name shows its file.
        const TFileVersion locked = getDescriptorVersion(oldFile.fd());
        const TFileVersion named = getFileVersion(dataFile);
        if (!(locked == *expected) || !(named == locked)) {
            result.failedStep = TStep::Replaced;
            return;
        }
    }
    setFileReadOnly(dataFile, false);
    const bool hadOldFile = exists(dataFile);
    bool linked = false;
    if (hadOldFile) {
        result.backupFile = saveBackupFileName(dataFile);
        if (result.backupFile == QLatin1String("ERROR")) {
            result.backupFile.clear();
            result.failedStep = TStep::RenameOriginal;
            return;
        }
        // With a second name the data file's name is never missing; file systems
        // without hard links get the two renames.
        linked = context.linkFile(dataFile, result.backupFile);
        if (!linked && !context.renameFile(dataFile, result.backupFile)) {
            result.backupFile.clear();
            result.failedStep = TStep::RenameOriginal;
            return;
        }
    }
    if (!context.replaceFile(result.tempFile, dataFile)) {
        result.failedStep = TStep::RenameTemp;
        if (hadOldFile) {
            if (linked) {
                removeIfPresent(result.backupFile);
                result.backupFile.clear();
            } else if (context.renameFile(result.backupFile, dataFile)) {
                result.backupFile.clear();
            } else {
                result.failedStep = TStep::RestoreOriginal;
            }
        }
        syncFolder(folder);
        return;
    }
    result.tempFile.clear();
    syncFolder(folder);
    if (!result.backupFile.isEmpty()) {
        // Gone already is fine: another instance's recovery may have found it equal.
        if (removeIfPresent(result.backupFile))
            result.backupFile.clear();
        else
            result.failedStep = TStep::DeleteBackup;
    }
    if (result.ok())
        oldFile.closeAside();  // no name of it is left
}

}  // namespace

QString saveTempFileName(const QString& dataFile)
{
    return nameBeside(dataFile, "_nw_");
}

QString saveBackupFileName(const QString& dataFile)
{
    return nameBeside(dataFile, "_ds_");
}

TSafeSaveResult safeSaveBytes(const QString& dataFile, const QByteArray& bytes, const TFileVersion* expected)
{
    using TStep = TSafeSaveResult::TStep;
    TSafeSaveResult result;
    const QString temp = saveTempFileName(dataFile);
    if (temp == QLatin1String("ERROR")) {
        result.failedStep = TStep::CreateTemp;
        return result;
    }
    const QByteArray tempPath = QFile::encodeName(temp);
    TLockedFile tempFile(::open(tempPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (tempFile.fd() < 0) {
        result.failedStep = TStep::CreateTemp;
        return result;
    }
    result.tempFile = temp;
    // Before the flush, so the permissions are on the disk with the content.
    giveDescriptorAccess(tempFile.fd(), getFileAccess(dataFile));
    if (!writeAllAndSync(tempFile.fd(), bytes)) {
        tempFile.close();
        ::unlink(tempPath.constData());
        result.tempFile.clear();
        result.failedStep = TStep::WriteTemp;
        return result;
    }
    // A rename keeps the time, so this is the time the data file will have.
    const double timestamp = getDescriptorTimestamp(tempFile.fd());
    const TFileVersion version = getDescriptorVersion(tempFile.fd());
    moveIntoPlace(dataFile, result, expected);
    if (result.failedStep == TStep::Replaced) {
        tempFile.close();
        ::unlink(tempPath.constData());
        result.tempFile.clear();
        return result;
    }
    if (result.ok()) {
        result.timestamp = timestamp;
        result.version = version;
    }
    return result;
}

bool isHeldBySave(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QString keptFileName(const QString& dataFile, const QString& guid)
{
    static const QString kEnding = QStringLiteral(".nbw");
    QString base = dataFile;
    if (base.endsWith(kEnding))
        base.chop(kEnding.size());
    return base + QStringLiteral("-kept-") + (guid.isEmpty() ? QStringLiteral("copy") : guid) + kEnding;
}

QString keepBesideDataFile(const QString& dataFile, const QByteArray& bytes)
{
    const QString kept = keptFileName(dataFile, createGuidString());
    if (createFileExclusively(kept, bytes, nullptr, getFileAccess(dataFile)) != TCreateResult::Created)
        return QString();
    return kept;
}
