#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// What an interrupted save can leave beside a data file: its old content as
// data + "_ds_" + GUID + ".tmp" and its new content as data + "_nw_" + GUID + ".tmp".
// And what an exchange of two category files by three renames can leave: the
// upper file's content as upper + "_Rename_" + GUID + ".tmp" (the upper file
// or the one below it missing), or, from older versions, as "Rename_" + GUID +
// ".tmp" that does not tell its file. Run before any missing data file is created.
struct TRecoveryReport
{
    struct TRestored
    {
        QString dataFile;
        QString from;  // the leftover whose content is now under the data file's name
    };
    std::vector<TRestored> restored;
    // Exchanges cut off between their renames, undone: each file is back under its own name.
    struct TExchangeUndone
    {
        QString lower;
        QString upper;
        QString leftover;
    };
    std::vector<TExchangeUndone> exchangesUndone;
    // Leftovers holding content that no data file has, under the names they are
    // kept by now (no longer matched by a later recovery, so told about once).
    QStringList kept;
    QStringList removed;  // leftovers equal to their data file

    bool isEmpty() const
    {
        return restored.empty() && exchangesUndone.empty() && kept.isEmpty() && removed.isEmpty();
    }
};

TRecoveryReport recoverInterruptedSaves(const QString& folder);

// True when the bytes end with the end tag of the root that they open, so a
// file cut off while being written does not count.
bool holdsCompleteContent(const QByteArray& bytes);
