#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

// One user command: what it is called, what the user reads, which keys run
// it, when it may run and what it does.
struct TCommandRow
{
    QString objectName;
    QString text;                 // menu text without its key text
    QList<QKeySequence> keys;     // the first one is shown in menus
    bool showKey = true;          // false: the text names no key (several commands share it)
    std::function<bool()> enabled;     // empty: always
    // When a key runs the command; empty: whenever it is enabled. Escape, say,
    // exits or minimises by a setting, while the menu item always exits.
    std::function<bool()> keyEnabled;
    std::function<void()> run;
    std::function<bool()> checked;     // set: the command is a switch
    QString waitsFor;                  // a command that a later version brings: disabled, with this hint
    bool whileBusy = false;            // its key acts while the window is busy (a search running)
    QString sameAs;                    // another menu's entry of the command of that name
    std::function<bool()> visible;     // empty: always shown
};

// Every command of the main window as one QAction each, in one list. Menus
// are built from these actions and show their key texts; the one key
// dispatcher looks a key up here. Nothing else turns a key into a command.
class TCommandTable : public QObject
{
    Q_OBJECT

public:
    explicit TCommandTable(QObject* parent = nullptr);

    QAction* add(TCommandRow row);
    QAction* action(const QString& objectName) const;
    // The command an action runs: its own name, or the name of the command it repeats in another menu.
    QString commandOf(const QAction* action) const;
    // While busy() holds, only the rows marked whileBusy take keys.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }
    const QList<QAction*>& actions() const { return m_actions; }
    QList<QKeySequence> keys(const QAction* action) const;
    bool enabledNow(const QAction* action) const;
    // Enabled and checked state of every action from its rule, as a menu shows it.
    void refresh();
    // Adds the named actions in order ("" is a separator); each time the menu
    // opens, their state is taken fresh from the rules.
    void fillMenu(QMenu& menu, const QStringList& names);

    // The command a key runs now: the first row with that key whose key rule
    // holds, the key pressed in target (the widget with the focus when null).
    QAction* commandForKey(QKeyCombination key, QWidget* target = nullptr);
    // Runs the command of the key pressed in target; true when there was one.
    bool dispatch(const QKeyEvent& event, QWidget* target = nullptr);
    // Whether any command has the key, whatever the state.
    bool hasKey(QKeyCombination key) const;
    // The widget the key being looked up was pressed in.
    QWidget* keyTarget() const { return m_keyTarget; }

    // A key press as the table compares it: keypad and other modifiers left out.
    static QKeyCombination combinationOf(const QKeyEvent& event);
    // "&Help" with F1 -> "&Help\tF1", the key text in the form users read it.
    static QString menuText(const QString& text, const QKeySequence& key);

private:
    QList<QAction*> m_actions;
    QWidget* m_keyTarget = nullptr;
    std::function<bool()> m_busy;
    QHash<const QAction*, TCommandRow> m_rows;
};
