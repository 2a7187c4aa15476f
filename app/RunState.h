#pragma once

// Program-wide state of one run, shared by the subsystems of the main window.
struct TDirtyFlags
{
    bool user = false;
    bool category = false;
    bool column1 = false;
    bool column2 = false;
    bool column3 = false;
    bool plugins = false;
    bool calendar = false;
    bool reminderConfig = false;
    bool reminderData = false;

    bool& column(int number) { return number == 2 ? column2 : number == 3 ? column3 : column1; }
    void clearAll() { *this = TDirtyFlags(); }
    bool any() const
    {
        return user || category || column1 || column2 || column3 || plugins || calendar || reminderConfig ||
               reminderData;
    }
};

struct TRunState
{
    TDirtyFlags dirty;
    bool firstStart = false;
    bool emergency = false;
    // Set after the first file-error message of a run; cleared by the next successful save.
    bool SaveErrorShown = false;
    bool startMinimised = false;
    bool restart = false;
    bool missingFilesCompleted = false;
    bool windowBeingCreated = false;
    // Set while font sizes and the zoom are applied to the page elements: their
    // change signals are no edits then.
    bool fontAdjusting = false;
    // The session ends from outside (logout, kill): saves are tried once, without
    // questions or waits, and what still fails is reported on standard error.
    bool sessionEnding = false;
    // Offered once a save failed, so the user can leave without saving.
    bool exitNoSaveEnabled = false;
};
