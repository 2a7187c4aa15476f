#include "shell/ShellMenus.h"

#include "shell/ShellRules.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TShellMenus::TShellMenus(QWidget* parent) : QObject(parent)
{
    m_main = new QMenu(parent);
    m_main->setObjectName(QStringLiteral("pmnMainMenu"));
    m_symbol = new QMenu(parent);
    m_symbol->setObjectName(QStringLiteral("pmnSymbolMenu"));
    connect(m_main, &QMenu::aboutToShow, this, &TShellMenus::pmnMainMenuOnPopup);
    connect(m_symbol, &QMenu::aboutToShow, this, &TShellMenus::pmnSymbolMenuOnPopup);

    add(m_main, "mnuStayOnTop", QStringLiteral("Stay On &Top\tAlt+T"), &THooks::stayOnTop)->setCheckable(true);
    m_main->addSeparator();
    add(m_main, "mnuHelp", QStringLiteral("&Help\tF1"), &THooks::help);
    add(m_main, "mnuAbout", QStringLiteral("&About"), &THooks::about);
    m_main->addSeparator();
    add(m_main, "mnuFind", QStringLiteral("&Find\tF4"), &THooks::find);
    add(m_main, "mnuFindNext", QStringLiteral("Find &Next\tF3"), &THooks::findNext);
    m_main->addSeparator();
    add(m_main, "mnuShowMenu", QStringLiteral("&Show Menu\tCtrl+F2"), &THooks::showMenu);
    add(m_main, "mnuHideMenu", QStringLiteral("H&ide Menu\tCtrl+F2"), &THooks::hideMenu);
    m_main->addSeparator();
    add(m_main, "mnuConfiguration", QStringLiteral("&Configuration\tF10"), &THooks::configuration);
    add(m_main, "mnuPrintPreview", QStringLiteral("&Print Preview\tF6"), &THooks::printPreview);
    add(m_main, "mnuBackupNow", QStringLiteral("&Backup Now\tF9"), &THooks::backupNow);
    m_main->addSeparator();
    add(m_main, "mnuMinimize", QStringLiteral("&Minimize\tF12"), &THooks::minimize);
    m_main->addSeparator();
    add(m_main, "mnuExitNoSave", QStringLiteral("Exit (N&o! Save)"), &THooks::exitNoSave);
    add(m_main, "mnuExit", QStringLiteral("E&xit\tAlt+F4"), &THooks::exit);

    add(m_symbol, "mnuSymbolStayOnTop", QStringLiteral("Stay On &Top\tAlt+T"), &THooks::stayOnTop)
        ->setCheckable(true);
    m_symbol->addSeparator();
    for (int number = 1; number <= 10; ++number) {
        QAction* item = m_symbol->addAction(QString());
        item->setObjectName(QStringLiteral("mnuPlugin%1").arg(number));
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, number]() {
            if (m_hooks.plugin)
                m_hooks.plugin(number);
        });
        m_pluginItems << item;
    }
    m_symbol->addSeparator();
    add(m_symbol, "mnuConfigurePlugins", QStringLiteral("Configure Pl&ugins"), &THooks::configurePlugins);
    add(m_symbol, "mnuSkin", QStringLiteral("&Skin..."), &THooks::skin);
    m_symbol->addSeparator();
    add(m_symbol, "mnuNewDate", QStringLiteral("&New Date"), &THooks::newDate);
    m_symbol->addSeparator();
    add(m_symbol, "mnuRestore", QStringLiteral("&Restore"), &THooks::restore);
    add(m_symbol, "mnuSymbolMinimize", QStringLiteral("&Minimize\tF12"), &THooks::minimize);
    add(m_symbol, "mnuSymbolExit", QStringLiteral("E&xit\tEsc"), &THooks::exit);
}

QAction* TShellMenus::add(QMenu* menu, const char* name, const QString& text, std::function<void()> THooks::*command)
{
    QAction* item = menu->addAction(text);
    item->setObjectName(QLatin1String(name));
    connect(item, &QAction::triggered, this, [this, command]() { call(m_hooks.*command); });
    return item;
}

QAction* TShellMenus::action(const QString& name) const
{
    for (QMenu* menu : {m_main, m_symbol}) {
        for (QAction* item : menu->actions()) {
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
    action(QStringLiteral("mnuStayOnTop"))->setChecked(ask(m_hooks.stayOnTopOn));
    action(QStringLiteral("mnuFind"))->setEnabled(state.findEnabled);
    action(QStringLiteral("mnuFindNext"))->setEnabled(state.findNextEnabled);
    action(QStringLiteral("mnuShowMenu"))->setVisible(state.showMenuVisible);
    action(QStringLiteral("mnuHideMenu"))->setVisible(state.hideMenuVisible);
    for (const char* name : {"mnuShowMenu", "mnuHideMenu", "mnuConfiguration", "mnuPrintPreview", "mnuBackupNow"})
        action(QLatin1String(name))->setEnabled(state.layoutCommandsEnabled);
    action(QStringLiteral("mnuExitNoSave"))->setEnabled(ask(m_hooks.exitNoSaveEnabled, true));
}

void TShellMenus::pmnSymbolMenuOnPopup()
{
    call(m_hooks.translateOnce);
    call(m_hooks.reloadPlugins);
    const ShellRules::TSymbolMenuState state = ShellRules::symbolMenuState(
        ask(m_hooks.minimized), ask(m_hooks.freeformOn), ask(m_hooks.maximizedFieldOn), ask(m_hooks.pluginsDamaged));
    QAction* stayOnTop = action(QStringLiteral("mnuSymbolStayOnTop"));
    stayOnTop->setVisible(state.stayOnTopVisible);
    stayOnTop->setChecked(ask(m_hooks.stayOnTopOn));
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
