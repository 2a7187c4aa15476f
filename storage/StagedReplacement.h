#pragma once

#include "FileCopy.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A verified copy of a set of files waits in a stage folder and then takes the
// place of the files of the same names, one file after another. A replaced
// file keeps a second name in the stage's "replaced/" folder until all are in
// place, so a failure can put every old file back.
//
// With a journal the replacement also survives a crash or a power cut in the
// middle: before the first file is replaced, the stage gets a journal of every
// name with the MD5 digest of its new content and whether a file of that name
// was there before, flushed to the disk. The next start finds the journal and
// either finishes the replacement, when every new content is still whole, or
// puts the old files back, so the folder never stays half old and half new.

enum class TStageJournal { None, Written };

struct TStageReplacement
{
    QString failedName;      // the file that could not be put in place; "" on success
    bool stageKept = false;  // the old files could not all be put back: they stay in the stage
};

TStageReplacement replaceFromStage(const QString& stage, const QString& folder, const QStringList& names,
                                   TFileCopyOperations& operations, TStageJournal journal);

// Removes a stage that is no longer needed, its journal last, so a crash
// while it goes never leaves old files without the journal that tells about them.
void discardStage(const QString& stage);

struct TStageJournalEntry
{
    QString name;
    QString checksum;  // MD5 of the new content, 32 upper-case hexadecimal digits
    bool existed = false;
};
inline constexpr char kStageJournalName[] = "journal";
inline constexpr char kStageAsideFolder[] = "replaced";
QByteArray stageJournalBytes(const std::vector<TStageJournalEntry>& entries);
// False when the bytes are not a whole journal (one cut off while written:
// then nothing had been replaced yet).
bool parseStageJournal(const QByteArray& bytes, std::vector<TStageJournalEntry>& entries);

// What the start-up found of restores that did not end.
struct TInterruptedRestore
{
    enum class TOutcome {
        NothingReplaced,  // cut off before the first file was replaced; the stage is gone
        Completed,        // every new file was whole: all of them are in place now
        RolledBack,       // the new files could not be verified: the old ones are back
        Kept,             // neither was possible: the stage stays, with the old files in it
    };
    QString stage;
    TOutcome outcome = TOutcome::Kept;
};

// Finishes or undoes every interrupted restore in the data folder. Does
// nothing while another program works on the folder: its restore may be running.
std::vector<TInterruptedRestore> recoverInterruptedRestores(const QString& folder);
