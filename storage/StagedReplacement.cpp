/*
 * Moves staged files into a folder one name at a time, keeping each old file under a name in the
 * stage's aside folder, and recovers stages that a crash left behind. replaceFromStage may first
 * write a journal through writeJournal and stageJournalBytes. It then links or moves each old file
 * aside and renames the staged one in. On a failure it deletes the remaining staged files when
 * journaled, then undoes the finished names in reverse. recoverInterruptedRestores hands each
 * stage folder it finds to recoverStage, which reads the journal with parseStageJournal and
 * completes, rolls back or keeps the stage. discardStage then removes the stage with its journal
 * last.
 */
#include "StagedReplacement.h"

#include "BackupRestore.h"
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "RunningInstances.h"
#include "StorageContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Journal layout: this header line, one line per name holding checksum, existed flag 0 or 1 and
// name separated by single blanks, then the end line; only a journal ending in the end line with
// its line break counts as whole.
const QByteArray kJournalHeader = "FolivoReplaceJournal 1";
const QByteArray kJournalEnd = "end";
const QByteArray kJournalEndLine = "end\n";

// lstat does not follow a symbolic link, so a link counts as an entry even when its target is
// gone.
bool entryExists(const QString& name)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0;
}

// The stage must end in a separator; the result ends in one too, so names are appended directly.
QString asideFolder(const QString& stage)
{
    return stage + QLatin1String(kStageAsideFolder) + u'/';
}

QString journalFile(const QString& stage)
{
    return stage + QLatin1String(kStageJournalName);
}

// A name from a journal stands for a file directly in the folder, never for
// one elsewhere or for the stage's own parts.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..") &&
           name != QLatin1String(kStageJournalName) && name != QLatin1String(kStageAsideFolder);
}

// Records every staged file's digest, and whether the target exists, before any file moves. A
// checksum that comes back empty fails the whole journal, and replaceFromStage then stops with
// nothing moved.
bool writeJournal(const QString& stage, const QString& folder, const QStringList& names)
{
    std::vector<TStageJournalEntry> entries;
    for (const QString& name : names) {
        const QString checksum = getFileChecksum(stage + name);
        if (checksum.isEmpty())
            return false;
        entries.push_back({name, checksum, entryExists(folder + name)});
    }
    if (!writeFileDurably(journalFile(stage), stageJournalBytes(entries)))
        return false;
    // Makes the journal's directory entry durable, not only its content.
    syncFolder(stage);
    // The stage's own name in the folder, which leads to the journal.
    syncFolder(folder);
    return true;
}

bool readWhole(const QString& fileName, QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // Also false when reading stops with an error, so a partly read journal is never parsed.
    return file.error() == QFileDevice::NoError;
}

// The new content of every name is whole: in place already, or still in the stage.
bool everyNewContentWhole(const QString& stage, const QString& folder,
                          const std::vector<TStageJournalEntry>& entries)
{
    // A name counts as whole if either its target or its staged copy carries the journaled digest;
    // a single name with neither forces a rollback.
    for (const TStageJournalEntry& entry : entries) {
        if (getFileChecksum(folder + entry.name) != entry.checksum &&
            getFileChecksum(stage + entry.name) != entry.checksum)
            return false;
    }
    return true;
}

bool completeReplacement(const QString& stage, const QString& folder,
                         const std::vector<TStageJournalEntry>& entries)
{
    for (const TStageJournalEntry& entry : entries) {
        // Only names still lacking the new content are renamed, so a completion that was cut off
        // can simply run again.
        if (getFileChecksum(folder + entry.name) == entry.checksum)
            continue;
        // Stops at the first failed rename; names moved before it stay new and the caller keeps
        // the stage.
        if (!storageContext().replaceFile(stage + entry.name, folder + entry.name))
            return false;
    }
    syncFolder(folder);
    return true;
}

bool rollBackReplacement(const QString& stage, const QString& folder, const std::vector<TStageJournalEntry>& entries)
{
    bool rolledBack = true;
    // Unlike completion, this goes on past failures so that as many old files as possible come
    // back, and reports false if any step failed.
    for (const TStageJournalEntry& entry : entries) {
        const QString old = asideFolder(stage) + entry.name;
        const QString current = folder + entry.name;
        // A set-aside old file goes back first. Otherwise a name that had no file before is
        // removed only while it still holds the journaled new content, so a different file written
        // there is left alone.
        if (entryExists(old)) {
            if (!storageContext().replaceFile(old, current))
                rolledBack = false;
        } else if (!entry.existed && entryExists(current) && getFileChecksum(current) == entry.checksum) {
            // A file the replacement brought where none was.
            if (!QFile::remove(current))
                rolledBack = false;
        }
    }
    syncFolder(folder);
    return rolledBack;
}

TInterruptedRestore::TOutcome recoverStage(const QString& stage, const QString& folder)
{
    using TOutcome = TInterruptedRestore::TOutcome;
    QByteArray bytes;
    std::vector<TStageJournalEntry> entries;
    // A missing, unreadable or cut-off journal all end up here.
    if (!readWhole(journalFile(stage), bytes) || !parseStageJournal(bytes, entries)) {
        // Without a whole journal no file has been replaced by this program;
        // old files set aside without one are nothing it can place safely.
        const QDir aside(asideFolder(stage));
        // For example, a replacement without a journal that crashed after moving one old file
        // aside leaves that folder non-empty, so the stage is kept.
        if (aside.exists() && !aside.isEmpty())
            return TOutcome::Kept;
        discardStage(stage);
        return TOutcome::NothingReplaced;
    }
    if (everyNewContentWhole(stage, folder, entries)) {
        if (!completeReplacement(stage, folder, entries))
            return TOutcome::Kept;
        discardStage(stage);
        return TOutcome::Completed;
    }
    if (!rollBackReplacement(stage, folder, entries))
        return TOutcome::Kept;
    discardStage(stage);
    return TOutcome::RolledBack;
}

}  // namespace

// Example: an entry with name "a.txt" and existed true gives its checksum, then " 1 a.txt" and a
// line break. The checksum is written as given, while parsing accepts only upper-case digits.
QByteArray stageJournalBytes(const std::vector<TStageJournalEntry>& entries)
{
    QByteArray bytes = kJournalHeader;
    bytes += '\n';
    for (const TStageJournalEntry& entry : entries) {
        bytes += entry.checksum.toLatin1();
        bytes += entry.existed ? " 1 " : " 0 ";
        bytes += entry.name.toUtf8();
        bytes += '\n';
    }
    return bytes + kJournalEndLine;
}

bool parseStageJournal(const QByteArray& bytes, std::vector<TStageJournalEntry>& entries)
{
    static const QRegularExpression line(QStringLiteral("^([0-9A-F]{32}) ([01]) (.+)$"));
    entries.clear();
    if (!bytes.endsWith(kJournalEndLine))
        return false;
    // A journal with no entries splits into header, "end" and the empty rest, the three-element
    // minimum; entries lie at indexes 1 through size minus 3.
    const QList<QByteArray> lines = bytes.split('\n');
    // The last element is the empty rest after the final line end.
    if (lines.size() < 3 || lines.first() != kJournalHeader || lines.at(lines.size() - 2) != kJournalEnd)
        return false;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(lines.at(i)));
        // A single bad line rejects the whole journal, leaving entries partly filled; recoverStage
        // then treats the journal as absent.
        if (!match.hasMatch() || !isPlainName(match.captured(3)))
            return false;
        entries.push_back({match.captured(3), match.captured(1), match.captured(2) == QLatin1String("1")});
    }
    return true;
}

TStageReplacement replaceFromStage(const QString& stage, const QString& folder, const QStringList& names,
                                   TFileCopyOperations& operations, TStageJournal journal)
{
    enum class THow { Linked, Moved, New };
    struct TDone
    {
        QString name;
        THow how;
    };
    const bool journaled = journal == TStageJournal::Written;
    const QString aside = asideFolder(stage);
    // A mkdir that fails, also because the aside folder already exists, or a journal that cannot
    // be written stops before any file moves, so nothing has to be kept.
    if (!QDir().mkdir(aside) || (journaled && !writeJournal(stage, folder, names)))
        return {names.value(0), false};
    std::vector<TDone> done;
    // Walks the finished names newest first. A name that had no file is unlinked, and one with an
    // old file gets it back by renaming its aside name over the target. False if any step fails.
    auto undo = [&]() {
        bool undone = true;
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const QByteArray target = QFile::encodeName(folder + it->name);
            if (it->how == THow::New) {
                if (::unlink(target.constData()) != 0)
                    undone = false;
            } else if (operations.renameFile(QFile::encodeName(aside + it->name), target) != 0) {
                undone = false;
            }
        }
        syncFolder(folder);
        return undone;
    };
    // at is the failing name, and putBack says whether that name's own old file is in place again;
    // the stage counts as kept when either the undo or that put-back failed.
    auto fail = [&](qsizetype at, bool putBack) {
        if (journaled) {
            // Once one new content is missing the journal can only be rolled back,
            // so a crash during the undo never ends in a replacement finished
            // after the user was told it failed.
            for (qsizetype i = at; i < names.size(); ++i)
                ::unlink(QFile::encodeName(stage + names.at(i)).constData());
            syncFolder(stage);
        }
        const bool undone = undo() && putBack;
        return TStageReplacement{names.at(at), !undone};
    };
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        const QByteArray target = QFile::encodeName(folder + name);
        const QByteArray old = QFile::encodeName(aside + name);
        // Stays New when no entry has the name, so undo removes the file instead of restoring one.
        THow how = THow::New;
        if (entryExists(folder + name)) {
            // A second name keeps the data file's own name in place the whole time.
            if (operations.linkFile(target, old) == 0)
                how = THow::Linked;
            else if (operations.renameFile(target, old) == 0)
                how = THow::Moved;
            else
                return fail(i, true);
            // The old file's second name is on the disk before its own name goes over to the new file.
            if (journaled)
                syncFolder(aside);
        }
        // Before the shared undo, this name's own old file is dealt with: a moved one is renamed
        // back, while a linked one still sits under the target name and only loses its aside name.
        if (operations.renameFile(QFile::encodeName(stage + name), target) != 0) {
            bool putBack = true;
            if (how == THow::Moved)
                putBack = operations.renameFile(old, target) == 0;
            else if (how == THow::Linked)
                ::unlink(old.constData());
            return fail(i, putBack);
        }
        // Recorded only once the new file is in place, so undo never touches the name that is
        // failing.
        done.push_back({name, how});
    }
    syncFolder(folder);
    return {};
}

// Removes the staged entries first, symbolic links as links without following them, then the aside
// folder, then the journal, and finally the emptied folder.
void discardStage(const QString& stageArgument)
{
    const QString stage = withTrailingSeparator(stageArgument);
    QDir dir(stage);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QLatin1String(kStageJournalName) ||
            entry.fileName() == QLatin1String(kStageAsideFolder))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    QDir(asideFolder(stage)).removeRecursively();
    // The old files are gone from the disk before the journal that would put them back.
    syncFolder(stage);
    QFile::remove(journalFile(stage));
    dir.removeRecursively();
    // cleanPath drops the trailing separator, so absolutePath gives the parent: "/data/rs.tmp/"
    // gives "/data", where the stage's own name disappears.
    syncFolder(QFileInfo(QDir::cleanPath(stage)).absolutePath());
}

std::vector<TInterruptedRestore> recoverInterruptedRestores(const QString& folderArgument)
{
    const QString folder = withTrailingSeparator(folderArgument);
    std::vector<TInterruptedRestore> found;
    if (anotherInstanceWorksOn(folder))
        return found;
    // Stage folders match the restore prefix and ".tmp", hidden ones included, and are handled in
    // name order.
    const QStringList stages =
        QDir(folder).entryList({QLatin1String(kRestoreStagePrefix) + QStringLiteral("*.tmp")},
                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : stages) {
        // A symbolic link bearing a stage's name is skipped, not followed into another folder.
        if (QFileInfo(folder + name).isSymLink())
            continue;
        const QString stage = folder + name + u'/';
        found.push_back({stage, recoverStage(stage, folder)});
    }
    return found;
}
