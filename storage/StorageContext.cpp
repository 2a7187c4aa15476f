/*
 * Supplies the built-in context for code without windows: questions are printed on standard error
 * and answered no, renames and links are single POSIX calls, and the busy cursor and file manager
 * do nothing. storageContext() hands out whichever context setStorageContext last installed,
 * starting with a static built-in one.
 */
#include "StorageContext.h"

#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void TConsoleTalk::showInformation(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void TConsoleTalk::showError(const QString& text)
{
    std::fprintf(stderr, "Error: %s\n", qPrintable(text));
}

TAnswer TConsoleTalk::askQuestion(const QString& text)
{
    // Returns No without reading any input, so every yes/no decision takes its no path.
    std::fprintf(stderr, "%s [answered: no]\n", qPrintable(text));
    return TAnswer::No;
}

TUserTalk& TStorageContext::talk()
{
    return m_consoleTalk;
}

void TStorageContext::setBusyCursor(bool) {}

void TStorageContext::sleepMs(int milliseconds)
{
    // A zero or negative wait returns at once.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool TStorageContext::renameFile(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the existence check and the rename one step; EEXIST or any error
    // besides EINVAL and ENOSYS ends with false.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace flag (some network shares): check, then rename.
    struct stat info {};
    // Goes on only when lstat reports ENOENT, so a dangling link or an unreadable folder also
    // counts as a taken target.
    if (::lstat(target.constData(), &info) == 0 || errno != ENOENT)
        return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

bool TStorageContext::replaceFile(const QString& from, const QString& to)
{
    // Plain rename overwrites an existing target.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool TStorageContext::linkFile(const QString& existing, const QString& newName)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(newName).constData()) == 0;
}

void TStorageContext::emergencyExit()
{
    // _Exit runs no exit handlers and flushes no streams; the exit status is 3.
    std::_Exit(3);
}

void TStorageContext::showInFileManager(const QString&) {}

bool TStorageContext::openForReading(QFile& file)
{
    return file.open(QIODevice::ReadOnly);
}

namespace {
TStorageContext g_builtInContext;
TStorageContext* g_context = &g_builtInContext;
}  // namespace

TStorageContext& storageContext()
{
    return *g_context;
}

TStorageContext* setStorageContext(TStorageContext* context)
{
    TStorageContext* previous = g_context;
    // A null argument installs the built-in context again.
    g_context = context ? context : &g_builtInContext;
    return previous;
}
