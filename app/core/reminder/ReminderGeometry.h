#pragma once

#include "LoadSaveReminderConfig.h"

#include <QRect>
#include <QSize>

// Where the reminder panel and the date preview strip stand. The panel's
// stored place is relative to the notebook area, the strip's to the main
// window's client area (in 1/10000 of their sizes). Pure functions, so the
// place can be computed by whatever lays out the window.

// The panel in the coordinates of the notebook's parent: at least a fifth of
// the notebook in each direction and pushed back inside it on the right and
// at the bottom.
QRect placeReminderPanel(const TRelativeRect& stored, const QRect& notebook);
// A panel moved back inside the notebook, keeping its size (its left and top
// edges win where it is larger).
QRect keepPanelInside(const QRect& panel, const QRect& notebook);
// A panel rectangle (parent coordinates) stored relative to the notebook.
TRelativeRect storeReminderPanel(const QRect& panel, const QRect& notebook);
// Whether a resized panel may stay: wider and higher than a fifth of the
// notebook and inside it.
bool reminderPanelResizeAccepted(const QRect& panel, const QRect& notebook);
// The panel after dragging zone (hitZoneOfShape's numbering; 9 moves) by dx, dy.
QRect dragReminderPanel(const QRect& start, int zone, int dx, int dy);
// The first-start place of the panel, relative: a third of the notebook wide,
// half of it high, at the bottom right.
TRelativeRect initialReminderPanelPosition(const QRect& notebook);

constexpr int kPreviewStripHeight = 30;
constexpr int kPreviewMinimumWidth = 100;

// The strip in client coordinates: 30 high, at least 100 wide, left and top
// not below 0, left at most the client width - 50, top at most its height - 5.
QRect placePreviewStrip(const TRelativeRect& stored, QSize client);
TRelativeRect storePreviewStrip(const QRect& strip, QSize client);
// The first-start place of the strip: half the notebook wide, centred, at the
// client area's bottom.
TRelativeRect initialPreviewStripPosition(const QRect& notebook, QSize client);

// Point sizes of the zoom rule for the reminder grid ("Reminder") and the
// preview strip ("PreviewDate"): a stored size s of 1 or more gives s + 5;
// automatic (0) follows the window's size class by its outer height.
int reminderFontSize(int stored, int windowOuterHeight);
int previewDateFontSize(int stored, int windowOuterHeight);
