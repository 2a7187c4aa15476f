#pragma once

#include <QString>

#include <sys/types.h>
#include <unistd.h>

// Every running program marks its data folder for as long as it runs: a
// record lock on the byte at its process id in the hidden file
// ".fv-instances.lock" there. Record locks are kept by the file server on a
// network folder too, and the system drops them when a process ends, also by
// a crash, so a mark never outlives its program.
class TInstanceMark
{
public:
    // slot: the byte to lock; the process id in the program.
    explicit TInstanceMark(const QString& dataFolder, qint64 slot = ::getpid());
    ~TInstanceMark();
    TInstanceMark(const TInstanceMark&) = delete;
    TInstanceMark& operator=(const TInstanceMark&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

QString instanceMarkFileName(const QString& dataFolder);

// Whether a program other than the one holding ownSlot marks the data folder.
bool anotherInstanceWorksOn(const QString& dataFolder, qint64 ownSlot = ::getpid());

// The first category or column file that carries a lock (the read-only mark),
// "" when none does. Called after this program has saved, so every lock found
// is another program's (or one left behind by a crash).
QString firstLockedDataFile(const QString& dataFolder);
