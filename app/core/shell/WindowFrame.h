#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// Geometry of the borderless main window: which sizing edge a point is on, how
// large the window is for the stored zoom values, and where it goes so that it
// stays reachable. Pure functions; edges here are exclusive (right = left + width).
namespace WindowFrame {

constexpr int kSizingBand = 10;
constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 345;

// The edge or corner of a point (x, y) of a w x h window: within 10 pixels of
// an edge it sizes the window, corners first. No edges: the client area.
Qt::Edges hitEdges(int x, int y, int w, int h);

// The window's size for the zoom values (ten-thousandths of the screen),
// rounded halves to even, never below the minimum size and never larger than
// the monitor's available area (User.xml allows ten screens).
QSize windowSizeForZoom(QSize screen, int zoomHorizontal, int zoomVertical, QRect available);

struct TPlacement
{
    QPoint position;
    bool changed = false;
};

// A saved position off every screen comes back to the nearest monitor: its
// left (top) edge, 20 pixels in unless the window spans the full width (height).
TPlacement keepReachable(QPoint saved, QSize size, QRect nearestMonitor, QRect desktop, int zoomHorizontal,
                         int zoomVertical);

// The monitor nearest to a window rectangle: the one it overlaps most, else
// the one whose centre is closest. An empty list gives an empty rectangle.
QRect nearestMonitor(const QRect& window, const QList<QRect>& monitors);

}  // namespace WindowFrame
