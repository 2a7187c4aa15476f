/*
 * An event filter that takes over tool-tip events for widgets of one window. It shows the text
 * from the callback, or else the widget's own tool tip, and hides it after kHideAfterMs.
 * applyHintColors sets the application-wide tool-tip palette.
 */
#include "shell/ShellHints.h"

#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

TShellHints::TShellHints(QWidget* window, std::function<QString(QWidget*)> texts)
    : QObject(window), m_window(window), m_texts(std::move(texts))
{
}

void TShellHints::applyHintColors()
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(201, 227, 253));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
}

bool TShellHints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window)
        return false;
    // The callback wins, and an empty result falls back to the static tool tip. If both are empty,
    // the event goes on to Qt unhandled.
    QString text = m_texts ? m_texts(widget) : QString();
    if (text.isEmpty())
        text = widget->toolTip();
    if (text.isEmpty())
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), text, widget, QRect(), kHideAfterMs);
    return true;
}
