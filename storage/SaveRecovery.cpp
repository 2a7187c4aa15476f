#include "SaveRecovery.h"

#include "CodePage1252.h"
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveColumn.h"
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

bool sameContent(const QString& first, const QString& second)
{
    QByteArray one;
    QByteArray other;
    return readAll(first, one) && readAll(second, other) && one == other;
}

// Under a name no later recovery matches, so it is told about once.
void keepLeftover(const QString& path, const QString& keptStem, TRecoveryReport& report)
{
    const QString guid = createGuidString();
    const QString keptName = keptStem + QStringLiteral("_kept_") + guid + QStringLiteral(".tmp");
    if (!guid.isEmpty() && storageContext().renameFile(path, keptName))
        report.kept << keptName;
    else
        report.kept << path;
}

void settleLeftover(const QString& dataFile, const TLeftover& leftover, TRecoveryReport& report)
{
    if (sameContent(dataFile, leftover.path)) {
        if (QFile::remove(leftover.path))
            report.removed << leftover.path;
        return;
    }
    keepLeftover(leftover.path, dataFile, report);
}

const QString kGuidPattern = QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");

// The global index 2..60 of "CC-NN-Category.nbw", 0 for any other name.
int upperCategoryIndex(const QString& name)
{
    for (int index = 2; index <= kCategoryCount; ++index) {
        if (name == getCategoryFilenameFromIndex1to60(index))
            return index;
    }
    return 0;
}

// The exchange renamed the upper file to the leftover, the lower file to the
// upper name, and the leftover to the lower name; cut off after the first or
// the second rename one of the two names is free. Both go back where they
// were: the column files, saved only after an exchange, still name them there.
void recoverExchangeLeftover(const QString& folder, const QString& leftover, int upperIndex,
                             TRecoveryReport& report)
{
    const QString upper = folder + getCategoryFilenameFromIndex1to60(upperIndex);
    const QString lower = folder + getCategoryFilenameFromIndex1to60(upperIndex - 1);
    TStorageContext& context = storageContext();
    bool undone = false;
    if (!exists(upper))
        undone = context.renameFile(leftover, upper);
    else if (!exists(lower))
        undone = context.renameFile(upper, lower) && context.renameFile(leftover, upper);
    if (undone) {
        report.exchangesUndone.push_back({lower, upper, leftover});
        // The marks the exchange had taken on both files are its own, and it has ended.
        setFileReadOnly(lower, false);
        setFileReadOnly(upper, false);
        return;
    }
    if (!exists(leftover))
        return;
    if (exists(upper) && exists(lower) && (sameContent(leftover, upper) || sameContent(leftover, lower))) {
        if (QFile::remove(leftover))
            report.removed << leftover;
        return;
    }
    keepLeftover(leftover, upper, report);
}

void recoverInterruptedExchanges(const QDir& dir, TRecoveryReport& report)
{
    static const QRegularExpression scratch(QStringLiteral("^(.+)_Rename(_%1)?\\.tmp$").arg(kGuidPattern));
    static const QRegularExpression oldScratch(QStringLiteral("^Rename(_%1)?\\.tmp$").arg(kGuidPattern));
    const QString folder = withTrailingSeparator(dir.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QRegularExpressionMatch match = scratch.match(name);
        const bool old = oldScratch.match(name).hasMatch();
        const int upperIndex = match.hasMatch() ? upperCategoryIndex(match.captured(1)) : 0;
        if (upperIndex == 0 && !old)
            continue;
        const QString path = folder + name;
        // An exchange of another instance is running on it right now.
        if (isHeldBySave(path))
            continue;
        if (upperIndex > 0)
            recoverExchangeLeftover(folder, path, upperIndex, report);
        else
            // Which of the sixty files it belongs to, nothing tells.
            keepLeftover(path, folder + QStringLiteral("Rename"), report);
    }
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
    // First the category a cut-off exchange left without its name, which a
    // save's leftover of that name must never take instead.
    recoverInterruptedExchanges(dir, report);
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
