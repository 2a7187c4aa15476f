/*
 * Keeps each command as a QAction owned by the table, with its row in a hash keyed by the action.
 * Menus are filled with these actions and refreshed from the rows' rules each time they open. A
 * key press is reduced to a combination and matched against the rows in the order they were added;
 * the first match is triggered. A row with waitsFor stays disabled, and its trigger does nothing.
 */
#include "commands/CommandTable.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

TCommandTable::TCommandTable(QObject* parent) : QObject(parent) {}

QString TCommandTable::menuText(const QString& text, const QKeySequence& key)
{
    if (key.isEmpty())
        return text;
    // PortableText gives the same key text on every platform, e.g. Ctrl+F; the tab puts it in the
    // menu's shortcut column.
    return text + QLatin1Char('\t') + key.toString(QKeySequence::PortableText);
}

QAction* TCommandTable::add(TCommandRow row)
{
    auto* action = new QAction(this);
    action->setObjectName(row.objectName);
    // The key text is appended only when the row shows its key and has one.
    action->setText(menuText(row.text, row.showKey && !row.keys.isEmpty() ? row.keys.first() : QKeySequence()));
    if (row.checked)
        action->setCheckable(true);
    if (!row.waitsFor.isEmpty()) {
        action->setToolTip(row.waitsFor);
        action->setStatusTip(row.waitsFor);
        action->setEnabled(false);
    }
    // The row is looked up at trigger time, so the run and waitsFor checks use the stored row.
    connect(action, &QAction::triggered, this, [this, action]() {
        const TCommandRow& command = m_rows[action];
        if (command.run && command.waitsFor.isEmpty())
            command.run();
    });
    m_rows.insert(action, std::move(row));
    m_actions << action;
    return action;
}

QAction* TCommandTable::action(const QString& objectName) const
{
    for (QAction* action : m_actions) {
        if (action->objectName() == objectName)
            return action;
    }
    return nullptr;
}

QString TCommandTable::commandOf(const QAction* action) const
{
    const auto row = m_rows.constFind(action);
    if (row == m_rows.cend())
        return QString();
    return row->sameAs.isEmpty() ? row->objectName : row->sameAs;
}

QList<QKeySequence> TCommandTable::keys(const QAction* action) const
{
    return m_rows.value(action).keys;
}

bool TCommandTable::enabledNow(const QAction* action) const
{
    const auto row = m_rows.constFind(action);
    if (row == m_rows.cend() || !row->waitsFor.isEmpty() || !row->run)
        return false;
    // An empty enabled rule means enabled; a waiting row or one with nothing to run never is.
    return !row->enabled || row->enabled();
}

void TCommandTable::refresh()
{
    for (QAction* action : m_actions) {
        action->setEnabled(enabledNow(action));
        const TCommandRow& row = m_rows[action];
        if (row.checked)
            action->setChecked(row.checked());
        if (row.visible)
            action->setVisible(row.visible());
    }
}

void TCommandTable::fillMenu(QMenu& menu, const QStringList& names)
{
    refresh();
    // The property marks menus already connected, so filling the same menu again adds no second
    // aboutToShow connection.
    if (!menu.property("fvRefreshedByTable").toBool()) {
        menu.setProperty("fvRefreshedByTable", true);
        connect(&menu, &QMenu::aboutToShow, this, &TCommandTable::refresh);
    }
    for (const QString& name : names) {
        if (name.isEmpty())
            menu.addSeparator();
        else if (QAction* command = action(name))
            menu.addAction(command);
    }
}

QAction* TCommandTable::commandForKey(QKeyCombination key, QWidget* target)
{
    // Stored so the command run next can ask keyTarget where the key came from.
    m_keyTarget = target ? target : QApplication::focusWidget();
    const QKeySequence pressed(key);
    const bool busy = m_busy && m_busy();
    QAction* found = nullptr;
    for (QAction* action : std::as_const(m_actions)) {
        const TCommandRow& row = m_rows[action];
        // Among rows sharing a key, the first one added wins if it is enabled, allowed while busy,
        // and its key rule holds.
        if (!row.keys.contains(pressed) || (busy && !row.whileBusy) || !enabledNow(action))
            continue;
        if (row.keyEnabled && !row.keyEnabled())
            continue;
        found = action;
        break;
    }
    return found;
}

bool TCommandTable::hasKey(QKeyCombination key) const
{
    const QKeySequence pressed(key);
    for (const TCommandRow& row : m_rows) {
        if (row.keys.contains(pressed))
            return true;
    }
    return false;
}

QKeyCombination TCommandTable::combinationOf(const QKeyEvent& event)
{
    // Keypad and other modifiers are dropped, so a keypad key compares like the main key.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    int key = event.key();
    // Shift+Tab arrives as Backtab; the table knows it by the keys pressed.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    return QKeyCombination(modifiers, Qt::Key(key));
}

bool TCommandTable::dispatch(const QKeyEvent& event, QWidget* target)
{
    QAction* command = commandForKey(combinationOf(event), target);
    if (!command)
        return false;
    // The action's enabled state is the one of the last menu shown; the rule just held.
    command->setEnabled(true);
    command->trigger();
    return true;
}
