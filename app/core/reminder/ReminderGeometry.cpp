/*
 * Converts the stored places of the reminder panel and the preview strip, kept in 1/10000 of a
 * reference size, into pixel rectangles and back. It also clamps them to their area, applies a
 * drag by zone and picks point sizes from the window height. The panel is measured against the
 * notebook rectangle and placed in its parent's coordinates, while the strip is measured against
 * the client size alone. No state is kept: what the store functions return is what the place
 * functions take.
 */
#include "reminder/ReminderGeometry.h"

#include "pages/FreeformGeometry.h"
#include "pages/PageDesigns.h"

#include <algorithm>
#include <cmath>

namespace {

int toPixels(int value, int size)
{
    // Stored value in 1/10000 of size, rounded to the nearest pixel: 2500 of an 800-pixel width
    // gives 200.
    return int(std::lround(double(size) * value / 10000.0));
}

int toRelative(int pixels, int size)
{
    // A zero or negative size gives 0 instead of a division by it.
    return size > 0 ? int(std::lround(double(pixels) * 10000.0 / size)) : 0;
}

}  // namespace

QRect placeReminderPanel(const TRelativeRect& stored, const QRect& notebook)
{
    const QRect inner =
        toAbsoluteRect(stored.left, stored.top, stored.width, stored.height, notebook.size());
    // Clamped between a fifth and the whole notebook: a 150-pixel panel in a 1000-pixel notebook
    // widens to 200, and one of 1200 narrows to 1000.
    const int width = std::min(notebook.width(), std::max(inner.width(), notebook.width() / 5));
    const int height = std::min(notebook.height(), std::max(inner.height(), notebook.height() / 5));
    return keepPanelInside(QRect(notebook.x() + inner.x(), notebook.y() + inner.y(), width, height), notebook);
}

QRect keepPanelInside(const QRect& panel, const QRect& notebook)
{
    int left = panel.x();
    int top = panel.y();
    const int right = notebook.x() + notebook.width();
    const int bottom = notebook.y() + notebook.height();
    // The right and bottom edges are pulled in first; the later max with the notebook's origin
    // lets the left and top edges win for a panel larger than the notebook.
    if (left + panel.width() > right)
        left = right - panel.width();
    if (top + panel.height() > bottom)
        top = bottom - panel.height();
    return QRect(std::max(left, notebook.x()), std::max(top, notebook.y()), panel.width(), panel.height());
}

TRelativeRect storeReminderPanel(const QRect& panel, const QRect& notebook)
{
    const QRect relative = toRelativeRect(panel.translated(-notebook.topLeft()), notebook.size(), true);
    return {relative.x(), relative.y(), relative.width(), relative.height()};
}

bool reminderPanelResizeAccepted(const QRect& panel, const QRect& notebook)
{
    // Strictly more than a fifth, while placeReminderPanel allows exactly a fifth: a width of 200
    // in a 1000-pixel notebook is placed, but a resize to it is refused.
    return panel.width() > notebook.width() / 5 && panel.height() > notebook.height() / 5 &&
           panel.x() >= notebook.x() && panel.y() >= notebook.y() &&
           panel.x() + panel.width() <= notebook.x() + notebook.width() &&
           panel.y() + panel.height() <= notebook.y() + notebook.height();
}

QRect dragReminderPanel(const QRect& start, int zone, int dx, int dy)
{
    int left = start.x();
    int top = start.y();
    int right = start.x() + start.width();
    int bottom = start.y() + start.height();
    // Zone 9 moves the whole rectangle. The others move edges: 1 top-left, 2 top, 3 top-right, 4
    // right, 5 bottom-right, 6 bottom, 7 bottom-left, 8 left. Any other zone returns the start
    // unchanged.
    if (zone == 9)
        return start.translated(dx, dy);
    if (zone == 1 || zone == 7 || zone == 8)
        left += dx;
    if (zone == 3 || zone == 4 || zone == 5)
        right += dx;
    if (zone == 1 || zone == 2 || zone == 3)
        top += dy;
    if (zone == 5 || zone == 6 || zone == 7)
        bottom += dy;
    return QRect(left, top, right - left, bottom - top);
}

TRelativeRect initialReminderPanelPosition(const QRect& notebook)
{
    const int width = notebook.width() / 3;
    const int height = notebook.height() / 2;
    const QRect panel(notebook.x() + notebook.width() - width - 12, notebook.y() + notebook.height() - height - 5,
                      width, height);
    return storeReminderPanel(panel, notebook);
}

QRect placePreviewStrip(const TRelativeRect& stored, QSize client)
{
    int left = toPixels(stored.left, client.width());
    int top = toPixels(stored.top, client.height());
    const int width = std::max(kPreviewMinimumWidth, toPixels(stored.width, client.width()));
    // Keeps the left and top inside the client, short of its last 50 and 5 pixels; a client
    // narrower than 50 puts the strip at 0.
    left = std::max(0, std::min(left, client.width() - 50));
    top = std::max(0, std::min(top, client.height() - 5));
    return QRect(left, top, width, kPreviewStripHeight);
}

TRelativeRect storePreviewStrip(const QRect& strip, QSize client)
{
    return {toRelative(strip.x(), client.width()), toRelative(strip.y(), client.height()),
            toRelative(strip.width(), client.width()), toRelative(strip.height(), client.height())};
}

TRelativeRect initialPreviewStripPosition(const QRect& notebook, QSize client)
{
    // Centred on the client area, not the notebook: a 1200-wide client and an 800-wide notebook
    // give a 400-wide strip at left 400.
    const QRect strip(client.width() / 2 - notebook.width() / 4, client.height() - kPreviewStripHeight,
                      notebook.width() / 2, kPreviewStripHeight);
    return storePreviewStrip(strip, client);
}

namespace {

int bySizeClass(int windowOuterHeight, int large, int medium, int small)
{
    if (windowOuterHeight > 750)
        return large;
    return windowOuterHeight >= 451 ? medium : small;
}

}  // namespace

int reminderFontSize(int stored, int windowOuterHeight)
{
    // A stored 3 gives 8 points; 0 or a negative value is automatic, so an outer height of 800
    // gives 9.
    return stored >= 1 ? stored + 5 : bySizeClass(windowOuterHeight, 9, 8, 7);
}

int previewDateFontSize(int stored, int windowOuterHeight)
{
    return stored >= 1 ? stored + 5 : bySizeClass(windowOuterHeight, 10, 9, 8);
}
