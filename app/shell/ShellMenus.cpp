/*
 * Builds the main and symbol pop-up menus from the command table's actions and recomputes item
 * visibility on every aboutToShow, through ShellRules and the state hooks. The constructor runs
 * first, then addCommandsFromTable once the table holds its actions. The ten plug-in items are
 * created during that fill and relabelled from pluginNames each time the symbol menu opens.
 */
#include "shell/ShellMenus.h"

#include "commands/CommandTable.h"
#include "commands/WindowCommands.h"
#include "shell/ShellRules.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TShellMenus::TShellMenus(QWidget* parent, TCommandTable& commands) : QObject(parent), m_commands(commands)
{
    m_main = new QMenu(parent);
    m_main->setObjectName(QStringLiteral("pmnMainMenu"));
    m_symbol = new QMenu(parent);
    m_symbol->setObjectName(QStringLiteral("pmnSymbolMenu"));
    // A command that waits for a later version says so on its item.
    m_main->setToolTipsVisible(true);
    m_symbol->setToolTipsVisible(true);
    connect(m_main, &QMenu::aboutToShow, this, &TShellMenus::pmnMainMenuOnPopup);
    connect(m_symbol, &QMenu::aboutToShow, this, &TShellMenus::pmnSymbolMenuOnPopup);
}

void TShellMenus::addCommandsFromTable()
{
    addCommands(m_main, mainMenuCommands());
    addCommands(m_symbol, symbolMenuCommands());
}

void TShellMenus::addCommands(QMenu* menu, const QStringList& names)
{
    // The main menu never gets plug-in items. For the symbol menu the flag stays false until its
    // first separator, so the first empty name both adds a separator and places the ten hidden
    // plug-in items after it.
    bool pluginsPlaced = menu != m_symbol;
    for (const QString& name : names) {
        if (!name.isEmpty()) {
            menu->addAction(m_commands.action(name));
            continue;
        }
        menu->addSeparator();
        if (pluginsPlaced)
            continue;
        // The plug-in items sit between the symbol menu's first two separators.
        pluginsPlaced = true;
        for (int number = 1; number <= 10; ++number) {
            QAction* item = menu->addAction(QString());
            item->setObjectName(QStringLiteral("mnuPlugin%1").arg(number));
            item->setVisible(false);
            // number is captured by value, so each item passes its own fixed number to the plugin
            // hook whatever text it shows.
            connect(item, &QAction::triggered, this, [this, number]() {
                if (m_hooks.plugin)
                    m_hooks.plugin(number);
            });
            m_pluginItems << item;
        }
    }
}

QAction* TShellMenus::action(const QString& name) const
{
    for (QMenu* menu : {m_main, m_symbol}) {
        for (QAction* item : menu->actions()) {
            // The first match wins, searching the main menu before the symbol menu.
            if (item->objectName() == name)
                return item;
        }
    }
    return nullptr;
}

void TShellMenus::pmnMainMenuOnPopup()
{
    const ShellRules::TMainMenuState state = ShellRules::mainMenuState(
        ask(m_hooks.freeformOn), ask(m_hooks.searchTextEmpty, true), ask(m_hooks.toolbarShown, true));
    m_commands.refresh();
    action(QStringLiteral("mnuShowMenu"))->setVisible(state.showMenuVisible);
    action(QStringLiteral("mnuHideMenu"))->setVisible(state.hideMenuVisible);
}

void TShellMenus::pmnSymbolMenuOnPopup()
{
    // Texts and plug-ins are refreshed before the state is read, so pluginsDamaged and pluginNames
    // reflect the reload just done.
    call(m_hooks.translateOnce);
    call(m_hooks.reloadPlugins);
    const ShellRules::TSymbolMenuState state = ShellRules::symbolMenuState(
        ask(m_hooks.minimized), ask(m_hooks.freeformOn), ask(m_hooks.maximizedFieldOn), ask(m_hooks.pluginsDamaged));
    m_commands.refresh();
    action(QStringLiteral("mnuSymbolStayOnTop"))->setVisible(state.stayOnTopVisible);
    action(QStringLiteral("mnuRestore"))->setVisible(state.restoreVisible);
    action(QStringLiteral("mnuSymbolMinimize"))->setVisible(state.minimizeVisible);
    QAction* configure = action(QStringLiteral("mnuConfigurePlugins"));
    configure->setVisible(state.configurePluginsVisible);
    configure->setEnabled(state.configurePluginsEnabled);
    QAction* skin = action(QStringLiteral("mnuSkin"));
    skin->setVisible(state.skinVisible);
    skin->setEnabled(state.skinEnabled);
    const QStringList names = m_hooks.pluginNames ? m_hooks.pluginNames() : QStringList();
    for (int i = 0; i < m_pluginItems.size(); ++i) {
        // value(i) gives an empty string past the end of the list, so with three names items four
        // to ten stay hidden; a name of only spaces is hidden too.
        const QString name = names.value(i);
        m_pluginItems[i]->setText(name);
        m_pluginItems[i]->setVisible(state.pluginItemsVisible && !name.trimmed().isEmpty());
    }
}

void TShellMenus::popupMainMenu(const QPoint& global)
{
    m_main->popup(global);
}

void TShellMenus::popupSymbolMenu(const QPoint& global)
{
    m_symbol->popup(global);
}
