#pragma once

#include "LoadSaveColumn.h"

#include <QString>

#include <array>

// The file operations an exchange of two category files is made of. The real
// ones act on the file system; a test puts its own in to make any step fail or
// to change a file between two steps.
class TCategoryFileOperations
{
public:
    enum class TExchange { Exchanged, Unsupported, Failed };

    virtual ~TCategoryFileOperations() = default;
    virtual bool isReadOnly(const QString& fileName);
    virtual bool setReadOnly(const QString& fileName, bool readOnly);
    // Both names change places in one step, so neither is ever missing.
    // Unsupported where the file system cannot do that (some network shares).
    virtual TExchange exchange(const QString& first, const QString& second);
    // Fails when the target exists.
    virtual bool rename(const QString& from, const QString& to);
    virtual bool exists(const QString& fileName);
    // MD5 as 32 upper-case hexadecimal digits; empty when the file cannot be read.
    virtual QString checksum(const QString& fileName);
    // A new modification time, so every instance sees that the file changed.
    virtual bool touch(const QString& fileName);
};

TCategoryFileOperations& realCategoryFileOperations();

struct TSwitchRequest
{
    QString dataFolder;
    QString scratchName;  // the run's "Rename_" name, used where files cannot be exchanged in one step
    int first = 0;        // global indices 1..60 of two neighbouring categories: first is this
    int second = 0;       // instance's own (locked) category, second the neighbour it trades places with
};

struct TSwitchResult
{
    bool exchanged = false;     // files and column entries changed places, verified by their checksums
    bool secondLocked = false;  // another instance is changing the neighbour: nothing was done, nothing said
    QString keptScratch;        // a failed exchange left a category under the scratch name: never delete it
};

// Exchanges the files of two neighbouring categories (also across the column
// borders 20/21 and 40/41) and, only after the checksums prove the exchange,
// their names and colours in the column records. Every failure is told to the
// user through the storage context, naming the files concerned.
//
// The neighbour's lock (its read-only mark) is tested and taken right before
// the exchange and given back with the mover's own after it, so no other
// instance starts to change the neighbour while its file moves.
//
// Where the file system cannot exchange two names in one step, three renames
// go through the scratch name of the upper file, upper file name + "_" + the
// scratch name's own name ("02-01-Category.nbw_Rename_{GUID}.tmp"): a leftover
// of an exchange cut off there tells the start-up which two files it was
// between (see recoverInterruptedSaves). The renaming instance holds a lock
// (flock) on the moving file meanwhile, so another start leaves it alone.
TSwitchResult switchCategory(const TSwitchRequest& request, std::array<TColumn*, kColumnCount> columns,
                             TCategoryFileOperations& operations = realCategoryFileOperations());

// The error box of a move that could not be made, with its step 1 to 5.
QString couldNotMoveCategoryMessage(int step);

// The scratch name an exchange of the category files of the upper index and
// the one below it uses beside the upper file.
QString exchangeScratchName(const QString& dataFolder, int upperIndex, const QString& runScratchName);
