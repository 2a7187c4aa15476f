/*
 * Shows a date preview as a strip made of an icon picture on the left, a text bar, a close
 * picture, and a painted border at the right edge, laid out in resizeEvent. setLook stores a
 * TPreviewLook and sets the bar's text, tooltip, boldness and colours. swapColours exchanges
 * background and text colours to make the strip blink, and pauses while the mouse is over the bar,
 * which then shows the hot-track colour. The strip's event filter catches mouse events on its
 * children and turns them into hook calls or into the strip's own drag: a press on the bar moves
 * the strip, a press on the border changes its width, and layoutChanged fires when a drag ends.
 */
#include "reminder/PreviewStrip.h"

#include "reminder/ReminderGeometry.h"
#include "reminder/ReminderPictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kIconWidth = 27;
constexpr int kCloseWidth = 18;
// The border width is used three times: painting the border, hit-testing a width drag, and placing
// the close picture just left of the border.
constexpr int kBorderWidth = 4;

// A picture that reports clicks to its strip.
class TStripPicture : public QWidget
{
public:
    TStripPicture(QWidget* parent, const char* name, ReminderPictures::TButton picture, const QString& hint)
        : QWidget(parent), m_picture(ReminderPictures::button(picture, 18))
    {
        setObjectName(QLatin1String(name));
        setToolTip(hint);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Centres the picture. On a widget smaller than the picture the offsets go negative and
        // the picture is cropped evenly.
        p.drawPixmap((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2, m_picture);
    }

private:
    QPixmap m_picture;
};

}  // namespace

TPreviewStrip::TPreviewStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPreviewDate"));
    setMouseTracking(true);
    m_icon = new TStripPicture(this, "imgPreviewIcon", ReminderPictures::TButton::PreviewIcon,
                               QStringLiteral("Open or close the reminder"));
    m_close = new TStripPicture(this, "imgPreviewClose", ReminderPictures::TButton::Close,
                                QStringLiteral("Close the date preview"));
    m_bar = new QLabel(this);
    m_bar->setObjectName(QStringLiteral("lblPreviewDate"));
    m_bar->setAutoFillBackground(true);
    m_bar->setIndent(4);
    m_bar->setAttribute(Qt::WA_Hover);
    // Filters on all three children send their hover and mouse events through eventFilter below.
    for (QWidget* child : {static_cast<QWidget*>(m_icon), m_close, static_cast<QWidget*>(m_bar)})
        child->installEventFilter(this);
    resize(400, kPreviewStripHeight);
}

void TPreviewStrip::setLook(const TPreviewLook& look)
{
    // The live rebuild on every tick of a blinking strip ("now is a date")
    // gives the same look again; keeping the swap lets it go on blinking.
    if (!(look == m_look && look.PreviewBlink))
        m_swapped = false;
    m_look = look;
    m_bar->setText(look.text);
    m_bar->setToolTip(look.text);
    QFont font = m_bar->font();
    font.setBold(look.bold);
    m_bar->setFont(font);
    applyColours();
}

void TPreviewStrip::swapColours()
{
    // While hovered the swap is not toggled, so the blink pauses and resumes from the same phase
    // after the mouse leaves.
    if (m_hovered)
        return;
    m_swapped = !m_swapped;
    applyColours();
}

void TPreviewStrip::applyColours()
{
    const QColor background = QColor::fromRgb(m_swapped ? m_look.font : m_look.background);
    const QColor text = QColor::fromRgb(m_swapped ? m_look.background : m_look.font);
    QPalette palette = m_bar->palette();
    // Hover replaces only the background. The text colour still follows m_swapped, which can be
    // true when the hover begins.
    palette.setColor(QPalette::Window, m_hovered ? QColor::fromRgb(m_look.hotTrack) : background);
    palette.setColor(QPalette::WindowText, text);
    m_bar->setPalette(palette);
}

void TPreviewStrip::setFontPointSize(int points)
{
    // Sizes of zero or less are ignored, and the current font size is kept.
    if (points <= 0)
        return;
    QFont font = m_bar->font();
    font.setPointSize(points);
    m_bar->setFont(font);
}

void TPreviewStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_icon->setGeometry(0, 0, kIconWidth, height());
    // The bar starts after the 27-pixel icon and leaves 22 pixels on the right for the close
    // picture and the border. Example: a strip 400 wide gets a bar 351 wide, from x 27 to 378. The
    // width never drops below 1.
    m_bar->setGeometry(kIconWidth, 5, std::max(1, width() - 49), 20);
    m_close->setGeometry(width() - kCloseWidth - kBorderWidth, 0, kCloseWidth, height());
}

void TPreviewStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xD8, 0xDE, 0xE8));
    // The darker band at the right edge is the grip for width drags.
    p.fillRect(QRect(width() - kBorderWidth, 0, kBorderWidth, height()), QColor(0x90, 0x9C, 0xB0));
}

bool TPreviewStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)) {
        // Hover is tracked before the mouse checks. The event is not consumed and falls through to
        // the base filter.
        m_hovered = event->type() == QEvent::HoverEnter;
        applyColours();
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    // Any event that is not a press, double-click, move or release goes straight to the base
    // filter, so only mouse events reach the cast below.
    if (!press && event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::MouseMove &&
        event->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Every press on the icon is consumed, but only the left button toggles the reminder. Other
    // buttons do nothing.
    if (watched == m_icon && press) {
        if (mouse->button() == Qt::LeftButton)
            call(m_hooks.toggleReminder);
        return true;
    }
    // A press on the close picture with any button closes the strip.
    if (watched == m_close && press) {
        call(m_hooks.closeStrip);
        return true;
    }
    if (watched == m_bar) {
        if (press) {
            // onBar is true, so a left press here always starts a Move, never a Width drag, and a
            // right press may open the panel menu.
            this->press(mouse, true);
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Double-click, move and release on the bar go to the strip's own handlers, so a drag
            // that starts on the bar follows through to its release.
            mouseDoubleClickEvent(mouse);
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            mouseMoveEvent(mouse);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            mouseReleaseEvent(mouse);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPreviewStrip::press(QMouseEvent* event, bool onBar)
{
    // A right press shows the reminder from anywhere on the strip, but the panel menu opens only
    // from the bar.
    if (event->button() == Qt::RightButton) {
        call(m_hooks.showReminder);
        if (onBar && m_hooks.showPanelMenu)
            m_hooks.showPanelMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Example: on a strip 400 wide, a left press directly on the strip at x of 396 or more starts
    // a width drag, and further left starts a move.
    const bool onBorder = !onBar && event->position().x() >= width() - kBorderWidth;
    m_drag = onBorder ? TDrag::Width : TDrag::Move;
    m_dragStart = event->globalPosition().toPoint();
    // The starting global point and geometry are the baseline for every later move, so the motion
    // does not pile up errors across events.
    m_dragRect = geometry();
    raise();
}

void TPreviewStrip::mousePressEvent(QMouseEvent* event)
{
    press(event, false);
}

void TPreviewStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == TDrag::None) {
        if (event->position().x() >= width() - kBorderWidth)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
    if (m_drag == TDrag::Move) {
        move(m_dragRect.topLeft() + delta);
    } else if (m_dragRect.width() + delta.x() > kPreviewMinimumWidth) {
        resize(m_dragRect.width() + delta.x(), height());
    }
}

void TPreviewStrip::mouseReleaseEvent(QMouseEvent*)
{
    if (m_drag == TDrag::None)
        return;
    // layoutChanged fires once, at the end of a real drag, not for a plain release.
    m_drag = TDrag::None;
    call(m_hooks.layoutChanged);
}

void TPreviewStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double-click toggles the reminder.
    if (event->button() == Qt::LeftButton)
        call(m_hooks.toggleReminder);
}
