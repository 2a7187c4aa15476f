#include "RunningInstances.h"

#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveColumn.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <limits>

namespace {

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

// Whether somebody holds a lock on [start, start + length); length 0 is to the end.
bool rangeIsLocked(int fd, off_t start, off_t length)
{
    if (length < 0)
        return false;
    struct flock range = byteRange(F_WRLCK, start, length);
    if (::fcntl(fd, F_OFD_GETLK, &range) != 0)
        return false;
    return range.l_type != F_UNLCK;
}

}  // namespace

QString instanceMarkFileName(const QString& dataFolder)
{
    return withTrailingSeparator(dataFolder) + QStringLiteral(".fv-instances.lock");
}

TInstanceMark::TInstanceMark(const QString& dataFolder, qint64 slot)
{
    const QByteArray path = QFile::encodeName(instanceMarkFileName(dataFolder));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return;
    // Open-file-description locks: closing another descriptor of the file in
    // this process (the restore's check does) leaves this one in place.
    struct flock range = byteRange(F_WRLCK, off_t(slot), 1);
    if (::fcntl(m_fd, F_OFD_SETLK, &range) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

TInstanceMark::~TInstanceMark()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool anotherInstanceWorksOn(const QString& dataFolder, qint64 ownSlot)
{
    const int fd = ::open(QFile::encodeName(instanceMarkFileName(dataFolder)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;  // no program has run here since the mark was introduced
    const bool before = rangeIsLocked(fd, 0, off_t(ownSlot));
    const bool after = rangeIsLocked(fd, off_t(ownSlot) + 1, 0);
    ::close(fd);
    return before || after;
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
