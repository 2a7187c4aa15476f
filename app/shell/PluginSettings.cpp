/*
 * Reads and writes the plugin list in Plugins.xml in the data folder, and makes sure the timer
 * slot names a tool. loadPlugins reacts to the load result. A locked file ends the program. A
 * damaged file is offered for repair; if it is not repaired, the list is marked damaged and
 * nothing is saved for the rest of the run. A missing or repaired file is written anew with the
 * timer slot filled. The dirty flag in the shared run state gates every save.
 */
#include "shell/PluginSettings.h"

#include "AppMessages.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "workspace/SaveFailurePolicy.h"

#include <QFileInfo>

TPluginSettings::TPluginSettings(const QString& dataFolder, TRunState& state)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_state(state)
{
}

QString TPluginSettings::fileName() const
{
    // The constructor gave the folder a trailing separator, so plain joining is enough.
    return m_dataFolder + QStringLiteral("Plugins.xml");
}

void TPluginSettings::loadPlugins()
{
    loadPluginFile(fileName(), m_list);
    switch (m_list.pluginsInternalLoadSaveState) {
    case RESULT_LOADSAVEOKAY:
        return;
    case RESULT_ERRORLOCKED:
        AppMessages::showLoadErrorFileLocked(fileName());
        storageContext().emergencyExit();
        return;
    case RESULT_ERRORNOTEXISTS:
        // A missing file falls through to be filled and written.
        break;
    case RESULT_ERRORINDEX:
    case RESULT_ERRORPARSE:
    case RESULT_ERROREMPTY:
        if (!repairDamagedFile(fileName(), QStringLiteral("Plugins.xml"), pluginFileDescription(),
                               m_list.pluginsInternalLoadSaveState, QStringLiteral("Plugins"))) {
            m_fileDamaged = true;
            return;
        }
        // After a repair the list starts empty, and the timer slot is filled below.
        clearPluginList(m_list);
        break;
    }
    // Forced dirty so the file is written even when the timer slot needs no change.
    m_state.dirty.plugins = true;
    checkAndSavePlugins();
    savePlugins();
}

QString TPluginSettings::defaultTimerToolPath(const QString& dataFolder)
{
    const QString plugins = withTrailingSeparator(dataFolder) + QStringLiteral("Plugins/");
    // The first candidate that exists as a file wins; when none does, the default name in the same
    // folder is returned unchecked.
    for (const char* name : {"Briskotimer", "Brisko-Timer", "Sonvo Timer", "Sonvo-Timer"}) {
        const QString candidate = plugins + QLatin1String(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return plugins + QStringLiteral("SonvoTimer");
}

void TPluginSettings::checkAndSavePlugins()
{
    if (m_fileDamaged)
        return;
    TPlugin& timer = m_list.slot(kTimerSlot);
    // A slot the user cleared (path " - ") stays empty.
    if (timer.pluginPath != QLatin1String(" - ") && (timer.pluginName.isEmpty() || timer.pluginPath.isEmpty())) {
        timer.pluginName = QStringLiteral("Sonvo-Timer");
        timer.pluginPath = defaultTimerToolPath(m_dataFolder);
        timer.pluginOption.clear();
        m_state.dirty.plugins = true;
    }
    savePlugins();
}

QString TPluginSettings::timerToolPath()
{
    // Reads the file again on every call, so it always works from the file's present content.
    loadPlugins();
    if (!m_fileDamaged)
        checkAndSavePlugins();
    return m_list.slot(kTimerSlot).pluginPath.trimmed();
}

void TPluginSettings::savePlugins()
{
    if (!m_state.dirty.plugins || m_fileDamaged)
        return;
    const QString file = fileName();
    // The policy gets the dirty flag by reference and a save callback that takes the noWait
    // choice.
    saveWithFailurePolicy(m_state, file, m_state.dirty.plugins,
                          [&](bool noWait) { return savePluginFile(m_list, file, noWait); });
}
