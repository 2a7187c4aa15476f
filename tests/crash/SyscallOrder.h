#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a system-call trace (strace -f -y) and names every step inside one
// folder that a power cut could turn into an empty or half-written data file:
//   - a data file opened for writing in place (truncated, or written without
//     being created new),
//   - a file renamed over another name before its last write was flushed,
//   - a file written but never flushed after its last write,
//   - a rename or creation in the folder with no flush of the folder after it.
// Temporary names of saves (_nw_, _ds_, _kept_) and the folder itself are no
// data files.
struct TSyscallOrder
{
    QStringList faults;
    int renames = 0;       // renames into data files
    int creations = 0;     // data files created new
    int fileSyncs = 0;
    int folderSyncs = 0;
};

TSyscallOrder checkSyscallOrder(const QByteArray& trace, const QString& folder);
