#pragma once

#include "LoadSaveReminderConfig.h"

#include <QRect>
#include <QSize>

// Where the calendar panel stands and how its parts are laid out. The stored
// place is relative to the notebook area (1/10000 of its size); the panel's
// size always follows the notebook. Pure functions, so the window only
// places what is computed here.

constexpr int kCalendarMinimumSide = 120;

// An eighth of the notebook's width and a fifth of its height, each at least 120.
QSize calendarPanelSize(QSize notebook);

// The panel in the coordinates of the notebook's parent: its size from the
// notebook, its top left corner from the stored place, pushed back inside the
// notebook on the right and at the bottom and then not before its left and top.
QRect placeCalendarPanel(const TRelativeRect& stored, const QRect& notebook);
// A panel rectangle (parent coordinates) stored relative to the notebook.
TRelativeRect storeCalendarPanel(const QRect& panel, const QRect& notebook);
// Where a dragged panel ends: inside the notebook as placeCalendarPanel keeps it.
QRect keepCalendarPanelInside(const QRect& panel, const QRect& notebook);
// The first-start place, relative: the panel's size, 12 pixels from the
// notebook's right edge and 5 from its bottom.
TRelativeRect initialCalendarPanelPosition(const QRect& notebook);

struct TCalendarPanelLayout
{
    QRect monthLeft;    // "<"
    QRect monthMiddle;  // month and year, the drag handle
    QRect monthRight;   // ">"
    QRect grid;
};

// The three buttons in a row at 3, 3 (a seventh of the width by a ninth of the
// height, the caption between them 3 pixels apart) and the grid below them
// from the left 1 to 1 pixel above the bottom.
TCalendarPanelLayout calendarPanelLayout(QSize panel);

struct TCalendarFontSizes
{
    int grid = 0;     // "Calendar"
    int buttons = 0;  // "CalendarButtons"
};

// The zoom rule with the stored calendar font size (0 = automatic by the
// window's outer height).
TCalendarFontSizes calendarFontSizes(int stored, int windowOuterHeight);
