#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The system calls a verified copy is made of, behind one object, so a test can
// let the n-th write fail with a full disk, write short or lose bytes. Each
// call answers like the system call it stands for (-1 and errno on failure).
class TFileCopyOperations
{
public:
    virtual ~TFileCopyOperations() = default;
    virtual int openForReading(const QByteArray& path);
    // Creates a new file; fails when one of that name exists.
    virtual int createForWriting(const QByteArray& path);
    virtual ssize_t readBytes(int fd, char* buffer, size_t size);
    virtual ssize_t writeBytes(int fd, const char* data, size_t size);
    virtual int syncFile(int fd);
    virtual int closeFile(int fd);
    // Puts from in to's place in one step, never by copying.
    virtual int renameFile(const QByteArray& from, const QByteArray& to);
    // A second name for the same file; fails where the file system has none.
    virtual int linkFile(const QByteArray& existing, const QByteArray& newName);
};

TFileCopyOperations& fileCopyOperations();
// Installs operations (not owned) and returns the ones they replace; nullptr
// puts the system's own back.
TFileCopyOperations* setFileCopyOperations(TFileCopyOperations* operations);

// Copies source into the new file target: read, write, flush to the disk and
// close, each result checked. The target gets the source's access (without a
// read-only mark). 0 on success, else the errno of the first failure; a
// target that could not be written completely is removed again.
int copyFileDurably(const QString& source, const QString& target, TFileCopyOperations& operations);

// Whether both names lead to one file (device and inode), links followed.
bool isSameFile(const QString& first, const QString& second);
// Whether both names lead to one folder: device and inode when both exist,
// else the cleaned absolute paths, so "/a/./b/" and "/a//b" and a link to it match.
bool isSameFolder(const QString& first, const QString& second);
