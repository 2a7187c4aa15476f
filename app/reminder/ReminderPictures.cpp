/*
 * Draws the reminder list's pictures with QPainter paths and shapes instead of image files: row
 * icons in a kIconSize square, priority bars placed in grid cells, button pixmaps of any size, and
 * the panel's header band and background. drawIcon and drawPriorityBar paint with the caller's
 * painter and wrap their work in save and restore, so the caller's pen, brush, clip and render
 * hints come back unchanged. button makes its own painter on a fresh transparent pixmap and reuses
 * drawIcon for the preview icon. priorityBarRect is public, so callers can find the bar exactly
 * where drawPriorityBar paints it.
 */
#include "reminder/ReminderPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ReminderPictures {

void drawIcon(QPainter& p, QPoint at, TReminderIcon icon)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The icon is inset 2 pixels on each side, so with kIconSize 24 the drawing box is 20 by 20,
    // starting at `at` plus (2, 2).
    const QRectF box(at.x() + 2, at.y() + 2, kIconSize - 4, kIconSize - 4);
    switch (icon) {
    case TReminderIcon::High:
    case TReminderIcon::Low: {
        const bool high = icon == TReminderIcon::High;
        p.setPen(Qt::NoPen);
        p.setBrush(high ? QColor(0xD0, 0x20, 0x20) : QColor(0x70, 0x70, 0x70));
        QPainterPath arrow;
        const qreal cx = box.center().x();
        // The arrow is a triangular head across the box's full width over half its height, plus a
        // 6-pixel-wide shaft from the centre line to the far edge; Low is the same outline
        // mirrored top to bottom.
        if (high) {
            arrow.moveTo(cx, box.top());
            arrow.lineTo(box.right(), box.center().y());
            arrow.lineTo(cx + 3, box.center().y());
            arrow.lineTo(cx + 3, box.bottom());
            arrow.lineTo(cx - 3, box.bottom());
            arrow.lineTo(cx - 3, box.center().y());
            arrow.lineTo(box.left(), box.center().y());
        } else {
            arrow.moveTo(cx, box.bottom());
            arrow.lineTo(box.right(), box.center().y());
            arrow.lineTo(cx + 3, box.center().y());
            arrow.lineTo(cx + 3, box.top());
            arrow.lineTo(cx - 3, box.top());
            arrow.lineTo(cx - 3, box.center().y());
            arrow.lineTo(box.left(), box.center().y());
        }
        // Closing the path joins the last point back to the tip, so the outline fills as one
        // polygon.
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case TReminderIcon::Alarm: {
        // A bell.
        p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.2));
        p.setBrush(QColor(0xF0, 0xC0, 0x20));
        QPainterPath bell;
        bell.moveTo(box.left() + 2, box.bottom() - 4);
        bell.quadTo(box.left() + 4, box.bottom() - 6, box.left() + 4, box.center().y());
        // The cubic curve forms the dome, and the two quadratic curves flare the rim out to 2
        // pixels from the box's sides.
        bell.cubicTo(box.left() + 4, box.top(), box.right() - 4, box.top(), box.right() - 4, box.center().y());
        bell.quadTo(box.right() - 4, box.bottom() - 6, box.right() - 2, box.bottom() - 4);
        bell.closeSubpath();
        p.drawPath(bell);
        // The clapper is a circle of radius 2 centred 2 pixels above the box's bottom, drawn with
        // the bell's pen and brush.
        p.drawEllipse(QPointF(box.center().x(), box.bottom() - 2), 2, 2);
        break;
    }
    case TReminderIcon::Repetition: {
        p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 2.2));
        p.setBrush(Qt::NoBrush);
        const QRectF ring = box.adjusted(2, 2, -2, -2);
        // Qt arc angles are in sixteenths of a degree: the ring starts at 30 degrees and sweeps
        // 280 degrees, leaving an 80-degree gap on the right where the arrowhead sits.
        p.drawArc(ring, 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x60, 0xC0));
        QPainterPath head;
        const QPointF tip(ring.right() + 1, ring.center().y() - 5);
        head.moveTo(tip);
        head.lineTo(tip + QPointF(-6, -1));
        head.lineTo(tip + QPointF(-1, 5));
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case TReminderIcon::Anniversary: {
        // A small cake with a candle.
        p.setPen(QPen(QColor(0x90, 0x30, 0x70), 1));
        p.setBrush(QColor(0xF4, 0x9C, 0xC8));
        // The cake fills the box's lower half; the candle runs from 3 pixels below the top down to
        // the centre line, with the flame above it.
        p.drawRect(QRectF(box.left() + 1, box.center().y(), box.width() - 2, box.height() / 2 - 1));
        p.setBrush(QColor(0xFF, 0xFF, 0xFF));
        p.drawRect(QRectF(box.center().x() - 1.5, box.top() + 3, 3, box.height() / 2 - 3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x90, 0x00));
        p.drawEllipse(QPointF(box.center().x(), box.top() + 1.5), 2, 2.5);
        break;
    }
    }
    p.restore();
}

QRect priorityBarRect(const QRect& cell)
{
    // Centred vertically: a cell 20 pixels high gives top = y + 5.
    const int top = cell.y() + (cell.height() - kBarHeight) / 2;
    // A cell narrower than kBarWidth still gets the full-width bar, starting 1 pixel in;
    // drawPriorityBar's clip cuts off what overflows.
    if (cell.width() < kBarWidth)
        return QRect(cell.x() + 1, top, kBarWidth, kBarHeight);
    return QRect(cell.x() + (cell.width() - kBarWidth) / 2, top, kBarWidth, kBarHeight);
}

void drawPriorityBar(QPainter& p, const QRect& cell, TPriorityBar bar)
{
    if (bar == TPriorityBar::None)
        return;
    const QRect r = priorityBarRect(cell);
    // High fills the whole bar, Normal two thirds, Low one third; for the 44-pixel bar that is 44,
    // 29 and 14 pixels, of which fillRect paints 42, 27 and 12 inside the frame.
    const int filled = bar == TPriorityBar::High ? r.width() : bar == TPriorityBar::Normal ? r.width() * 2 / 3
                                                                                           : r.width() / 3;
    const QColor colour = bar == TPriorityBar::High     ? QColor(0xD0, 0x20, 0x20)
                          : bar == TPriorityBar::Normal ? QColor(0x40, 0x90, 0x40)
                                                        : QColor(0x90, 0x90, 0x90);
    p.save();
    // The clip keeps a bar wider than its cell from painting into the neighbouring cells.
    p.setClipRect(cell);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    // Shrinking by 1 keeps the 1-pixel outline inside r's pixels.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(r.x() + 1, r.y() + 1, filled - 2, r.height() - 2), colour);
    p.restore();
}

QPixmap button(TButton kind, int size)
{
    // The transparent fill gives the pixmap defined contents, so everything outside the drawn
    // shape stays see-through.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2, 2, size - 4, size - 4);
    const QPointF c = box.center();
    switch (kind) {
    case TButton::NewDate:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x90, 0x30));
        // The plus sign is two 4-pixel-thick bars crossing at the centre.
        p.drawRect(QRectF(c.x() - 2, box.top() + 2, 4, box.height() - 4));
        p.drawRect(QRectF(box.left() + 2, c.y() - 2, box.width() - 4, 4));
        break;
    case TButton::DeleteDate:
    case TButton::DeleteDateDisabled:
        // DeleteDate and its disabled form share the cross; only the pen colour differs.
        p.setPen(QPen(kind == TButton::DeleteDate ? QColor(0xC0, 0x20, 0x20) : QColor(0xB0, 0xB0, 0xB0), 3.5,
                      Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft() + QPointF(3, 3), box.bottomRight() - QPointF(3, 3));
        p.drawLine(box.topRight() + QPointF(-3, 3), box.bottomLeft() + QPointF(3, -3));
        break;
    case TButton::Calendar:
    case TButton::CalendarPressed:
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(kind == TButton::CalendarPressed ? QColor(0xFF, 0xE0, 0x90) : QColor(0xFF, 0xFF, 0xFF));
        p.drawRect(box.adjusted(1, 2, -1, -1));
        p.fillRect(QRectF(box.left() + 1, box.top() + 2, box.width() - 2, box.height() / 4), QColor(0xC0, 0x30, 0x30));
        // Below the red top band, 3 rows of 4 dots; with a box w pixels wide the columns are (w -
        // 6) / 4 apart, starting 3 pixels in.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col)
                p.fillRect(QRectF(box.left() + 3 + col * (box.width() - 6) / 4,
                                  box.top() + box.height() / 4 + 4 + row * (box.height() - box.height() / 4 - 6) / 3, 2,
                                  2),
                           QColor(0x30, 0x30, 0x30));
        }
        break;
    case TButton::Close:
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft() + QPointF(3, 3), box.bottomRight() - QPointF(3, 3));
        p.drawLine(box.topRight() + QPointF(-3, 3), box.bottomLeft() + QPointF(3, -3));
        break;
    case TButton::PreviewIcon:
        // The icon's top-left corner is the centre minus half of kIconSize, so a 24-pixel icon is
        // centred in the button.
        drawIcon(p, QPoint(int(c.x()) - kIconSize / 2, int(c.y()) - kIconSize / 2), TReminderIcon::Alarm);
        break;
    }
    return pixmap;
}

void drawPanelHeader(QPainter& p, const QRect& area, const QString& title)
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(0x4A, 0x6F, 0xA5));
    gradient.setColorAt(1, QColor(0x2C, 0x4A, 0x78));
    p.fillRect(area, gradient);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    // The text rectangle is inset 10 pixels left and right and 6 from the top, and leaves out the
    // area's bottom 30 pixels, so the title is centred vertically in the band above them.
    p.drawText(area.adjusted(10, 6, -10, -30), Qt::AlignLeft | Qt::AlignVCenter, title);
}

void drawPanelBackground(QPainter& p, const QRect& area)
{
    p.fillRect(area, QColor(0xE8, 0xEC, 0xF2));
}

}  // namespace ReminderPictures
