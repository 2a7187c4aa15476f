#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TCommandTable;

// The shell's two pop-up menus: the main menu (menu symbol, tool button, right
// click on the symbol) and the symbol menu (frame, tray icon). Their items are
// the command table's actions; which are visible and enabled is decided anew
// each time a menu opens.
class TShellMenus : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<void(int number)> plugin;  // 1 to 10
        // State read when a menu opens.
        std::function<bool()> freeformOn, searchTextEmpty, toolbarShown, minimized, maximizedFieldOn,
            pluginsDamaged, stayOnTopOn, exitNoSaveEnabled;
        std::function<QStringList()> pluginNames;  // up to ten; empty names are hidden
        std::function<void()> translateOnce;       // the symbol menu's texts
        std::function<void()> reloadPlugins;
    };

    TShellMenus(QWidget* parent, TCommandTable& commands);
    // Fills both menus with the table's actions, once the table holds them.
    void addCommandsFromTable();
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    QMenu* mainMenu() const { return m_main; }
    QMenu* symbolMenu() const { return m_symbol; }
    // Looks an item up by object name in either menu.
    QAction* action(const QString& name) const;

    void pmnMainMenuOnPopup();
    void pmnSymbolMenuOnPopup();
    void popupMainMenu(const QPoint& global);
    void popupSymbolMenu(const QPoint& global);

private:
    void addCommands(QMenu* menu, const QStringList& names);
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }
    bool ask(const std::function<bool()>& query, bool fallback = false) const { return query ? query() : fallback; }

    TCommandTable& m_commands;
    THooks m_hooks;
    QMenu* m_main = nullptr;
    QMenu* m_symbol = nullptr;
    QList<QAction*> m_pluginItems;
};
