#include "SaveRecovery.h"

#include "CodePage1252.h"
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "SafeSave.h"
#include "StorageContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>

#include <sys/stat.h>

namespace {

struct TLeftover
{
    QString path;
    bool isNewContent = false;  // "_nw_": what the save was writing
    double timestamp = -1;
};

bool readAll(const QString& fileName, QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool exists(const QString& fileName)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(fileName).constData(), &info) == 0;
}

bool isComplete(const QString& fileName)
{
    QByteArray bytes;
    return readAll(fileName, bytes) && holdsCompleteContent(bytes);
}

// The newest complete new content wins, then the newest complete old one, then
// whatever old content there is.
const TLeftover* pickReplacement(const std::vector<TLeftover>& leftovers)
{
    std::vector<const TLeftover*> order;
    for (const TLeftover& leftover : leftovers)
        order.push_back(&leftover);
    std::stable_sort(order.begin(), order.end(), [](const TLeftover* a, const TLeftover* b) {
        if (a->isNewContent != b->isNewContent)
            return a->isNewContent;
        return a->timestamp > b->timestamp;
    });
    for (const TLeftover* leftover : order) {
        if (isComplete(leftover->path))
            return leftover;
    }
    for (const TLeftover* leftover : order) {
        if (!leftover->isNewContent)
            return leftover;
    }
    return nullptr;
}

void settleLeftover(const QString& dataFile, const TLeftover& leftover, TRecoveryReport& report)
{
    QByteArray data;
    QByteArray other;
    if (readAll(dataFile, data) && readAll(leftover.path, other) && data == other) {
        if (QFile::remove(leftover.path))
            report.removed << leftover.path;
        return;
    }
    const QString guid = createGuidString();
    const QString keptName = dataFile + QStringLiteral("_kept_") + guid + QStringLiteral(".tmp");
    if (!guid.isEmpty() && storageContext().renameFile(leftover.path, keptName))
        report.kept << keptName;
    else
        report.kept << leftover.path;
}

}  // namespace

bool holdsCompleteContent(const QByteArray& bytes)
{
    const CodePage1252::TByteLines lines(bytes);
    static const QRegularExpression rootStart(QStringLiteral("^<([A-Za-z][A-Za-z0-9]*)>$"));
    QString root;
    for (int i = 0; i < lines.count() && i < 8 && root.isEmpty(); ++i) {
        const QRegularExpressionMatch match = rootStart.match(lines.text(i).trimmed());
        if (match.hasMatch())
            root = match.captured(1);
    }
    if (root.isEmpty())
        return false;
    for (int i = lines.count() - 1; i >= 0; --i) {
        const QString line = lines.text(i).trimmed();
        if (line.isEmpty())
            continue;
        return line.compare(QStringLiteral("</") + root + u'>', Qt::CaseInsensitive) == 0;
    }
    return false;
}

TRecoveryReport recoverInterruptedSaves(const QString& folder)
{
    TRecoveryReport report;
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+)_(ds|nw)_\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.tmp$"));
    const QDir dir(folder);
    std::map<QString, std::vector<TLeftover>> byDataFile;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        // A save of another instance is running on it right now.
        if (isHeldBySave(path))
            continue;
        byDataFile[dir.filePath(match.captured(1))].push_back(
            {path, match.captured(2) == QLatin1String("nw"), getFileTimestamp(path)});
    }
    for (auto& [dataFile, leftovers] : byDataFile) {
        if (!exists(dataFile)) {
            if (const TLeftover* replacement = pickReplacement(leftovers)) {
                const QString from = replacement->path;
                if (storageContext().renameFile(from, dataFile)) {
                    report.restored.push_back({dataFile, from});
                    leftovers.erase(leftovers.begin() + (replacement - leftovers.data()));
                }
            }
        }
        if (!exists(dataFile))
            continue;
        for (const TLeftover& leftover : leftovers)
            settleLeftover(dataFile, leftover, report);
    }
    if (!report.isEmpty())
        syncFolder(folder);
    return report;
}
