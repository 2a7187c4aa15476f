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

private:
    QString fileName() const;

    QString m_dataFolder;
    TRunState& m_state;
    TPluginList m_list;
    bool m_fileDamaged = false;
};
