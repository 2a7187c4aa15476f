#pragma once

#include "RunState.h"

#include <QString>

#include <functional>

class TColumns;

// The column files as locks between instances on one data folder. A column is
// taken (its file marked read-only, its dirty flag set), changed in memory and
// released at once: saved, or given back unchanged. Before it is taken, a
// column that another instance saved in the meantime is read again.
class TColumnLocks
{
public:
    struct THooks
    {
        std::function<void()> refreshColumns;  // the category buttons show the records again
        std::function<void()> beep;
    };

    TColumnLocks(TColumns& columns, TRunState& state);
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    // The file's time differs from the one this instance last read or wrote.
    bool ReiheZeitstempelGeändert(int number);
    bool Reihe1ZeitstempelGeändert() { return ReiheZeitstempelGeändert(1); }
    bool Reihe2ZeitstempelGeändert() { return ReiheZeitstempelGeändert(2); }
    bool Reihe3ZeitstempelGeändert() { return ReiheZeitstempelGeändert(3); }
    bool IstReiheSchreibgeschützt(int number);
    bool IstReihe1Schreibgeschützt() { return IstReiheSchreibgeschützt(1); }
    bool IstReihe2Schreibgeschützt() { return IstReiheSchreibgeschützt(2); }
    bool IstReihe3Schreibgeschützt() { return IstReiheSchreibgeschützt(3); }
    bool AktuelleReiheZeitstempelGeändert();
    bool AktuelleReiheSchreibgeschützt();
    // Read-only without this instance having changed it: another instance's lock.
    bool AktuelleReiheSchreibgeschütztUndNichtSelberGeändert();

    void testColumnsTimestampAndReloadIfChanged();

    bool lockColumn();
    bool lockAllColumns();
    void UNlockColumnAndSave();
    void UNlockAllColumnsAndSave();
    void unlockColumnUnchanged();

private:
    bool foreignLock(int number);
    void releaseBySaving(int number);
    void reload(int number);
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    TColumns& m_columns;
    TRunState& m_state;
    THooks m_hooks;
};

// The question when another instance holds a file: OK leaves its lock, Ignore breaks it.
QString columnWriteProtectedQuestion();
QString categoryWriteProtectedQuestion();
