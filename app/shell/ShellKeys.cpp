/*
 * Filters key presses for widgets of one window and maps a few keys with exact modifier sets to
 * hook calls. A hook left unset is skipped, yet its key still counts as handled and is consumed.
 */
#include "shell/ShellKeys.h"

#include <QKeyEvent>
#include <QWidget>

TShellKeys::TShellKeys(QWidget* window) : QObject(window), m_window(window) {}

bool TShellKeys::handleKey(const QKeyEvent& event)
{
    // Only these four modifiers count, so the keypad flag set on the keypad Enter does not spoil
    // an exact match. Ctrl+Shift+T, for instance, matches neither ctrl nor alt and passes through.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool plain = modifiers == Qt::NoModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool alt = modifiers == Qt::AltModifier;
    switch (event.key()) {
    case Qt::Key_Escape:
        // Escape is left to the focused element when another mode claims it; otherwise it exits or
        // minimises.
        if (!plain || (m_hooks.escapeTakenElsewhere && m_hooks.escapeTakenElsewhere()))
            return false;
        if (m_hooks.closingWithEscape && m_hooks.closingWithEscape())
            call(m_hooks.exit);
        else
            call(m_hooks.minimize);
        return true;
    case Qt::Key_F12:
        if (!plain)
            return false;
        call(m_hooks.minimize);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!alt)
            return false;
        call(m_hooks.leaveSpecialModes);
        call(m_hooks.maximizeMinimize);
        return true;
    case Qt::Key_T:
        if (!ctrl && !alt)
            return false;
        call(m_hooks.stayOnTop);
        return true;
    case Qt::Key_F2:
        if (!ctrl && !alt)
            return false;
        call(m_hooks.toggleToolbar);
        return true;
    default:
        return false;
    }
}

bool TShellKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    return handleKey(*static_cast<QKeyEvent*>(event));
}
