/*
 * Paints the program's own button and tracks its mouse state. currentLook combines four flags into
 * one look: FPushDown while a mouse press is in progress, FDown when set or latched, FMouseOver
 * between enter and leave, and FFlat. paintEvent fills the look's colour or tiles the picture,
 * draws a bevel for every look but Flat, then the caption. Mouse handlers change the flags,
 * repaint at once through paintNow and then emit their signal; on release clicked comes before
 * mouseUp.
 */
#include "FlatColorButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

TFlatColorButton::TFlatColorButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // No hover repaints from Qt; enterEvent and leaveEvent set FMouseOver and repaint themselves.
    setAttribute(Qt::WA_Hover, false);
    resize(24, 24);
}

TFlatColorButton::~TFlatColorButton() = default;

void TFlatColorButton::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TFlatColorButton::setColor(const QColor& color)
{
    if (color == FColor)
        return;
    FColor = color;
    update();
}

void TFlatColorButton::setMarginHorizontal(int margin)
{
    if (margin == FMarginHorizontal)
        return;
    FMarginHorizontal = margin;
    update();
}

void TFlatColorButton::setMarginVertical(int margin)
{
    if (margin == FMarginVertical)
        return;
    FMarginVertical = margin;
    update();
}

void TFlatColorButton::setAlignment(TAlignment alignment)
{
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    update();
}

void TFlatColorButton::setBackBitmap(const QPixmap& picture)
{
    // A copy of its own: the caller may change or drop the picture it passed.
    FBackBitmap = picture.copy();
    update();
}

void TFlatColorButton::setDown(bool down)
{
    if (down == FDown)
        return;
    FDown = down;
    update();
}

void TFlatColorButton::setFlat(bool flat)
{
    if (flat == FFlat)
        return;
    FFlat = flat;
    update();
}

// Pressed beats Hot, Hot beats Flat. Example: the pointer over the button with FHotTrack false and
// FFlat true gives neither Hot nor Flat (Flat needs the pointer away), so Raised.
TFlatColorButton::TLook TFlatColorButton::currentLook() const
{
    if (FPushDown || FDown)
        return TLook::Pressed;
    if (FMouseOver && FHotTrack)
        return TLook::Hot;
    if (!FMouseOver && FFlat)
        return TLook::Flat;
    return TLook::Raised;
}

void TFlatColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TLook look = currentLook();
    QColor background = FColor;
    QColor text = palette().color(QPalette::WindowText);
    switch (look) {
    case TLook::Pressed:
        background = FDownColor;
        text = FDownFontColor;
        break;
    case TLook::Hot:
        background = FHotColor;
        text = FHotFontColor;
        break;
    case TLook::Flat:
    case TLook::Raised:
        break;
    }

    const int w = width();
    const int h = height();
    // A picture replaces the background colour, so in the Hot and Pressed looks only the text
    // colour changes.
    if (FBackBitmap.width() > 0 && FBackBitmap.height() > 0) {
        // Unscaled tiles from the top-left corner; the control's edge cuts the last ones.
        const int pw = FBackBitmap.width();
        const int ph = FBackBitmap.height();
        // The loops run to w / pw inclusive: width 50 with 16-pixel tiles draws columns at 0, 16,
        // 32 and 48; at width 48 the tile at 48 falls wholly outside and is clipped.
        for (int column = 0; column <= w / pw; ++column) {
            for (int row = 0; row <= h / ph; ++row)
                painter.drawPixmap(column * pw, row * ph, FBackBitmap);
        }
    } else {
        painter.fillRect(rect(), background);
    }

    // r and b are the last pixel column and row: light top and left, dark bottom and right for a
    // raised edge, swapped when pressed.
    if (look != TLook::Flat) {
        const QColor white(255, 255, 255);
        const QColor grey(128, 128, 128);
        const bool sunken = look == TLook::Pressed;
        const int r = w - 1;
        const int b = h - 1;
        painter.setPen(sunken ? grey : white);
        painter.drawLine(r, 0, 0, 0);
        painter.drawLine(0, 0, 0, b);
        painter.setPen(sunken ? white : grey);
        painter.drawLine(0, b, r, b);
        painter.drawLine(r, b, r, 0);
    }

    QRect textRect(FMarginHorizontal, 0, w - 2 * FMarginHorizontal, h);
    // The caption moves one pixel right and down while pressed, matching the sunken edge.
    if (FPushDown || FDown)
        textRect.translate(1, 1);
    Qt::Alignment horizontal = Qt::AlignHCenter;
    if (FAlignment == TAlignment::Left)
        horizontal = Qt::AlignLeft;
    else if (FAlignment == TAlignment::Right)
        horizontal = Qt::AlignRight;
    painter.setFont(font());
    painter.setPen(text);
    painter.drawText(textRect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), m_caption);
}

// Visible: paints synchronously, so the new look is on screen before the caller emits its signal;
// hidden: only queues an update.
void TFlatColorButton::paintNow()
{
    if (isVisible())
        repaint();
    else
        update();
}

void TFlatColorButton::mousePressEvent(QMouseEvent* event)
{
    FPushDown = true;
    paintNow();
    Q_EMIT mouseDown(event->button(), event->position().toPoint());
}

void TFlatColorButton::mouseMoveEvent(QMouseEvent* event)
{
    paintNow();
    Q_EMIT mouseMove(event->position().toPoint());
}

void TFlatColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A left press released over the button is a click, reported before the
    // release is handled.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    // A latching button toggles FDown on every release, of any mouse button and wherever the
    // pointer is.
    if (FLatching)
        FDown = !FDown;
    // Cleared only after click(), which tests it.
    FPushDown = false;
    paintNow();
    Q_EMIT mouseUp(event->button(), event->position().toPoint());
}

void TFlatColorButton::click()
{
    if (FPushDown)
        Q_EMIT clicked();
}

void TFlatColorButton::enterEvent(QEnterEvent* event)
{
    FMouseOver = true;
    paintNow();
    QWidget::enterEvent(event);
}

void TFlatColorButton::leaveEvent(QEvent* event)
{
    FMouseOver = false;
    paintNow();
    QWidget::leaveEvent(event);
}

void TFlatColorButton::changeEvent(QEvent* event)
{
    // The caption's font and default text colour come from the widget's font and palette, so
    // either change needs a repaint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
