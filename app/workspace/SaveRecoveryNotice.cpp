/*
 * Runs the two recovery passes on the data folder and reports each result in a message: first
 * interrupted restores from a backup, then interrupted saves and category moves. Only a restore
 * that could neither be finished nor undone is shown as an error; the rest are information. Files
 * holding leftover content are listed together in one last message.
 */
#include "workspace/SaveRecoveryNotice.h"

#include "AppMessages.h"
#include "SaveRecovery.h"
#include "StagedReplacement.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Each outcome maps to its own text; Kept leaves the switch and gets the text naming the folder of
// replaced files, with native separators.
QString interruptedRestoreMessage(const TInterruptedRestore& restore)
{
    const QString start = QStringLiteral("The recovery of your data from a backup did not end the last time. ");
    switch (restore.outcome) {
    case TInterruptedRestore::TOutcome::NothingReplaced:
        return start + QStringLiteral("It had not replaced any file yet: your data is as it was before. Recover "
                                      "again if you want the data of the backup.");
    case TInterruptedRestore::TOutcome::Completed:
        return start + QStringLiteral("Folivo has now put the remaining files of the backup in place: all your "
                                      "Categories and settings are those of the backup.");
    case TInterruptedRestore::TOutcome::RolledBack:
        return start + QStringLiteral("The files copied from the backup could not be verified, so Folivo has put "
                                      "back the files as they were before: your data is as it was before the "
                                      "recovery. Recover again if you want the data of the backup.");
    case TInterruptedRestore::TOutcome::Kept:
        break;
    }
    return start + QStringLiteral("Folivo could neither finish nor undo it, so some of your files may be those of "
                                  "the backup and some not. The files it had replaced are kept in the folder:\r\n%1"
                                  "\r\nRecover again from the backup, or copy back the files you need from there.")
                       .arg(QDir::toNativeSeparators(restore.stage));
}

}  // namespace

void recoverInterruptedSavesAndTell(const QString& dataFolder)
{
    // First the whole database as one, then single files.
    for (const TInterruptedRestore& restore : recoverInterruptedRestores(dataFolder)) {
        // Kept means mixed data, hence an error rather than information.
        if (restore.outcome == TInterruptedRestore::TOutcome::Kept)
            AppMessages::showError(interruptedRestoreMessage(restore));
        else
            AppMessages::showInformation(interruptedRestoreMessage(restore));
    }
    // Runs after the restores, so it sees the folder as they left it.
    const TRecoveryReport report = recoverInterruptedSaves(dataFolder);
    // Each undone move names the upper, lower and leftover files by file name only, without
    // folders.
    for (const TRecoveryReport::TExchangeUndone& undone : report.exchangesUndone) {
        AppMessages::showInformation(
            QStringLiteral("Moving a category did not end the last time: the category of %1 was left in %2. Folivo "
                           "has put the categories of %3 and %1 back where they were before the move. Move the "
                           "category again if you still want it elsewhere.")
                .arg(QFileInfo(undone.upper).fileName(), QFileInfo(undone.leftover).fileName(),
                     QFileInfo(undone.lower).fileName()));
    }
    // Each restored file names the copy it was taken from.
    for (const TRecoveryReport::TRestored& restored : report.restored) {
        AppMessages::showInformation(
            QStringLiteral("The file %1 was missing after a save that did not end. Folivo has put it back from "
                           "%2, the newest complete copy that save left behind.")
                .arg(QFileInfo(restored.dataFile).fileName(), QFileInfo(restored.from).fileName()));
    }
    // Without kept files there is no last message.
    if (report.kept.isEmpty())
        return;
    QStringList names;
    for (const QString& kept : report.kept)
        names << QFileInfo(kept).fileName();
    // All kept files go into one message, one name per line, with the data folder given once.
    AppMessages::showInformation(
        QStringLiteral("A save or a move of categories that did not end left content behind that differs from the "
                       "saved files. It is kept in these files of the folder %1:\r\n%2\r\n\r\nOpen them with a text "
                       "editor to take over what you still need, then delete them.")
            .arg(dataFolder, names.join(QStringLiteral("\r\n"))));
}
