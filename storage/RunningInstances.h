#pragma once

#include <QByteArray>
#include <QString>

// Every running program marks its data folder for as long as it runs: a
// record lock on one byte of the hidden file ".fv-instances.lock" there.
// Record locks are kept by the file server on a network folder too, and the
// system drops them when a process ends, also by a crash, so a mark never
// outlives its program.
//
// Programs on two hosts of one share, or in two containers, can have the same
// process id, so a mark takes the first free byte from one its host and
// process id suggest, and a program tells its own mark from others' by the
// descriptor that holds it, never by a process id. Older programs locked the
// byte at their process id and count every other lock as another program:
// marks stay above every process id, so the two never take each other's byte.

// Who runs a program, as far as it can tell.
struct TInstanceIdentity
{
    QByteArray host;
    qint64 processId = 0;
};
TInstanceIdentity currentInstanceIdentity();

// The bytes marks take: above the largest process id Linux gives (2^22) and
// below 2^31, which every network lock protocol can address.
inline constexpr qint64 kFirstInstanceSlot = qint64(1) << 22;
inline constexpr qint64 kInstanceSlotCount = qint64(1) << 24;
// The byte a mark tries first.
qint64 preferredInstanceSlot(const TInstanceIdentity& identity);

class TInstanceMark
{
public:
    explicit TInstanceMark(const QString& dataFolder, const TInstanceIdentity& identity = currentInstanceIdentity());
    ~TInstanceMark();
    TInstanceMark(const TInstanceMark&) = delete;
    TInstanceMark& operator=(const TInstanceMark&) = delete;

    bool held() const { return m_fd >= 0; }
    // The locked byte; -1 when the mark is not held.
    qint64 slot() const { return m_slot; }
    // Whether any other program marks the folder: every lock but this one counts.
    bool othersWorkHere() const;

private:
    int m_fd = -1;
    qint64 m_slot = -1;
};

QString instanceMarkFileName(const QString& dataFolder);

// Whether a program other than this one marks the data folder. This process's
// mark may be held by the program while the dialog library, with its own copy
// of this code, asks: it is found among the process's open descriptors.
bool anotherInstanceWorksOn(const QString& dataFolder);

// The first category or column file that carries a lock (the read-only mark),
// "" when none does. Called after this program has saved, so every lock found
// is another program's (or one left behind by a crash).
QString firstLockedDataFile(const QString& dataFolder);
