/*
 * Runs the borderless main window's frame behaviour. It filters mouse events on the widgets handed
 * to addFrameWidget to move or size the window or open the symbol menu, and it handles stay on
 * top, minimising to the tray or task bar, and restoring. A move or size starts in framePress, is
 * kept alive by geometryChanged restarting the quiet timer, and ends when that timer fires or the
 * left button is released. Each position written to the user record also sets its dirty flag.
 */
#include "shell/WindowShell.h"

#include "English.h"
#include "shell/AppIcon.h"
#include "shell/WindowFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A move or size the window manager runs ends when the geometry has been quiet this long.
constexpr int kMoveQuietMs = 300;

// Diagonal edge pairs give the diagonal cursors, a single side gives the horizontal or vertical
// one, and no edge gives the arrow.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    if (edges & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace

TWindowShell::TWindowShell(QWidget& window, TUser& user, TRunState& state, QObject* parent)
    : QObject(parent), m_window(window), m_user(user), m_state(state)
{
    // The timer is single-shot and restarted by each geometry change during a move, so it fires
    // only once the window has been still for kMoveQuietMs.
    m_moveQuiet = new QTimer(this);
    m_moveQuiet->setSingleShot(true);
    m_moveQuiet->setInterval(kMoveQuietMs);
    connect(m_moveQuiet, &QTimer::timeout, this, &TWindowShell::endMoveOrSize);
    m_tray = new QSystemTrayIcon(folivoIcon(), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setToolTip(QStringLiteral("Folivo"));
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { trayActivated(int(reason)); });
}

TWindowShell::~TWindowShell() = default;

void TWindowShell::addFrameWidget(QWidget* widget)
{
    widget->setMouseTracking(true);
    // Mouse tracking lets frameMove see moves without a pressed button and set the sizing cursor.
    widget->installEventFilter(this);
}

bool TWindowShell::applyPlacement()
{
    // Falls back to the primary screen before the window has one; with no screen at all nothing is
    // placed and false is returned.
    const QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize size = WindowFrame::windowSizeForZoom(screen->size(), m_user.userZoomWindowHorizontal,
                                                      m_user.userZoomWindowVertical, screen->availableGeometry());
    QList<QRect> monitors;
    QRect desktop;
    // desktop is the union of all monitor rectangles; it starts as a null QRect, which united()
    // ignores.
    for (const QScreen* each : QGuiApplication::screens()) {
        monitors << each->geometry();
        desktop = desktop.united(each->geometry());
    }
    const QPoint saved(m_user.userFormPositionLeft, m_user.userFormPositionTop);
    const QRect nearest = WindowFrame::nearestMonitor(QRect(saved, size), monitors);
    const WindowFrame::TPlacement placement = WindowFrame::keepReachable(
        saved, size, nearest, desktop, m_user.userZoomWindowHorizontal, m_user.userZoomWindowVertical);
    // Only a corrected position is written back and marked dirty; the size is not stored here.
    if (placement.changed) {
        m_user.userFormPositionLeft = placement.position.x();
        m_user.userFormPositionTop = placement.position.y();
        m_state.dirty.user = true;
    }
    m_window.resize(size);
    m_window.move(placement.position);
    return placement.changed;
}

void TWindowShell::updateMask()
{
    QPainterPath path;
    // Corner ellipses of 9 x 9 pixels on a rectangle one pixel larger than the window.
    path.addRoundedRect(QRectF(0, 0, m_window.width() + 1, m_window.height() + 1), 4.5, 4.5);
    m_window.setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// ---- Stay on top --------------------------------------------------------------

void TWindowShell::setTopmost(bool on)
{
    const Qt::WindowFlags flags = on ? (m_window.windowFlags() | Qt::WindowStaysOnTopHint)
                                     : (m_window.windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow* handle = m_window.windowHandle()) {
        // Through the handle the window manager is told at once; the widget is
        // neither hidden nor re-created, and keeps its place.
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
        // overrideWindowFlags records the flags on the widget without applying them again, so
        // windowFlags, and with it stayOnTopActive, matches the handle.
        m_window.overrideWindowFlags(flags);
    } else {
        m_window.setWindowFlags(flags);
    }
}

void TWindowShell::applyStayOnTop()
{
    m_topmostSuspended = false;
    setTopmost(m_user.userWindowStayOnTop);
}

void TWindowShell::mnuStayOnTopClick()
{
    m_user.userWindowStayOnTop = !m_user.userWindowStayOnTop;
    m_state.dirty.user = true;
    applyStayOnTop();
}

void TWindowShell::turnStayOnTopIfActive_Off()
{
    // Suspends only a wanted, not yet suspended topmost state, so a second call does nothing and
    // _On undoes only what this one took away.
    if (m_user.userWindowStayOnTop && !m_topmostSuspended) {
        m_topmostSuspended = true;
        setTopmost(false);
    }
}

void TWindowShell::turnStayOnTopIfActive_On()
{
    if (m_user.userWindowStayOnTop && m_topmostSuspended) {
        m_topmostSuspended = false;
        setTopmost(true);
    }
}

bool TWindowShell::stayOnTopActive() const
{
    // Reads the widget's flags, not the user setting, so it is false while topmost is suspended.
    return m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// ---- Minimise, maximise, restore ------------------------------------------------

void TWindowShell::rememberPosition()
{
    // Coordinates of a minimised or hidden window are not stored, so the last visible place
    // survives.
    if (m_window.isMinimized() || !m_window.isVisible())
        return;
    m_user.userFormPositionLeft = m_window.x();
    m_user.userFormPositionTop = m_window.y();
    m_state.dirty.user = true;
}

void TWindowShell::minimizeFolivo()
{
    if (m_hooks.switchInProgress && m_hooks.switchInProgress())
        return;
    if (m_hooks.finishRename)
        m_hooks.finishRename();
    rememberPosition();
    m_state.dirty.user = true;
    if (m_hooks.saveUserData)
        m_hooks.saveUserData();
    if (m_hooks.saveCategoryIfPlain)
        m_hooks.saveCategoryIfPlain();
    // With the tray chosen and available, the window is only hidden; trayActivated brings it back.
    if (m_user.userShowInstance == TRAYSYMBOL && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_window.hide();
        return;
    }
    // Without a tray, the window falls back to the task bar, and the user is told so only once per
    // shell object.
    if (m_user.userShowInstance == TRAYSYMBOL && !m_trayMissingTold) {
        m_trayMissingTold = true;
        if (m_hooks.tell)
            m_hooks.tell(English::noTrayAvailable());
    }
    m_window.showMinimized();
}

void TWindowShell::MaximizeMinimizeWindow()
{
    m_state.dirty.user = true;
    if (m_window.isMaximized())
        m_window.showNormal();
    else
        m_window.showMaximized();
}

void TWindowShell::moveToSavedPlace()
{
    m_window.move(m_user.userFormPositionLeft, m_user.userFormPositionTop);
}

void TWindowShell::restoreFolivo(bool bringToFront)
{
    // Clears only the minimised and maximised bits, keeping any other window state.
    m_window.setWindowState(m_window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // Placed before it is mapped, so that the window manager takes the place as
    // the user's rather than choosing one of its own; and again once mapped.
    moveToSavedPlace();
    m_window.show();
    // Only the first restore after a hidden start puts the focus on the first field.
    if (m_startedHidden) {
        m_startedHidden = false;
        if (m_hooks.focusFirstField)
            m_hooks.focusFirstField();
    }
    moveToSavedPlace();
    if (bringToFront) {
        m_window.raise();
        m_window.activateWindow();
    }
    if (m_hooks.refreshDateDependent)
        m_hooks.refreshDateDependent();
}

void TWindowShell::WMHotkey()
{
    // After a hidden start, the hotkey shows, raises and activates the window whatever its state.
    if (m_startedHidden) {
        m_startedHidden = false;
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
        moveToSavedPlace();
        m_window.show();
        moveToSavedPlace();
        m_window.raise();
        m_window.activateWindow();
        if (m_hooks.focusFirstField)
            m_hooks.focusFirstField();
        return;
    }
    // Otherwise the hotkey toggles: an active, visible, unminimised window is minimised, and any
    // other state is restored and raised.
    if (m_window.isVisible() && !m_window.isMinimized() && m_window.isActiveWindow()) {
        minimizeFolivo();
        return;
    }
    m_state.dirty.user = true;
    restoreFolivo(true);
}

void TWindowShell::startHidden()
{
    m_startedHidden = true;
    // With the tray available, a hidden start leaves the window unshown; otherwise it starts as a
    // minimised task-bar button.
    if (m_user.userShowInstance == TRAYSYMBOL && QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_window.showMinimized();
}

// ---- Tray -------------------------------------------------------------------

void TWindowShell::ShowInTrayOrBar()
{
    m_tray->setVisible(m_user.userShowInstance == TRAYSYMBOL && QSystemTrayIcon::isSystemTrayAvailable());
}

void TWindowShell::setTrayMenu(QMenu* menu)
{
    m_tray->setContextMenu(menu);
}

void TWindowShell::trayActivated(int reason)
{
    const auto why = QSystemTrayIcon::ActivationReason(reason);
    // Only a click or double click restores; other activation reasons do nothing here.
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
        restoreFolivo(true);
}

// ---- Moving and sizing -------------------------------------------------------------

Qt::Edges TWindowShell::edgesAt(const QPoint& at) const
{
    // A maximised window reports no edges, so a press on it always takes the move path.
    if (m_window.isMaximized())
        return {};
    return WindowFrame::hitEdges(at.x(), at.y(), m_window.width(), m_window.height());
}

void TWindowShell::beginMoveOrSize()
{
    if (m_hooks.finishRename)
        m_hooks.finishRename();
    m_moving = true;
    // The timer starts at once, so a press with no geometry change still ends after the quiet
    // time.
    m_moveQuiet->start();
}

void TWindowShell::endMoveOrSize()
{
    m_moveQuiet->stop();
    // Both the timer and a left release call this, and the flag makes the later call do nothing.
    if (!m_moving)
        return;
    m_moving = false;
    m_manualEdges = {};
    m_manualMove = false;
    // While the window is being created, the move state is reset but no position is recorded and
    // moveEnded is not called.
    if (m_state.windowBeingCreated)
        return;
    rememberPosition();
    m_state.dirty.user = true;
    if (m_hooks.moveEnded)
        m_hooks.moveEnded();
}

void TWindowShell::geometryChanged()
{
    if (m_moving)
        m_moveQuiet->start();
}

namespace {

// Whether a widget between the pressed child and the frame widget shows a
// menu of its own for the right button.
bool ownsContextMenu(const QWidget* frame, const QWidget* child)
{
    // Walks up from the child to the frame, not including it; a null child, a press on the frame's
    // own area, yields false.
    for (const QWidget* w = child; w && w != frame; w = w->parentWidget()) {
        const Qt::ContextMenuPolicy policy = w->contextMenuPolicy();
        if (policy == Qt::CustomContextMenu || policy == Qt::ActionsContextMenu)
            return true;
    }
    return false;
}

}  // namespace

bool TWindowShell::framePress(QWidget* widget, QMouseEvent* event)
{
    const QPoint inWindow = widget->mapTo(&m_window, event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // A right press that a field, the tabs or the page let through to us
        // belongs to their own menu, which follows as a context menu event.
        if (ownsContextMenu(widget, widget->childAt(event->position().toPoint())))
            return false;
        // The same click may still open a field's or the page's own menu, which
        // comes as a context menu event after this press; the window menu only
        // follows when nothing else opened one.
        const QPoint global = event->globalPosition().toPoint();
        // global is captured by value because the mouse event no longer exists when the deferred
        // call runs.
        QTimer::singleShot(0, this, [this, global]() {
            if (QApplication::activePopupWidget())
                return;
            if (m_hooks.showSymbolMenu)
                m_hooks.showSymbolMenu(global);
        });
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    const Qt::Edges edges = edgesAt(inWindow);
    beginMoveOrSize();
    QWindow* handle = m_window.windowHandle();
    // An edge starts a system resize and no edge a system move; a false return, or a missing
    // handle, makes the shell follow the mouse itself.
    const bool system = handle && (edges ? handle->startSystemResize(edges) : handle->startSystemMove());
    if (!system) {
        // The window manager gives no move or size: follow the mouse ourselves.
        m_manualEdges = edges;
        m_manualMove = !edges;
        m_pressGlobal = event->globalPosition().toPoint();
        m_pressGeometry = m_window.geometry();
    }
    return true;
}

void TWindowShell::frameMove(QWidget* widget, QMouseEvent* event)
{
    // With the left button up, a move only sets the cursor shape for the edge under the mouse.
    if (!(event->buttons() & Qt::LeftButton)) {
        widget->setCursor(cursorFor(edgesAt(widget->mapTo(&m_window, event->position().toPoint()))));
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_manualMove) {
        m_window.move(m_pressGeometry.topLeft() + delta);
        return;
    }
    // When the window manager runs the move or size, both manual fields are empty and mouse moves
    // stop here.
    if (!m_manualEdges)
        return;
    QRect g = m_pressGeometry;
    const int minW = std::max(WindowFrame::kMinimumWidth, m_window.minimumWidth());
    const int minH = std::max(WindowFrame::kMinimumHeight, m_window.minimumHeight());
    // Each dragged edge follows the mouse, clamped so the size never falls below the larger of
    // WindowFrame's minimum and the widget's own. Example: left 100, right 399 (width 300), minW
    // 200; dragging the left edge 150 to the right gives min(250, 399 - 200 + 1) = 200, so the
    // width is 200.
    if (m_manualEdges & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + delta.x(), g.right() - minW + 1));
    if (m_manualEdges & Qt::RightEdge)
        g.setRight(std::max(g.right() + delta.x(), g.left() + minW - 1));
    if (m_manualEdges & Qt::TopEdge)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() - minH + 1));
    if (m_manualEdges & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + delta.y(), g.top() + minH - 1));
    m_window.setGeometry(g);
}

bool TWindowShell::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return framePress(widget, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        frameMove(widget, static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        // A left release ends the move at once instead of waiting for the quiet timer; the release
        // itself still reaches the widget.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_moving)
            endMoveOrSize();
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A left double click in the top 30 pixels, away from the sizing edges, toggles maximise
        // and is consumed.
        const QPoint inWindow = widget->mapTo(&m_window, mouse->position().toPoint());
        // The top strip acts as a caption bar.
        if (mouse->button() == Qt::LeftButton && inWindow.y() < 30 && !edgesAt(inWindow)) {
            MaximizeMinimizeWindow();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
