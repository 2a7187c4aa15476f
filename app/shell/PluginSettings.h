#pragma once

#include "LoadSavePlugins.h"
#include "RunState.h"

#include <QString>

// The plug-in list of the main program with its file, Plugins.xml. A file the
// user chose not to repair is read as far as it goes and never written again
// in this run.
class TPluginSettings
{
public:
    TPluginSettings(const QString& dataFolder, TRunState& state);

    TPluginList& list() { return m_list; }
    bool isFileDamaged() const { return m_fileDamaged; }

    void loadPlugins();
    void savePlugins();
    // Fills the slots the program brings a default for and saves when that
    // changed anything. The timer slot points to the timer tool of the folder Plugins.
    void checkAndSavePlugins();
    // The program of the timer slot, from the plug-in settings read afresh.
    QString timerToolPath();

    static constexpr int kTimerSlot = 3;
    // The first timer tool found in the folder Plugins, else the name the slot expects.
    static QString defaultTimerToolPath(const QString& dataFolder);

private:
    QString fileName() const;

    QString m_dataFolder;
    TRunState& m_state;
    TPluginList m_list;
    bool m_fileDamaged = false;
};
