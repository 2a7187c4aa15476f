/*
 * Computes the calendar panel's size, place and inner layout from the notebook rectangle, and its
 * font sizes from the zoom rules. A stored place is turned into pixels only for its top-left
 * corner, because the size always comes from calendarPanelSize. Keeping the panel inside and
 * storing it back reuse the reminder panel's rules.
 */
#include "reminder/CalendarGeometry.h"

#include "reminder/ReminderGeometry.h"

#include "pages/FreeformGeometry.h"
#include "pages/PageDesigns.h"
#include "shell/ZoomHelper.h"

#include <algorithm>

QSize calendarPanelSize(QSize notebook)
{
    // For an 800 x 500 notebook both sides come to 100 and rise to 120; for 1600 x 1000 the panel
    // is 200 x 200.
    return QSize(std::max(kCalendarMinimumSide, notebook.width() / 8),
                 std::max(kCalendarMinimumSide, notebook.height() / 5));
}

QRect keepCalendarPanelInside(const QRect& panel, const QRect& notebook)
{
    return keepPanelInside(panel, notebook);
}

QRect placeCalendarPanel(const TRelativeRect& stored, const QRect& notebook)
{
    const QRect relative = toAbsoluteRect(stored.left, stored.top, stored.width, stored.height, notebook.size());
    // The stored width and height are not used; only the converted corner is kept, shifted from
    // notebook to parent coordinates.
    const QRect panel(notebook.topLeft() + relative.topLeft(), calendarPanelSize(notebook.size()));
    return keepCalendarPanelInside(panel, notebook);
}

TRelativeRect storeCalendarPanel(const QRect& panel, const QRect& notebook)
{
    return storeReminderPanel(panel, notebook);
}

TRelativeRect initialCalendarPanelPosition(const QRect& notebook)
{
    const QSize size = calendarPanelSize(notebook.size());
    const QRect panel(notebook.x() + notebook.width() - size.width() - 12,
                      notebook.y() + notebook.height() - size.height() - 5, size.width(), size.height());
    return storeCalendarPanel(panel, notebook);
}

TCalendarPanelLayout calendarPanelLayout(QSize panel)
{
    constexpr int kGap = 3;
    // For a 140 x 180 panel the buttons are 20 x 20 and the caption is 140 - 40 - 6 - 8 = 86 wide.
    // The right button starts at 115 and ends at 135, and the grid runs from 26 down to 179.
    const int buttonWidth = panel.width() / 7;
    const int buttonHeight = panel.height() / 9;
    const int middleWidth = panel.width() - 2 * buttonWidth - 2 * kGap - 8;
    TCalendarPanelLayout layout;
    layout.monthLeft = QRect(kGap, kGap, buttonWidth, buttonHeight);
    layout.monthMiddle = QRect(kGap + buttonWidth + kGap, kGap, middleWidth, buttonHeight);
    layout.monthRight = QRect(layout.monthMiddle.x() + middleWidth + kGap, kGap, buttonWidth, buttonHeight);
    const int gridTop = buttonHeight + 6;
    layout.grid = QRect(1, gridTop, panel.width() - 3, panel.height() - gridTop - 1);
    return layout;
}

TCalendarFontSizes calendarFontSizes(int stored, int windowOuterHeight)
{
    // Only the size class is set; the other metrics keep their defaults.
    ZoomHelper::TLayoutMetrics metrics;
    metrics.sizeClass = ZoomHelper::sizeClassOf(windowOuterHeight);
    return {ZoomHelper::zoomFontSize(metrics, u"Calendar", stored),
            ZoomHelper::zoomFontSize(metrics, u"CalendarButtons", stored)};
}
