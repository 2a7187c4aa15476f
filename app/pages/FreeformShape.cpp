/*
 * Draws a transparent widget with a hatched, 5-pixel frame in one of three pen colours.
 * Left-button presses, drags and releases are turned into signals that carry the shape itself. A
 * press sends both the local and the global point, while a drag sends only the global point, so a
 * receiver tracks motion in global coordinates. Moving with no button held sends nothing; it only
 * sets the cursor for the zone hitZoneOfShape reports at that point.
 */
#include "pages/FreeformShape.h"

#include "pages/FreeformGeometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kPenWidth = 5;

// Zones pair up on one cursor each: 1/5, 2/6, 3/7 and 4/8, with 9 as a pointing hand. Any other
// value gives the arrow.
Qt::CursorShape cursorOfZone(int zone)
{
    switch (zone) {
    case 1:
    case 5:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeBDiagCursor;
    case 4:
    case 8:
        return Qt::SizeHorCursor;
    case 9:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace

TFreeformShape::TFreeformShape(int number, QWidget* parent) : QWidget(parent), m_number(number)
{
    setObjectName(QStringLiteral("MyShape") + QString::number(number));
    // The field shows through the hatch.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Mouse tracking delivers moves with no button held, which is the only time the cursor is
    // updated.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

QColor TFreeformShape::penColor() const
{
    switch (m_pen) {
    case TPen::Red:
        return Qt::red;
    case TPen::Blue:
        return Qt::blue;
    case TPen::Black:
        break;
    }
    return Qt::black;
}

void TFreeformShape::setPen(TPen pen)
{
    if (pen == m_pen)
        return;
    m_pen = pen;
    update();
}

void TFreeformShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = penColor();
    painter.setBrush(QBrush(colour, Qt::BDiagPattern));
    painter.setPen(QPen(colour, kPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The pen is centred on the path, so insetting by half its width (2.5) keeps the whole 5-pixel
    // border inside the widget instead of clipped at its edges.
    const qreal half = kPenWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void TFreeformShape::mousePressEvent(QMouseEvent* event)
{
    // Only left presses start a drag; other buttons get the default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Q_EMIT pressed(this, event->position().toPoint(), event->globalPosition().toPoint());
}

void TFreeformShape::mouseMoveEvent(QMouseEvent* event)
{
    // Any held button, not only the left one, makes a move count as a drag.
    if (event->buttons() == Qt::NoButton) {
        setCursor(cursorOfZone(hitZoneOfShape(event->position().toPoint(), size())));
        return;
    }
    Q_EMIT moved(this, event->globalPosition().toPoint());
}

void TFreeformShape::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends a drag, matching the press filter.
    if (event->button() == Qt::LeftButton)
        Q_EMIT released(this);
}
