/*
 * Turns key presses in the main window into navigation. An application-wide event filter catches
 * each key press aimed at a widget of that window, and handleKey maps it onto TNavigation or
 * TPageTabs. A key it handles is consumed. Any other key goes on to its widget unchanged.
 */
#include "workspace/NavigationKeys.h"

#include "CategoryFile.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TNavigationKeys::TNavigationKeys(TNavigation& navigation, TPageTabs& tabs, QWidget* window)
    : QObject(window), m_navigation(navigation), m_tabs(tabs), m_window(window)
{
    // Installed on the application, so key presses for every widget are seen before the widget
    // gets them.
    qApp->installEventFilter(this);
}

bool TNavigationKeys::handleKey(const QKeyEvent& event)
{
    // Only these four modifiers are kept, and the comparisons below require an exact match.
    // Ctrl+Shift+1, for example, is neither ctrl nor alt and passes through.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                                                 Qt::ShiftModifier | Qt::MetaModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool alt = modifiers == Qt::AltModifier;
    const bool ctrlAlt = modifiers == (Qt::ControlModifier | Qt::AltModifier);
    const int key = event.key();
    switch (key) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        if (!ctrl && !alt)
            return false;
        // Key_1 to Key_3 are consecutive key codes, so subtracting Key_0 gives the column numbers
        // 1 to 3.
        m_navigation.columnKey(key - Qt::Key_0);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!ctrl && !alt)
            return false;
        if (key == Qt::Key_Up)
            m_navigation.selectPreviousCategory();
        else
            m_navigation.selectNextCategory();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Ctrl+Alt moves the page, and Alt alone selects the neighbouring page. Ctrl alone is not
        // handled.
        if (ctrlAlt) {
            if (key == Qt::Key_Left)
                m_tabs.mnuMovePageLeftClick();
            else
                m_tabs.mnuMovePageRightClick();
            return true;
        }
        if (!alt)
            return false;
        if (key == Qt::Key_Left)
            m_tabs.selectPreviousPage();
        else
            m_tabs.selectNextPage();
        return true;
    case Qt::Key_W:
        if (!ctrl && !alt)
            return false;
        // The key is consumed even when only one page is left and nothing is deleted.
        if (m_tabs.pageCount() >= 2)
            m_tabs.mnuDeletePageClick();
        return true;
    case Qt::Key_E:
        if (!alt)
            return false;
        // At the page limit the key is still consumed without inserting a page.
        if (m_tabs.pageCount() < kMaxPagesPerCategory)
            m_tabs.InsertPage();
        return true;
    case Qt::Key_F2:
        // F2 with Ctrl or Alt, or during a rename, reaches the widget. Shift+F2 still renames the
        // page.
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier) || m_tabs.isRenaming())
            return false;
        // Renaming the category is the category management's; until then F2 renames the page.
        m_tabs.renamePage();
        return true;
    default:
        return false;
    }
}

bool TNavigationKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Key presses in other top-level windows, such as dialogs, are left to them.
    if (widget->window() != m_window)
        return false;
    return handleKey(*static_cast<QKeyEvent*>(event));
}
