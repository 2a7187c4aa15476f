/*
 * Finds the predecessor's files in a folder by listing it, converts each old category file into
 * this program's category file and the old settings file into the column, backup, plugin and user
 * files, then renames each old file to a "-deprecated-" name. For each category the old bytes are
 * parsed, turned into a record and serialized once, and targetState compares those bytes with what
 * the target holds to decide between writing, only renaming, or renaming and reporting. The
 * category run stops at its first read, save or rename failure and records where. MigrationTexts
 * turns both run results into the texts shown to the user.
 */
#include "OldDatabaseMigration.h"

#include "GeneralHelperLibrary.h"
#include "LoadSaveBackup.h"
#include "LoadSaveColumn.h"
#include "LoadSaveUser.h"
#include "SafeSave.h"
#include "StorageContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Of several spellings the program's own wins, else the first in name order.
void takeSpelling(QString& taken, const QString& found, const QString& own, QStringList& others)
{
    // The first spelling found is taken; a later one replaces it only when it equals the program's
    // own name, and the losing spelling goes to others. Example: if "01 site.zq8" is listed before
    // "01 Site.ZQ8", taken ends as "01 Site.ZQ8" and "01 site.zq8" lands in others.
    if (taken.isEmpty()) {
        taken = found;
    } else if (found == own) {
        others << taken;
        taken = found;
    } else {
        others << found;
    }
}

QString categoryNameOf(const QString& folder, int index)
{
    // The global index 1 to 60 splits into a column and a 1-based number within it; with 20
    // categories per column, index 25 gives column 2, number 5.
    const int column = (index - 1) / kCategoriesPerColumn + 1;
    const int number = (index - 1) % kCategoriesPerColumn + 1;
    const TColumn read = readColumnFile(folder + QStringLiteral("Column%1.xml").arg(column));
    // A column file that does not load gives an empty name instead of stopping the conversion.
    return read.columnInternalLoadSaveState == RESULT_LOADSAVEOKAY ? read.category(number).categoryName : QString();
}

bool readWholeFile(const QString& fileName, QByteArray& bytes, QString& why)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("the file could not be read (%1)").arg(file.errorString());
        return false;
    }
    // The error is checked after readAll as well, so a read that breaks off is not taken for the
    // whole file.
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        why = QStringLiteral("the file could not be read (%1)").arg(file.errorString());
        return false;
    }
    return true;
}

// Unfilled: the category file is missing or loads as empty. Conversion: it holds exactly the bytes
// this run would write. Filled: it holds other notes. Unreadable: it exists but does not load.
enum class TTarget { Unfilled, Conversion, Filled, Unreadable };

// What the category file holds now, compared with what the conversion would write.
TTarget targetState(const QString& file, const QByteArray& conversion, TFileVersion& version, QString& why)
{
    // The version is taken before anything else, and the caller hands it to safeSaveBytes, whose
    // Replaced step reports that another program wrote the file meanwhile.
    version = getFileVersion(file);
    TCategoryRecord record;
    const TInternalLoadSaveState state = loadCategoryFile(file, record, 0);
    if (state == RESULT_ERRORNOTEXISTS)
        return TTarget::Unfilled;
    if (state != RESULT_LOADSAVEOKAY) {
        why = loadStateName(state);
        return TTarget::Unreadable;
    }
    // A record that loads but is empty may be written over.
    if (record.empty)
        return TTarget::Unfilled;
    QFile existing(file);
    // Byte-for-byte comparison with the fresh conversion; a file that cannot be opened here counts
    // as Filled and is left alone.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == conversion)
        return TTarget::Conversion;
    return TTarget::Filled;
}

QString saveFailure(const TSafeSaveResult& result)
{
    using TStep = TSafeSaveResult::TStep;
    // DeleteBackup and Done give an empty text; the caller does not stop for DeleteBackup, because
    // the new file is already in place then.
    switch (result.failedStep) {
    case TStep::CreateTemp:
    case TStep::WriteTemp:
        return QStringLiteral("its new file could not be written");
    case TStep::RenameOriginal:
    case TStep::RenameTemp:
        return QStringLiteral("its new file could not be put in place");
    case TStep::RestoreOriginal:
        return QStringLiteral("its new file could not be put in place; the file before it is kept as ") +
               result.backupFile;
    case TStep::Replaced:
        return QStringLiteral("another program wrote the category file meanwhile");
    case TStep::DeleteBackup:
    case TStep::Done:
        break;
    }
    return QString();
}

QByteArray fileBytes(const TCategoryRecord& record)
{
    // The same serialization produces both the bytes that are written and the bytes compared with
    // the target, so a later run recognizes what an earlier one wrote.
    return writeCategoryFile(record);
}

}  // namespace

bool TOldDatabaseFiles::hasCategories() const
{
    for (const QString& name : categories) {
        if (!name.isEmpty())
            return true;
    }
    return false;
}

TOldDatabaseFiles findOldDatabaseFiles(const QString& folderArgument)
{
    TOldDatabaseFiles files;
    const QDir folder(folderArgument);
    // Broken links too: an old file that cannot be read is still one to tell about.
    const QStringList names = folder.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        // oldCategoryIndexOfName gives 0 for any other name, so the initializer both tests and
        // keeps the index.
        if (const int index = oldCategoryIndexOfName(name))
            takeSpelling(files.categories[size_t(index)], name, oldCategoryFileName(index), files.otherSpellings);
        else if (isOldConfigName(name))
            takeSpelling(files.config, name, oldConfigFileName(), files.otherSpellings);
    }
    return files;
}

QString deprecatedFileName(const QString& folderArgument, const QString& ownName)
{
    const QString folder = withTrailingSeparator(folderArgument);
    const QString plain = QStringLiteral("-deprecated-") + ownName;
    // A dangling link does not exist for QFileInfo::exists yet still occupies the name, hence the
    // second test.
    if (!QFileInfo::exists(folder + plain) && !QFileInfo(folder + plain).isSymLink())
        return plain;
    const qsizetype dot = plain.lastIndexOf(u'.');
    // No upper bound: the first free number wins, e.g. "-deprecated-01 Site (2).ZQ8" when
    // "-deprecated-01 Site.ZQ8" is taken.
    for (int n = 2;; ++n) {
        const QString numbered = plain.left(dot) + QStringLiteral(" (%1)").arg(n) + plain.mid(dot);
        if (!QFileInfo::exists(folder + numbered) && !QFileInfo(folder + numbered).isSymLink())
            return numbered;
    }
}

bool needsCategoryMigration(const QString& folderArgument, const TPlainToRtf& plainToRtf)
{
    const QString folder = withTrailingSeparator(folderArgument);
    const TOldDatabaseFiles files = findOldDatabaseFiles(folder);
    // Each old file is converted in memory and compared with its target; the first file whose
    // target is unfilled or already its conversion ends the scan with true.
    for (int index = 1; index <= kCategoryCount; ++index) {
        const QString& old = files.categories[size_t(index)];
        if (old.isEmpty())
            continue;
        QByteArray bytes;
        QString why;
        // An old file that cannot be read is reported by the run.
        if (!readWholeFile(folder + old, bytes, why))
            return true;
        const QByteArray conversion =
            fileBytes(oldCategoryToRecord(readOldCategoryFile(bytes), categoryNameOf(folder, index), plainToRtf));
        TFileVersion version;
        const TTarget target =
            targetState(folder + getCategoryFilenameFromIndex1to60(index), conversion, version, why);
        if (target == TTarget::Unfilled || target == TTarget::Conversion)
            return true;
    }
    return false;
}

TCategoryMigration migrateOldCategories(const QString& folderArgument, const TPlainToRtf& plainToRtf)
{
    const QString folder = withTrailingSeparator(folderArgument);
    const TOldDatabaseFiles files = findOldDatabaseFiles(folder);
    TCategoryMigration run;
    // Only category spellings go into this run's report.
    for (const QString& name : files.otherSpellings) {
        if (oldCategoryIndexOfName(name) > 0)
            run.otherSpellings << name;
    }
    TStorageContext& context = storageContext();
    // The stopped() test is what ends the run after a save failure, whose branch uses continue
    // rather than break.
    for (int index = 1; index <= kCategoryCount && !run.stopped(); ++index) {
        const QString& old = files.categories[size_t(index)];
        if (old.isEmpty())
            continue;
        const QString target = getCategoryFilenameFromIndex1to60(index);
        // Records the old file and reason; its being set is what stopped() tests.
        const auto stop = [&run, &old](const QString& why) {
            run.stoppedAt = old;
            run.stopReason = why;
        };
        QByteArray bytes;
        QString why;
        // An unreadable old file stops the whole run rather than being skipped, so the later
        // categories wait for the next start.
        if (!readWholeFile(folder + old, bytes, why)) {
            stop(why);
            break;
        }
        const TOldCategoryFile parsed = readOldCategoryFile(bytes);
        const QByteArray conversion =
            fileBytes(oldCategoryToRecord(parsed, categoryNameOf(folder, index), plainToRtf));
        TFileVersion version;
        // Told only once the old file is renamed: a run that stops before it
        // comes back to this file, and the next tells about it.
        QStringList* list = &run.converted;
        QString entry = old;
        switch (targetState(folder + target, conversion, version, why)) {
        case TTarget::Unfilled: {
            // The version is passed only when known, so the save can notice the file changing
            // after targetState looked at it.
            const TSafeSaveResult saved = safeSaveBytes(folder + target, conversion, version.known() ? &version : nullptr);
            // A failure only at deleting the backup still leaves the new file in place, so it
            // counts as written.
            if (!saved.ok() && saved.failedStep != TSafeSaveResult::TStep::DeleteBackup) {
                // A leftover temp file is removed, except after a failed restore of the original.
                if (!saved.tempFile.isEmpty() && saved.failedStep != TSafeSaveResult::TStep::RestoreOriginal)
                    QFile::remove(saved.tempFile);
                stop(target + QStringLiteral(": ") + saveFailure(saved));
                // The old file stays unrenamed, so the next start finds this category again.
                continue;
            }
            break;
        }
        // The target already holds this exact conversion from a run that stopped before renaming:
        // only the rename is left.
        case TTarget::Conversion:
            break;
        // Filled and unreadable targets are never written; the old file is renamed all the same
        // and reported in alreadyFilled, with the load state's name when unreadable.
        case TTarget::Filled:
            list = &run.alreadyFilled;
            entry = old + QStringLiteral(" (") + target + u')';
            break;
        case TTarget::Unreadable:
            list = &run.alreadyFilled;
            entry = old + QStringLiteral(" (") + target + QStringLiteral(", ") + why + u')';
            break;
        }
        // The kept name is built from the program's own spelling, not the spelling found.
        const QString kept = deprecatedFileName(folder, oldCategoryFileName(index));
        // Renaming comes only after the new file is in place: if it fails, the next run sees the
        // target as Conversion and only renames.
        if (!context.renameFile(folder + old, folder + kept)) {
            stop(QStringLiteral("the file could not be renamed to ") + kept);
            break;
        }
        *list << entry;
        // Incomplete old files are reported only when they were converted, not when their target
        // was left as it was.
        if (list == &run.converted && !parsed.complete())
            run.incomplete << old + QStringLiteral(": ") + parsed.problems.join(QStringLiteral("; "));
    }
    syncFolder(folder);
    return run;
}

TConfigMigration migrateOldConfig(const QString& folderArgument)
{
    const QString folder = withTrailingSeparator(folderArgument);
    TConfigMigration run;
    const TOldDatabaseFiles files = findOldDatabaseFiles(folder);
    // Without an old settings file, found stays false and configResult gives an empty text.
    if (files.config.isEmpty())
        return run;
    run.found = true;
    run.fileName = files.config;
    QByteArray bytes;
    QString why;
    if (!readWholeFile(folder + files.config, bytes, why)) {
        run.failed << files.config + QStringLiteral(": ") + why;
        return run;
    }
    const TOldConfigFile config = readOldConfigFile(bytes);
    // As in deprecatedFileName, a dangling link counts as present.
    const auto missing = [&folder](const QString& name) {
        return !QFileInfo::exists(folder + name) && !QFileInfo(folder + name).isSymLink();
    };
    const auto note = [&run](const QString& name, bool written) {
        if (written)
            run.written << name;
        else
            run.failed << name + QStringLiteral(": the file could not be written");
    };
    // Each settings file is written only when absent; an existing one is neither replaced nor
    // listed in written.
    for (int c = 1; c <= kColumnCount; ++c) {
        const QString name = QStringLiteral("Column%1.xml").arg(c);
        if (!missing(name))
            continue;
        TColumn column;
        clearColumn(column);
        for (int n = 1; n <= kCategoriesPerColumn; ++n) {
            column.category(n).categoryName = config.columnNames[size_t(c - 1)][size_t(n - 1)];
            // Every category gets the normal color, as the old settings hold only names.
            column.category(n).categoryColor = CATEGORYNORMAL;
        }
        note(name, writeColumnFile(column, folder + name, true));
    }
    if (missing(QStringLiteral("Backup.xml"))) {
        TBackupInfo info;
        setBackupDefaults(folder, info);
        // A blank or whitespace-only old path keeps the default from setBackupDefaults.
        if (!config.backupPath.trimmed().isEmpty())
            info.backupPath = config.backupPath;
        if (!config.backupLastPath.trimmed().isEmpty())
            info.backupLastPath = config.backupLastPath;
        note(QStringLiteral("Backup.xml"), saveBackupFile(info, folder + QStringLiteral("Backup.xml"), true));
    }
    if (missing(QStringLiteral("Plugins.xml"))) {
        TPluginList plugins;
        clearPluginList(plugins);
        // Plugin slots 1 to 10 take config.plugins[0] to [9].
        for (int a = 1; a <= 10; ++a)
            plugins.slot(a) = config.plugins[size_t(a - 1)];
        note(QStringLiteral("Plugins.xml"), savePluginFile(plugins, folder + QStringLiteral("Plugins.xml"), true));
    }
    if (missing(QStringLiteral("User.xml"))) {
        TUser user;
        // User.xml gets only defaults; nothing is taken from the old file.
        setUserDefaults(folder, user);
        note(QStringLiteral("User.xml"), saveUserFile(user, folder + QStringLiteral("User.xml"), true));
    }
    // After any failed write the old file keeps its name, so the next start tries again; files
    // written now are then skipped as present.
    if (!run.failed.isEmpty())
        return run;
    const QString kept = deprecatedFileName(folder, oldConfigFileName());
    // A failed rename lands in failed, so keptAs stays empty, done() is false and configResult
    // reports it.
    if (storageContext().renameFile(folder + files.config, folder + kept))
        run.keptAs = kept;
    else
        run.failed << files.config + QStringLiteral(": the file could not be renamed to ") + kept;
    syncFolder(folder);
    return run;
}

namespace MigrationTexts {

QString conversionQuestion()
{
    return QStringLiteral("A database of an older Folivo Version was found!\r\nDo you want to convert the database "
                          "to the new Version?");
}

QString conversionDeclined()
{
    return QStringLiteral("Without conversion to the new database Folivo cannot be\r\nstarted! Folivo will exit now!");
}

QString categoriesResult(const TCategoryMigration& run)
{
    QString text;
    // A stopped run names the old file and the reason; otherwise the success text is used.
    if (run.stopped()) {
        text = QStringLiteral("The conversion of the old database stopped at the file ") + run.stoppedAt +
               QStringLiteral(":\r\n") + run.stopReason +
               QStringLiteral("\r\nThe categories converted before it are kept. Folivo converts the others at its "
                              "next start.");
    } else {
        text = QStringLiteral("The conversion to the new database Folivo was successfull!\r\nAll files of the old "
                              "database have been renamed with '-deprecated-'\r\nand can be deleted.");
    }
    const QString joint = QStringLiteral("\r\n  ");
    // Each further section is added only when it has entries, one entry per indented line.
    if (!run.alreadyFilled.isEmpty())
        text += QStringLiteral("\r\n\r\nThese categories already held notes and were not overwritten; their old "
                               "files were renamed all the same and can be opened as text:") +
                joint + run.alreadyFilled.join(joint);
    if (!run.incomplete.isEmpty())
        text += QStringLiteral("\r\n\r\nThese old files were incomplete; all the text they held was converted:") +
                joint + run.incomplete.join(joint);
    if (!run.otherSpellings.isEmpty())
        text += QStringLiteral("\r\n\r\nThese old files were left as they are, because a file of the same name in "
                               "other letter case was converted:") +
                joint + run.otherSpellings.join(joint);
    return text;
}

QString configResult(const TConfigMigration& run)
{
    // Empty when there was no old settings file or nothing failed; a failed rename is also in
    // failed and so gets reported.
    if (!run.found || run.failed.isEmpty())
        return QString();
    const QString joint = QStringLiteral("\r\n  ");
    return QStringLiteral("The settings of the old database could not be converted completely:") + joint +
           run.failed.join(joint) + QStringLiteral("\r\nThe file ") + run.fileName +
           QStringLiteral(" is kept, and Folivo tries again at its next start.");
}

}  // namespace MigrationTexts
