/*
 * Routes keys pressed in one window through the command table before the focused widget sees them,
 * by filtering events application-wide.
 */
#include "commands/KeyDispatcher.h"

#include "commands/CommandTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TKeyDispatcher::TKeyDispatcher(TCommandTable& table, QWidget& window, std::function<bool()> keysHeldElsewhere)
    : QObject(&window), m_table(table), m_window(window), m_keysHeldElsewhere(std::move(keysHeldElsewhere))
{
    // Filtering at qApp catches keys aimed at any child widget; the window check in eventFilter
    // narrows it back down.
    qApp->installEventFilter(this);
}

bool TKeyDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->window() != &m_window)
        return false;
    if (m_keysHeldElsewhere && m_keysHeldElsewhere())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing a
    // widget's shortcut, so the table's dispatch below receives it.
    if (type == QEvent::ShortcutOverride) {
        // A key of the table is the table's, never an edit control's shortcut.
        if (m_table.commandForKey(TCommandTable::combinationOf(*key), static_cast<QWidget*>(watched)))
            key->accept();
        return false;
    }
    return m_table.dispatch(*key, static_cast<QWidget*>(watched));
}
