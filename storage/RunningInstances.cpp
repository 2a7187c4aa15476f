#include "RunningInstances.h"

#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveColumn.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than the programs that can share one folder.
constexpr int kSlotTries = 1024;

struct flock byteRange(short type, off_t start, off_t length)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    range.l_pid = 0;
    return range;
}

// Whether somebody else than the open file description of fd holds a lock
// on [start, start + length); length 0 is to the end.
bool rangeIsLocked(int fd, off_t start, off_t length)
{
    if (length < 0)
        return false;
    struct flock range = byteRange(F_WRLCK, start, length);
    if (::fcntl(fd, F_OFD_GETLK, &range) != 0)
        return false;
    return range.l_type != F_UNLCK;
}

// The descriptors of this process open on the file, except skip.
std::vector<int> descriptorsOf(const struct stat& file, int skip)
{
    std::vector<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return found;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == skip || fd == ::dirfd(folder))
            continue;
        struct stat info {};
        if (::fstat(int(fd), &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino)
            found.push_back(int(fd));
    }
    ::closedir(folder);
    return found;
}

QByteArray pidNamespace()
{
    char link[64] = {};
    const ssize_t size = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return size > 0 ? QByteArray(link, int(size)) : QByteArray();
}

}  // namespace

TInstanceIdentity currentInstanceIdentity()
{
    TInstanceIdentity identity;
    // Containers on one host share its name and id but not their process ids' namespace.
    identity.host = QSysInfo::machineHostName().toUtf8() + '/' + QSysInfo::machineUniqueId() + '/' + pidNamespace();
    identity.processId = ::getpid();
    return identity;
}

qint64 preferredInstanceSlot(const TInstanceIdentity& identity)
{
    // FNV-1a: the same byte for the same identity in every version.
    quint64 hash = 14695981039346656037ULL;
    for (const char c : identity.host + '/' + QByteArray::number(identity.processId)) {
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    return kFirstInstanceSlot + qint64(hash % quint64(kInstanceSlotCount));
}

QString instanceMarkFileName(const QString& dataFolder)
{
    return withTrailingSeparator(dataFolder) + QStringLiteral(".fv-instances.lock");
}

TInstanceMark::TInstanceMark(const QString& dataFolder, const TInstanceIdentity& identity)
{
    const QByteArray path = QFile::encodeName(instanceMarkFileName(dataFolder));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return;
    // Open-file-description locks: closing another descriptor of the file in
    // this process (the restore's check does) leaves this one in place, and
    // two marks of one process are two programs to each other.
    const qint64 preferred = preferredInstanceSlot(identity);
    for (int tries = 0; tries < kSlotTries; ++tries) {
        const qint64 slot = kFirstInstanceSlot + (preferred - kFirstInstanceSlot + tries) % kInstanceSlotCount;
        struct flock range = byteRange(F_WRLCK, off_t(slot), 1);
        if (::fcntl(m_fd, F_OFD_SETLK, &range) == 0) {
            m_slot = slot;
            return;
        }
        if (errno != EAGAIN && errno != EACCES)
            break;  // no locks on this file system
    }
    ::close(m_fd);
    m_fd = -1;
}

TInstanceMark::~TInstanceMark()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TInstanceMark::othersWorkHere() const
{
    return held() && rangeIsLocked(m_fd, 0, 0);
}

bool anotherInstanceWorksOn(const QString& dataFolder)
{
    const int probe = ::open(QFile::encodeName(instanceMarkFileName(dataFolder)).constData(), O_RDONLY | O_CLOEXEC);
    if (probe < 0)
        return false;  // no program has run here since the mark was introduced
    struct stat file {};
    bool another = false;
    if (::fstat(probe, &file) == 0) {
        // Each descriptor sees the locks of all others. Only when none of this
        // process's sees a lock is every lock its own mark.
        const std::vector<int> own = descriptorsOf(file, probe);
        another = own.empty() ? rangeIsLocked(probe, 0, 0)
                              : std::all_of(own.begin(), own.end(), [](int fd) { return rangeIsLocked(fd, 0, 0); });
    }
    ::close(probe);
    return another;
}

QString firstLockedDataFile(const QString& dataFolder)
{
    const QString folder = withTrailingSeparator(dataFolder);
    QStringList names;
    for (int index = 1; index <= kCategoryCount; ++index)
        names << getCategoryFilenameFromIndex1to60(index);
    for (int column = 1; column <= kColumnCount; ++column)
        names << QStringLiteral("Column%1.xml").arg(column);
    for (const QString& name : names) {
        if (QFileInfo::exists(folder + name) && isFileReadOnly(folder + name))
            return folder + name;
    }
    return QString();
}
