/*
 * Retries a save until it succeeds, the user declines another try, or the failure was already
 * reported; an exception from save counts as a failure.
 */
#include "workspace/SaveFailurePolicy.h"

#include "AppMessages.h"

#include <cstdio>

bool saveWithFailurePolicy(TRunState& state, const QString& fileName, bool& changed,
                           const std::function<bool(bool noWait)>& save)
{
    for (;;) {
        bool saved = false;
        try {
            // noWait once this streak was reported or the session is ending.
            saved = save(state.SaveErrorShown || state.sessionEnding);
        } catch (...) {
            saved = false;
        }
        if (saved) {
            changed = false;
            state.SaveErrorShown = false;
            return true;
        }
        changed = true;
        state.exitNoSaveEnabled = true;
        // On session end the failure is only printed, never asked about.
        if (state.sessionEnding) {
            std::fprintf(stderr, "Folivo: could not save %s\n", qPrintable(fileName));
            return false;
        }
        if (state.SaveErrorShown)
            return false;
        if (!AppMessages::askYesNo(AppMessages::saveRetryQuestion(fileName))) {
            state.SaveErrorShown = true;
            return false;
        }
    }
}

void beginExitSaves(TRunState& state)
{
    state.SaveErrorShown = false;
}
