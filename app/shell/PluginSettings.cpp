#include "shell/PluginSettings.h"

#include "AppMessages.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "workspace/SaveFailurePolicy.h"

TPluginSettings::TPluginSettings(const QString& dataFolder, TRunState& state)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_state(state)
{
}

QString TPluginSettings::fileName() const
{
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
        break;
    case RESULT_ERRORINDEX:
    case RESULT_ERRORPARSE:
    case RESULT_ERROREMPTY:
        if (!repairDamagedFile(fileName(), QStringLiteral("Plugins.xml"), pluginFileDescription(),
                               m_list.pluginsInternalLoadSaveState, QStringLiteral("Plugins"))) {
            m_fileDamaged = true;
            return;
        }
        clearPluginList(m_list);
        break;
    }
    m_state.dirty.plugins = true;
    savePlugins();
}

void TPluginSettings::savePlugins()
{
    if (!m_state.dirty.plugins || m_fileDamaged)
        return;
    const QString file = fileName();
    saveWithFailurePolicy(m_state, file, m_state.dirty.plugins,
                          [&](bool noWait) { return savePluginFile(m_list, file, noWait); });
}
