/*
 * Computes geometry for the borderless main window. It finds the sizing edges under a point and
 * derives the window size from zoom values, cut to the available area. It also pulls a saved
 * position back on screen and picks the monitor a window belongs to.
 */
#include "shell/WindowFrame.h"

#include "shell/CoordinatesLibrary.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace WindowFrame {

Qt::Edges hitEdges(int x, int y, int w, int h)
{
    // Bands include their boundary pixel. In a 15-pixel-wide window x 7 is both left and right,
    // and left wins by the order below.
    const bool left = x <= kSizingBand;
    const bool right = x >= w - kSizingBand;
    const bool top = y <= kSizingBand;
    const bool bottom = y >= h - kSizingBand;
    // The order of the checks decides a window so small that bands overlap.
    if (left && bottom)
        return Qt::LeftEdge | Qt::BottomEdge;
    if (right && bottom)
        return Qt::RightEdge | Qt::BottomEdge;
    if (left && top)
        return Qt::LeftEdge | Qt::TopEdge;
    if (right && top)
        return Qt::RightEdge | Qt::TopEdge;
    if (left)
        return Qt::LeftEdge;
    if (right)
        return Qt::RightEdge;
    if (top)
        return Qt::TopEdge;
    if (bottom)
        return Qt::BottomEdge;
    return {};
}

QSize windowSizeForZoom(QSize screen, int zoomHorizontal, int zoomVertical, QRect available)
{
    using CoordinatesLibrary::roundHalfEven;
    int width = roundHalfEven(double(screen.width()) * zoomHorizontal / 10000.0);
    int height = roundHalfEven(double(screen.height()) * zoomVertical / 10000.0);
    if (available.width() > 0)
        width = std::min(width, std::max(kMinimumWidth, available.width()));
    if (available.height() > 0)
        height = std::min(height, std::max(kMinimumHeight, available.height()));
    // The minimums apply last, so they hold even when the available area is smaller.
    return QSize(std::max(kMinimumWidth, width), std::max(kMinimumHeight, height));
}

TPlacement keepReachable(QPoint saved, QSize size, QRect nearestMonitor, QRect desktop, int zoomHorizontal,
                         int zoomVertical)
{
    TPlacement placement{saved, false};
    const int desktopRight = desktop.x() + desktop.width();
    const int desktopBottom = desktop.y() + desktop.height();
    // A window moves when it starts within 40 pixels of the desktop's right edge or ends within 10
    // of its left edge. E.g. x 1900 on a 1920-wide desktop starting at 0 exceeds 1880. Each axis
    // is checked on its own.
    if (saved.x() > desktopRight - 40 || saved.x() + size.width() < desktop.x() + 10) {
        placement.position.setX(nearestMonitor.x() + (zoomHorizontal == 10000 ? 0 : 20));
        placement.changed = true;
    }
    if (saved.y() > desktopBottom - 40 || saved.y() + size.height() < desktop.y() + 10) {
        placement.position.setY(nearestMonitor.y() + (zoomVertical == 10000 ? 0 : 20));
        placement.changed = true;
    }
    return placement;
}

QRect nearestMonitor(const QRect& window, const QList<QRect>& monitors)
{
    QRect best;
    qint64 bestOverlap = 0;
    for (const QRect& monitor : monitors) {
        const QRect overlap = monitor.intersected(window);
        // Areas are 64-bit; disjoint rectangles intersect to an empty rectangle of area 0. Ties
        // keep the monitor listed first.
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestOverlap) {
            bestOverlap = area;
            best = monitor;
        }
    }
    if (bestOverlap > 0)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    const QPoint centre = window.center();
    for (const QRect& monitor : monitors) {
        // Distance from the window's centre to the monitor's nearest point.
        const qint64 dx = std::max({qint64(monitor.left()) - centre.x(), qint64(0), qint64(centre.x()) - monitor.right()});
        const qint64 dy = std::max({qint64(monitor.top()) - centre.y(), qint64(0), qint64(centre.y()) - monitor.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = monitor;
        }
    }
    return best;
}

}  // namespace WindowFrame
