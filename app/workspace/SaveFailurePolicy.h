#pragma once

#include "RunState.h"

#include <QString>

#include <functional>

// What every writer of the program does when a save fails: the change stays
// marked (so the exit tries again), "Exit (No Save)" becomes available, and the
// user is asked whether to try again once per streak of failures; the streak
// ends with the next save that succeeds.
//
// save(noWait) writes the file and returns true on success; noWait is set once
// the user has been told of a failure in this streak, so later writers skip
// their own waits. Returns true when the file was written; changed is cleared
// only then.
bool saveWithFailurePolicy(TRunState& state, const QString& fileName, bool& changed,
                           const std::function<bool(bool noWait)>& save);

// Before the saves on the way out: a streak the user was asked about earlier
// is asked about once more, since what is not written now is lost.
void beginExitSaves(TRunState& state);
