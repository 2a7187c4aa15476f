/*
 * Shows a reminder window for one alarm: a painted picture, its texts and a painted OK button,
 * flashing on a timer when asked. openAlarmWindow collects the places of the alarm windows already
 * visible and picks a free place on a cascade from the monitor's centre. It then shows a new
 * window that deletes itself when closed. The constructor lays out the labels and pictures and
 * fills them through showTexts. The repetition type selects the circling-arrows picture and its
 * wording; every other type gets the bell.
 */
#include "ShowAlarmSRC.h"

#include "DialogFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <QtMath>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Only this exact alarm type makes showTexts show the repetition picture and wording.
const QString kRepetition = QStringLiteral("REPETITION");

// Colours of the pictures.
constexpr QColor kSkyTop{236, 244, 253};
constexpr QColor kSkyBottom{201, 227, 253};
constexpr QColor kRepetitionTop{240, 248, 236};
constexpr QColor kRepetitionBottom{205, 232, 196};
constexpr QColor kBell{232, 168, 38};
constexpr QColor kBellOutline{150, 98, 12};
constexpr QColor kArrows{62, 140, 70};
constexpr QColor kFlashEdge{214, 48, 40};
constexpr QColor kText{22, 38, 64};

void paintBell(QPainter& painter, const QRectF& box)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const QPointF top(box.center().x(), box.top());
    QPainterPath bell;
    // The bell body runs from 8% to 92% of the width at 78% of the height, curving up to its apex
    // at 12%.
    bell.moveTo(box.left() + 0.08 * w, box.top() + 0.78 * h);
    bell.cubicTo(box.left() + 0.22 * w, box.top() + 0.62 * h, box.left() + 0.16 * w, box.top() + 0.12 * h,
                 top.x(), box.top() + 0.12 * h);
    bell.cubicTo(box.right() - 0.16 * w, box.top() + 0.12 * h, box.right() - 0.22 * w, box.top() + 0.62 * h,
                 box.right() - 0.08 * w, box.top() + 0.78 * h);
    bell.closeSubpath();
    painter.setPen(QPen(kBellOutline, 2));
    painter.setBrush(kBell);
    painter.drawPath(bell);
    // A knob above the apex and a clapper below the rim.
    painter.drawEllipse(QPointF(top.x(), box.top() + 0.07 * h), 0.06 * w, 0.06 * w);
    painter.drawEllipse(QPointF(top.x(), box.top() + 0.86 * h), 0.1 * w, 0.08 * h);
    // Sound waves either side.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kBellOutline, 2, Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1}) {
        for (qreal r : {0.5, 0.62}) {
            // The arcs circle a point at 45% of the height with radii of 0.5 and 0.62 times the
            // width; for a 72-pixel box that is 36 and about 44.6 pixels.
            const QRectF arc(top.x() - r * w, box.top() + 0.45 * h - r * w, 2 * r * w, 2 * r * w);
            // Qt angles are in sixteenths of a degree, so the left waves span 160° to 200° and the
            // right ones −20° to 20°.
            const int start = side < 0 ? 160 * 16 : -20 * 16;
            painter.drawArc(arc, start, 40 * 16);
        }
    }
}

void paintCirclingArrows(QPainter& painter, const QRectF& box)
{
    const QPointF centre = box.center();
    // 0.36 of a 72-pixel box is about 25.9 pixels.
    const qreal radius = box.width() * 0.36;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(kArrows, 7, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    for (int half : {0, 1}) {
        // Two 130° arcs start at 20° and at 200°, leaving two 50° gaps where the heads sit.
        const int start = (20 + 180 * half) * 16;
        painter.drawArc(circle, start, 130 * 16);
        // Arrow head at the end of the arc.
        const qreal endAngle = qDegreesToRadians(qreal(20 + 180 * half + 130));
        // Screen y grows downward, so the sine is subtracted.
        const QPointF tip(centre.x() + radius * std::cos(endAngle), centre.y() - radius * std::sin(endAngle));
        // Qt draws positive spans counter-clockwise; on screen, that direction at angle t is (−sin
        // t, −cos t), and across is the outward radius.
        const QPointF along(-std::sin(endAngle), -std::cos(endAngle));  // direction of travel
        const QPointF across(std::cos(endAngle), -std::sin(endAngle));
        QPolygonF head;
        // A triangle whose point lies 12 pixels ahead of the arc's end and whose base reaches 10
        // pixels to either side across the line.
        head << tip + along * 12 << tip + across * 10 << tip - across * 10;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kArrows);
        painter.drawPolygon(head);
        // The arc pen and empty brush come back for the next arc.
        painter.setPen(QPen(kArrows, 7, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
    }
}

// The window manager may nudge a window a few pixels; that still holds the place.
bool isTaken(const QPoint& place, const QList<QPoint>& taken)
{
    for (const QPoint& other : taken) {
        // A place counts as held when another window lies within half a cascade step of it on both
        // axes.
        if (std::abs(other.x() - place.x()) < kAlarmCascadeStep.x() / 2 &&
            std::abs(other.y() - place.y()) < kAlarmCascadeStep.y() / 2)
            return true;
    }
    return false;
}

}  // namespace

QString alarmTitle(const QString& alarmType)
{
    if (alarmType == QLatin1String("VORALARM"))
        return QStringLiteral("Advance Warning");
    if (alarmType == QLatin1String("ALARM"))
        return QStringLiteral("Reminder");
    if (alarmType == QLatin1String("MISSED"))
        return QStringLiteral("Missed");
    // Any other type, REPETITION included, is titled "Repetition".
    return QStringLiteral("Repetition");
}

QString repetitionLine(int repeatCount)
{
    // Counts below 2 leave the number out; a count of 3 gives "A date will be repeated 3×:".
    if (repeatCount < 2)
        return QStringLiteral("A date will be repeated: ");
    return QStringLiteral("A date will be repeated %1\u00D7:").arg(repeatCount);
}

QPoint alarmWindowPosition(const QRect& monitor, const QList<QPoint>& taken)
{
    const QPoint first = centredTopLeft(monitor, kAlarmWindowSize);
    // Steps that keep the whole window on the monitor; at least the centre itself.
    int steps = 1;
    while (true) {
        // A step counts only while the window placed there still ends inside the monitor's right
        // and bottom edges; the centre place is always counted.
        const QPoint next = first + kAlarmCascadeStep * steps;
        if (next.x() + kAlarmWindowSize.width() > monitor.left() + monitor.width() ||
            next.y() + kAlarmWindowSize.height() > monitor.top() + monitor.height())
            break;
        ++steps;
    }
    // The first free place along the cascade wins. When none is free, the fallback uses
    // taken.size() % steps: three places that fit and four open windows give 4 % 3 = 1, the second
    // place.
    for (int step = 0; step < steps; ++step) {
        const QPoint candidate = first + kAlarmCascadeStep * step;
        if (!isTaken(candidate, taken))
            return candidate;
    }
    // Every place is held: start the cascade again, one step further each round.
    return first + kAlarmCascadeStep * int(taken.size() % steps);
}

TAlarmPicture::TAlarmPicture(TKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // Covers the whole client area, so both pictures lie on top of each other and showTexts makes
    // only one of them visible.
    setGeometry(QRect(QPoint(0, 0), kAlarmClientSize));
}

void TAlarmPicture::setLit(bool lit)
{
    // No repaint when the state does not change.
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
}

void TAlarmPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool repetition = m_kind == TKind::Repetition;
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, repetition ? kRepetitionTop : kSkyTop);
    sky.setColorAt(1, repetition ? kRepetitionBottom : kSkyBottom);
    painter.fillRect(rect(), sky);
    // The emblem sits at the left, clear of the labels, which start at x 100.
    const QRectF emblem(14, 22, 72, 72);
    if (repetition)
        paintCirclingArrows(painter, emblem);
    else
        paintBell(painter, emblem);
    // A lit picture gets a red frame 4 pixels wide, inset by 2 pixels; the flash timer turns it on
    // and off.
    if (m_lit) {
        painter.setPen(QPen(kFlashEdge, 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
}

TAlarmOkButton::TAlarmOkButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void TAlarmOkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, height());
    // The top colour is darker while pressed and lighter while hovered; the bottom colour changes
    // only while pressed.
    const QColor top = m_pressed ? QColor(52, 104, 176) : m_hovered ? QColor(120, 170, 235) : QColor(96, 150, 222);
    const QColor bottom = m_pressed ? QColor(86, 140, 214) : QColor(44, 96, 170);
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    painter.setPen(QPen(QColor(30, 66, 120), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.setPen(Qt::white);
    QFont label = font();
    label.setBold(true);
    painter.setFont(label);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("OK"));
}

void TAlarmOkButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void TAlarmOkButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Same rule as a picker cell, except that leaving does not clear m_pressed, so a press dragged
    // out and back in still clicks on release.
    const bool clicked = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (clicked && onClicked)
        onClicked();
}

void TAlarmOkButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void TAlarmOkButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// CustomizeWindowHint with only the title hint gives a titled window without the usual frame
// buttons, and it stays on top.
TShowAlarmDialog::TShowAlarmDialog(const TAlarmArguments& arguments)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_arguments(arguments)
{
    setObjectName(QStringLiteral("ShowAlarmDialog"));
    // Deleted on close, which is what lets openAlarmWindow give up ownership.
    setAttribute(Qt::WA_DeleteOnClose);
    // Takes keyboard focus, so Return, Enter and Escape reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kAlarmClientSize);

    m_imgAlarm = new TAlarmPicture(TAlarmPicture::TKind::Alarm, this);
    m_imgAlarm->setObjectName(QStringLiteral("imgAlarm"));
    m_imgRepetition = new TAlarmPicture(TAlarmPicture::TKind::Repetition, this);
    m_imgRepetition->setObjectName(QStringLiteral("imgRepetition"));
    m_lblDefinitionTermin = addLabel("lblDefinitionTermin", QRect(100, 5, 197, 19), true);
    m_lblUhrzeit = addLabel("lblUhrzeit", QRect(300, 5, 93, 19), true);
    m_lblDatum = addLabel("lblDatum", QRect(100, 34, 290, 24), false);
    m_lblTermin1 = addLabel("lblTermin1", QRect(100, 61, 290, 24), false);
    m_lblTermin2 = addLabel("lblTermin2", QRect(100, 89, 290, 24), false);
    m_imgOKButton = new TAlarmOkButton(this);
    m_imgOKButton->setObjectName(QStringLiteral("imgOKButton"));
    m_imgOKButton->setGeometry(311, 129, 66, 23);
    // The OK face closes the window, which also deletes it.
    m_imgOKButton->onClicked = [this] { close(); };

    m_tmrAlarmTimer = new QTimer(this);
    m_tmrAlarmTimer->setObjectName(QStringLiteral("tmrAlarmTimer"));
    m_tmrAlarmTimer->setInterval(kAlarmFlashIntervalMs);
    // The timer runs every kAlarmFlashIntervalMs in every case; each tick checks the flash flag
    // itself.
    m_tmrAlarmTimer->callOnTimeout(this, &TShowAlarmDialog::tmrAlarmTimerTimer);

    applyFontFace(*this, m_arguments.fontName);
    showTexts();
    m_tmrAlarmTimer->start();
}

QLabel* TShowAlarmDialog::addLabel(const char* name, const QRect& place, bool bold)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    QFont font = label->font();
    // The line heights of the window leave room for a 16 px face; larger ones lose their descenders.
    font.setPixelSize(16);
    font.setBold(bold);
    label->setFont(font);
    // The text colour is set through the label's palette.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kText);
    label->setPalette(palette);
    return label;
}

void TShowAlarmDialog::showTexts()
{
    const QString title = alarmTitle(m_arguments.alarmType);
    setWindowTitle(title);
    m_lblDefinitionTermin->setText(title);
    // The exact comparison with "REPETITION" chooses both the picture and the wording.
    const bool repetition = m_arguments.alarmType == kRepetition;
    m_imgAlarm->setVisible(!repetition);
    m_imgRepetition->setVisible(repetition);
    if (repetition) {
        m_lblTermin1->setText(repetitionLine(m_arguments.repeatCount));
        m_lblTermin2->setText(m_arguments.subject);
    } else if (m_arguments.subject.size() <= kAlarmLineLength) {
        // A subject that fits one line appears alone on the second label, moved to y 70 between
        // the two line places, and the first label is hidden.
        m_lblTermin1->hide();
        m_lblTermin2->move(m_lblTermin2->x(), 70);
        m_lblTermin2->setText(m_arguments.subject);
    } else {
        // A longer subject is split at kAlarmLineLength characters across both labels.
        m_lblTermin1->setText(m_arguments.subject.left(kAlarmLineLength));
        m_lblTermin2->setText(m_arguments.subject.mid(kAlarmLineLength, 2 * kAlarmLineLength));
    }
    m_lblUhrzeit->setText(m_arguments.timeText);
    m_lblDatum->setText(m_arguments.dateText);
}

void TShowAlarmDialog::tmrAlarmTimerTimer()
{
    // Without flashing, the timer keeps running but nothing changes.
    if (!m_arguments.flash)
        return;
    m_flashOn = !m_flashOn;
    m_imgAlarm->setLit(m_flashOn);
    // Both pictures are toggled, though only the visible one shows the change.
    m_imgRepetition->setLit(m_flashOn);
    // The task-bar entry asks for attention until the user turns to the window.
    if (m_flashOn && !isActiveWindow())
        QApplication::alert(this, 0);
}

void TShowAlarmDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Return, Enter and Escape all close the window, as OK does.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TShowAlarmDialog::mousePressEvent(QMouseEvent* event)
{
    // The drag helper gets the press first; the widget's own handling runs only when the helper
    // does not take it.
    if (!m_drag.press(*this, event))
        QWidget::mousePressEvent(event);
}

void TShowAlarmDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(*this, event))
        QWidget::mouseMoveEvent(event);
}

void TShowAlarmDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

TShowAlarmDialog* openAlarmWindow(const TAlarmArguments& arguments, WId callerWindow)
{
    QList<QPoint> taken;
    // Gathered before the new window exists, so it does not count itself; hidden alarm windows
    // free their places.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TShowAlarmDialog*>(window) && window->isVisible())
            taken.append(window->pos());
    }
    const TCallerWindow caller(callerWindow);
    // Held by a unique_ptr until it is shown, so an exception on the way would delete it.
    auto form = std::make_unique<TShowAlarmDialog>(arguments);
    // Placed on the monitor of the caller's window.
    form->move(alarmWindowPosition(caller.monitorGeometry(), taken));
    markFormTopmost(*form);
    form->show();
    form->raise();
    form->activateWindow();
    return form.release();  // frees itself when closed
}
