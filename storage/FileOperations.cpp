#include "FileOperations.h"

#include "CodePage1252.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The mode bits themselves: what the permission check of the current user
// says (root may write anything) is not the mark.
bool setFileReadOnly(const QString& fileName, bool readOnly)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    const mode_t mode = readOnly ? (info.st_mode & ~mode_t(0222)) : (info.st_mode | S_IWUSR);
    return ::chmod(path.constData(), mode & 07777) == 0;
}

bool isFileReadOnly(const QString& fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0;
}

double getFileTimestamp(const QString& fileName)
{
    QFileInfo info(fileName);
    if (!info.exists())
        return -1;
    const QDateTime modified = info.lastModified().toLocalTime();
    if (!modified.isValid())
        return -1;
    const qint64 days = modified.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    return double(days) + double(modified.time().msecsSinceStartOfDay()) / 86400000.0;
}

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
    if (!readFileLines(name, lines) || lines.isEmpty() || lines.first() != kTestLine) {
        QFile::remove(name);
        return TWriteAccess::CannotReadBack;
    }
    if (!QFile::remove(name))
        return TWriteAccess::CannotDelete;
    return TWriteAccess::Usable;
}

void openExplorerAtFile(const QString& path, bool select)
{
    TBusyCursorScope busy;
    QString target = path;
    if (!QFileInfo(path).isFile()) {
        target = withTrailingSeparator(QFileInfo(path).absolutePath());
        select = false;
    }
    const QString uri = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // The file manager interface of freedesktop.org selects the file; desktops without it get the folder.
    if (select) {
        const int code = storageContext().runAndWait(
            QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
             QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + uri,
             QStringLiteral("string:")},
            3000);
        if (code == 0)
            return;
        target = withTrailingSeparator(QFileInfo(target).absolutePath());
    }
    storageContext().startDetached(QStringLiteral("xdg-open"), {target});
}

void openWithSystem(const QString& target)
{
    if (target.isEmpty())
        return;
    // Handed over as one argument, never through a shell.
    storageContext().startDetached(QStringLiteral("xdg-open"), {target});
}

QString onlineManualAddress()
{
    return QStringLiteral("https://") + FolivoSettings::webHost() + QStringLiteral("/files/en/manual/");
}

void openManual(const QString& folder, const QString& /*contextWord*/)
{
    TBusyCursorScope busy;
    static const char* const kManuals[] = {"Folivo-Deutsch.pdf", "Folivo-English.pdf", "Anleitung.pdf", "Manual.pdf"};
    for (const char* manual : kManuals) {
        const QString file = withTrailingSeparator(folder) + QLatin1String(manual);
        if (QFileInfo::exists(file)) {
            if (storageContext().startDetached(QStringLiteral("xdg-open"), {file}))
                return;
            break;
        }
    }
    storageContext().startDetached(QStringLiteral("xdg-open"), {onlineManualAddress()});
}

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

bool writeFileDurably(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    if (::fsync(file.handle()) != 0)
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool replaceFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    const QFileInfo info(fileName);
    const QString temp = getTempFileName(info.absolutePath(), info.fileName());
    if (temp == QLatin1String("ERROR"))
        return false;
    if (!writeFileDurably(temp, bytes)) {
        QFile::remove(temp);
        return false;
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    syncFolder(info.absolutePath());
    return true;
}

bool replaceFileWithOneRetry(const QString& fileName, const QByteArray& bytes, bool noWait, int waitMs)
{
    if (replaceFileAtomically(fileName, bytes))
        return true;
    if (!noWait)
        sleepWithBusyCursor(waitMs);
    return replaceFileAtomically(fileName, bytes);
}
