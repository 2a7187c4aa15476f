/*
 * Copies a file through a swappable set of POSIX calls and compares files and folders by device
 * and inode. g_operations points to the system set unless setFileCopyOperations installs another.
 * copyFileDurably opens the source, creates the target exclusively, and copies in 64 KiB chunks.
 * It then calls fsync and closes both files. On any failure it removes the partial target, and it
 * returns an errno value, with 0 meaning success.
 */
#include "FileCopy.h"

#include "FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileCopyOperations g_systemOperations;
TFileCopyOperations* g_operations = &g_systemOperations;

bool statOf(const QString& name, struct stat& info)
{
    return ::stat(QFile::encodeName(name).constData(), &info) == 0;
}

// Writes all bytes, taking short writes in turn; a write that makes no
// progress counts as a full medium.
int writeAll(TFileCopyOperations& operations, int fd, const char* data, ssize_t size)
{
    // A write interrupted by a signal (EINTR) is retried. Where errno is 0, EIO stands in, so a
    // failure is never reported as 0.
    while (size > 0) {
        const ssize_t written = operations.writeBytes(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno ? errno : EIO;
        }
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}

int copyOpenFiles(TFileCopyOperations& operations, int in, int out)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = operations.readBytes(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno ? errno : EIO;
        }
        // A read of 0 bytes marks the end of the source. Only then is the target synced.
        if (got == 0)
            break;
        if (const int error = writeAll(operations, out, buffer, got))
            return error;
    }
    return operations.syncFile(out) == 0 ? 0 : (errno ? errno : EIO);
}

}  // namespace

int TFileCopyOperations::openForReading(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

int TFileCopyOperations::createForWriting(const QByteArray& path)
{
    // O_EXCL makes creation fail when the target already exists. So no existing file is
    // overwritten, and the unlink on failure only removes a file this call created.
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

ssize_t TFileCopyOperations::readBytes(int fd, char* buffer, size_t size)
{
    return ::read(fd, buffer, size);
}

ssize_t TFileCopyOperations::writeBytes(int fd, const char* data, size_t size)
{
    return ::write(fd, data, size);
}

int TFileCopyOperations::syncFile(int fd)
{
    return ::fsync(fd);
}

int TFileCopyOperations::closeFile(int fd)
{
    return ::close(fd);
}

int TFileCopyOperations::renameFile(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData());
}

int TFileCopyOperations::linkFile(const QByteArray& existing, const QByteArray& newName)
{
    return ::link(existing.constData(), newName.constData());
}

TFileCopyOperations& fileCopyOperations()
{
    return *g_operations;
}

// Passing null restores the system set. The return value is null when the system set was active,
// so passing it back later restores the earlier state.
TFileCopyOperations* setFileCopyOperations(TFileCopyOperations* operations)
{
    TFileCopyOperations* previous = g_operations;
    g_operations = operations ? operations : &g_systemOperations;
    return previous == &g_systemOperations ? nullptr : previous;
}

int copyFileDurably(const QString& source, const QString& target, TFileCopyOperations& operations)
{
    const QByteArray targetPath = QFile::encodeName(target);
    const int in = operations.openForReading(QFile::encodeName(source));
    if (in < 0)
        return errno ? errno : ENOENT;
    const int out = operations.createForWriting(targetPath);
    if (out < 0) {
        // errno is saved before closing the source, because close may change it.
        const int error = errno ? errno : EIO;
        operations.closeFile(in);
        return error;
    }
    // A copy is as private as its source; a source's read-only mark is not copied.
    giveDescriptorAccess(out, getDescriptorAccess(in));
    int error = copyOpenFiles(operations, in, out);
    operations.closeFile(in);
    // Some file systems report a failed write-back only at close.
    if (operations.closeFile(out) != 0 && error == 0)
        error = errno ? errno : EIO;
    if (error != 0)
        ::unlink(targetPath.constData());
    return error;
}

bool isSameFile(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    // If either path cannot be stat'ed, the answer is false.
    return statOf(first, a) && statOf(second, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isSameFolder(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    if (statOf(first, a) && statOf(second, b))
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    // When a path cannot be stat'ed, the cleaned absolute paths are compared instead, so
    // "a/b/../c" and "a/c" match even if neither exists.
    return QDir::cleanPath(QFileInfo(first).absoluteFilePath()) == QDir::cleanPath(QFileInfo(second).absoluteFilePath());
}
