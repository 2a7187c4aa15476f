#pragma once

#include "reminder/ReminderRows.h"

#include <QPixmap>
#include <QRect>

class QPainter;

// The pictures of the reminder list and the preview strip, drawn by code so
// that they need no files: the row icons, the priority bars and the buttons.
namespace ReminderPictures {

constexpr int kIconSize = 24;
constexpr int kBarWidth = 44;
constexpr int kBarHeight = 10;

// One icon with its top-left corner at `at`.
void drawIcon(QPainter& painter, QPoint at, TReminderIcon icon);
// The bar centred in the cell, or at the cell's left + 1 when the cell is narrower.
void drawPriorityBar(QPainter& painter, const QRect& cell, TPriorityBar bar);
QRect priorityBarRect(const QRect& cell);

enum class TButton { NewDate, DeleteDate, DeleteDateDisabled, Calendar, CalendarPressed, Close, PreviewIcon };
QPixmap button(TButton kind, int size);
// The panel's header band and background, until the skin provides them.
void drawPanelHeader(QPainter& painter, const QRect& area, const QString& title);
void drawPanelBackground(QPainter& painter, const QRect& area);

}  // namespace ReminderPictures
