#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What an interrupted save can leave beside a data file: its old content as
// data + "_ds_" + GUID + ".tmp" and its new content as data + "_nw_" + GUID + ".tmp".
// Run before any missing data file is created.
struct TRecoveryReport
{
    struct TRestored
    {
        QString dataFile;
        QString from;  // the leftover whose content is now under the data file's name
    };
    std::vector<TRestored> restored;
    // Leftovers holding content that no data file has, under the names they are
    // kept by now (no longer matched by a later recovery, so told about once).
    QStringList kept;
    QStringList removed;  // leftovers equal to their data file

    bool isEmpty() const { return restored.empty() && kept.isEmpty() && removed.isEmpty(); }
};

TRecoveryReport recoverInterruptedSaves(const QString& folder);

// True when the bytes end with the end tag of the root that they open, so a
// file cut off while being written does not count.
bool holdsCompleteContent(const QByteArray& bytes);
