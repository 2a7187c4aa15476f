#include "workspace/SaveFailurePolicy.h"

#include "AppMessages.h"

bool saveWithFailurePolicy(TRunState& state, const QString& fileName, bool& changed,
                           const std::function<bool(bool noWait)>& save)
{
    for (;;) {
        bool saved = false;
        try {
            saved = save(state.SaveErrorShown);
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
