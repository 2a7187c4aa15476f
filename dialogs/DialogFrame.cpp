/*
 * Gathers what the library's exports share around their dialogs: choosing and centring on the
 * caller's monitor, reaching the caller's window, dressing a form and tying it to that window,
 * hints on a delay of the dialog's choice, modal runs, and the boxes that talk to the user. Two
 * process-wide lists carry state between calls: the forms marked topmost, and the windows lowered
 * out of the topmost band, which are handed to the box talk as its lower and raise hooks. An
 * export body runs inside runDialogExport, which installs the library's talk and calls the probe
 * before the body, and turns any exception into an error box.
 */
#include "DialogFrame.h"

#include "FolivoSettings.h"
#include "MessageBoxTalk.h"
#include "ScriptedTalk.h"
#include "StorageContext.h"
#include "SystemOpen.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// half of an integer, a half going to the even neighbour; exact, no floating point
int halfToEven(int twice)
{
    // For a negative odd value, integer division truncates toward zero, so the numerator is
    // shifted by one to get the floor: -3 gives -((1+3)/2) = -2, the floor of -1.5.
    int half = twice >= 0 ? twice / 2 : -((1 - twice) / 2);  // floor
    // An odd input leaves a half; when the floor is odd, the even neighbour is one up: 7 gives 3,
    // raised to 4; 5 gives 2 and stays; -1 gives -1, raised to 0.
    if (twice % 2 != 0 && half % 2 != 0)
        ++half;
    return half;
}

qint64 overlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

qint64 squaredDistance(const QRect& a, const QRect& b)
{
    // Gap along x, zero when the spans meet or overlap; left plus width is one past the right
    // edge. Example: a at left 0 with width 100 and b at left 150 give max(0, 50, negative) = 50.
    const qint64 dx = std::max({0, b.left() - (a.left() + a.width()), a.left() - (b.left() + b.width())});
    const qint64 dy = std::max({0, b.top() - (a.top() + a.height()), a.top() - (b.top() + b.height())});
    return dx * dx + dy * dy;
}

// Forms of the library that asked to stay on top; they step down while a box is up.
QList<QPointer<QWidget>>& topmostForms()
{
    static QList<QPointer<QWidget>> forms;
    return forms;
}

QList<QPointer<QWindow>>& loweredWindows()
{
    static QList<QPointer<QWindow>> windows;
    return windows;
}

void lowerTopmostForms()
{
    // Destroyed forms leave null pointers behind; they are dropped before the loop dereferences
    // each entry.
    topmostForms().removeAll(nullptr);
    for (const QPointer<QWidget>& form : std::as_const(topmostForms())) {
        // Through the window handle: changing the widget's flags would hide a running modal form and end it.
        QWindow* window = form->windowHandle();
        // Only windows that hold the flag right now are lowered and remembered, so raising later
        // gives it back to those and no others.
        if (window && window->isVisible() && window->flags().testFlag(Qt::WindowStaysOnTopHint)) {
            window->setFlag(Qt::WindowStaysOnTopHint, false);
            loweredWindows().append(window);
        }
    }
}

void raiseTopmostForms()
{
    // A lowered window destroyed while the box was up reads as null and is skipped.
    for (const QPointer<QWindow>& window : std::as_const(loweredWindows())) {
        if (window) {
            window->setFlag(Qt::WindowStaysOnTopHint, true);
            window->raise();
        }
    }
    // Emptied so that a second raise without a lower in between does nothing.
    loweredWindows().clear();
}

// The storage context the library installs for itself: file-manager requests go to the system
// opener, and user talk goes either to the scripted log or to message boxes.
class TLibraryContext : public TStorageContext
{
public:
    TLibraryContext()
        : m_boxes(TMessageBoxTalk::TCaptions{QStringLiteral("Information"), QStringLiteral("Error"),
                                             QStringLiteral("Confirm")})
    {
        m_boxes.setTopmostHooks(lowerTopmostForms, raiseTopmostForms);
        // Whole-program tests run the program with its boxes written to a log; the
        // library's boxes go there too, its questions answered from
        // FV_SCRIPTED_LIBRARY_ANSWERS ("yes,no,..."; no when they run out), so
        // nothing waits for a click.
        const QString log = qEnvironmentVariable("FV_SCRIPTED_TALK");
        // An unset or empty variable keeps real boxes.
        if (!log.isEmpty())
            m_logged = std::make_unique<TScriptedTalk>(
                TScriptedTalk::parseAnswers(qEnvironmentVariable("FV_SCRIPTED_LIBRARY_ANSWERS")), log);
    }

    void showInFileManager(const QString& fileName) override { openExplorerAtFile(fileName, true); }

    TUserTalk& talk() override
    {
        if (m_logged)
            return *m_logged;
        // The box's parent is the running modal dialog, else the active window; it is looked up on
        // each call because either may have changed since the last one.
        QWidget* owner = QApplication::activeModalWidget();
        m_boxes.setParentWindow(owner ? owner : QApplication::activeWindow());
        return m_boxes;
    }

private:
    TMessageBoxTalk m_boxes;
    std::unique_ptr<TScriptedTalk> m_logged;
};

}  // namespace

QString copyDialogText(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

QPoint centredTopLeft(const QRect& monitor, const QSize& form)
{
    return QPoint(monitor.left() + halfToEven(monitor.width() - form.width()),
                  monitor.top() + halfToEven(monitor.height() - form.height()));
}

int nearestMonitorIndex(const QRect& window, const QList<QRect>& monitors)
{
    // First pass: the monitor with the largest overlap. The strict comparison keeps the earlier
    // monitor on a tie, and a zero overlap never qualifies.
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const qint64 area = overlapArea(window, monitors[i]);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0)
        return best;
    // Reached only when no monitor overlaps the window: the smallest squared gap wins, the
    // earliest on a tie. Example: gaps of 400 and 100 pick index 1. With an empty list, best stays
    // -1.
    qint64 bestDistance = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const qint64 distance = squaredDistance(window, monitors[i]);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Resolves the handle in this order: a widget of this process, then a window of this process that
// already has a platform window, and last a foreign window wrapped and owned here.
TCallerWindow::TCallerWindow(WId window)
{
    if (window == 0)
        return;
    if (QWidget* widget = QWidget::find(window)) {
        // The top-level window of the widget, so a handle naming a child widget still yields its
        // whole window.
        m_window = widget->window()->windowHandle();
        return;
    }
    for (QWindow* candidate : QGuiApplication::allWindows()) {
        // handle() first: winId() would create a native window for every window not shown yet.
        if (candidate->handle() && candidate->winId() == window) {
            m_window = candidate;
            return;
        }
    }
    // m_foreign owns the wrapper, so it is destroyed together with this object.
    m_foreign.reset(QWindow::fromWinId(window));
    m_window = m_foreign.get();
}

TCallerWindow::~TCallerWindow() = default;

QRect TCallerWindow::monitorGeometry() const
{
    if (m_window) {
        QList<QRect> monitors;
        for (const QScreen* screen : QGuiApplication::screens())
            monitors.append(screen->geometry());
        const int index = nearestMonitorIndex(m_window->frameGeometry(), monitors);
        if (index >= 0)
            return monitors[index];
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no screen at all, the empty rectangle is returned.
    return primary ? primary->geometry() : QRect();
}

void applyFontFace(QWidget& form, const QString& face)
{
    // A blank or whitespace-only face leaves every font untouched.
    if (face.trimmed().isEmpty())
        return;
    QList<QWidget*> widgets = form.findChildren<QWidget*>();
    // findChildren returns only descendants, so the form is added to take the face as well.
    widgets.prepend(&form);
    for (QWidget* widget : std::as_const(widgets)) {
        QFont font = widget->font();
        // Only the family changes; each widget keeps its own point size, weight and style.
        font.setFamilies({face});
        widget->setFont(font);
    }
}

void markFormTopmost(QWidget& form)
{
    form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Nulls are dropped first, and the contains test keeps a form that is marked again from being
    // listed twice.
    topmostForms().removeAll(nullptr);
    if (!topmostForms().contains(&form))
        topmostForms().append(&form);
}

void prepareDialogForm(QWidget& form, const TCallerWindow& caller, const QString& fontName, bool stayOnTop)
{
    applyFontFace(form, fontName);
    if (stayOnTop)
        markFormTopmost(form);
    // The slack is halved to even: a 1920-wide monitor and a 401-wide frame leave 1519, whose half
    // 759.5 goes to 760.
    form.move(centredTopLeft(caller.monitorGeometry(), form.frameGeometry().size()));
    // Last: a change of window flags after this would recreate the native window and lose the tie.
    if (caller.window()) {
        // winId() forces the native window, so windowHandle() is not null below.
        form.winId();
        if (QWindow* own = form.windowHandle())
            own->setTransientParent(caller.window());
    }
}

// The hint palette is application-wide, so the program's palette is saved here and put back in the
// destructor.
TDialogHints::TDialogHints(QWidget& form, int delayMs) : m_form(form), m_programPalette(QToolTip::palette())
{
    QPalette hints = m_programPalette;
    hints.setColor(QPalette::ToolTipBase, kHintColour);
    hints.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hints);
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    m_timer.callOnTimeout(this, [this] { showPendingHint(); });
    // Application-wide: mouse moves reach the filter even for widgets that do not track the mouse.
    qApp->installEventFilter(this);
}

TDialogHints::~TDialogHints()
{
    qApp->removeEventFilter(this);
    QToolTip::setPalette(m_programPalette);
}

bool TDialogHints::eventFilter(QObject* watched, QEvent* event)
{
    // Only widgets of this form are handled; other windows of the program keep their own hints.
    if (!watched->isWidgetType())
        return false;
    QWidget* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &m_form)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip:
        return true;  // the toolkit's own hint would come on its delay, not ours
    case QEvent::MouseMove: {
        QWidget* owner = widget;
        // Walks up from the widget under the mouse to the nearest ancestor that has a hint,
        // stopping at the form.
        while (owner && owner->toolTip().isEmpty() && owner != &m_form)
            owner = owner->parentWidget();
        if (!owner || owner->toolTip().isEmpty()) {
            m_timer.stop();
        } else if (owner != m_pending || !QToolTip::isVisible()) {
            m_pending = owner;
            m_pendingPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            m_timer.start();
        }
        break;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
        // Leaving a widget or clicking cancels a hint that has not appeared yet.
        m_timer.stop();
        break;
    default:
        break;
    }
    return false;
}

void TDialogHints::showPendingHint()
{
    // During the delay the widget may have been destroyed (the QPointer is then null) or hidden.
    if (m_pending && m_pending->isVisible())
        QToolTip::showText(m_pendingPos, m_pending->toolTip(), m_pending, QRect(), kHintDisplayMs);
}

int runDialogModal(QDialog& form)
{
    // The program shows its busy cursor while it waits for the dialog; inside the dialog the user works.
    const bool programBusy = QGuiApplication::overrideCursor() != nullptr;
    // The arrow is pushed only over an existing override and popped only then, so the program's
    // cursor stack is as before once exec returns.
    if (programBusy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const int result = form.exec();
    if (programBusy)
        QGuiApplication::restoreOverrideCursor();
    return result;
}

void showMessage(const QString& text)
{
    storageContext().talk().showInformation(text);
}

void showErrorMessage(const QString& text)
{
    storageContext().talk().showError(text);
}

bool showAskYesNoMessage(const QString& text)
{
    return storageContext().talk().askYesNo(text);
}

void installLibraryTalk()
{
    // Only a console talk is replaced; any other talk that is already installed stays.
    if (!dynamic_cast<TConsoleTalk*>(&storageContext().talk()))
        return;
    // Static, so the context outlives every call that points the storage context at it.
    static TLibraryContext context;
    setStorageContext(&context);
}

QString exportFailureText(const QString& exportName)
{
    return QStringLiteral("Exception in ") + exportName +
           QStringLiteral(": This is - likely - an undiscovered bug!\r\nPlease report the bug to the Folivo team "
                          "at:\r\n") +
           FolivoSettings::supportEmail() + QStringLiteral("    Thank you!");
}

namespace {

TExportProbe& exportProbe()
{
    static TExportProbe probe;
    return probe;
}

}  // namespace

void setExportProbe(TExportProbe probe)
{
    exportProbe() = std::move(probe);
}

void probeExport(const QString& exportName)
{
    if (exportProbe())
        exportProbe()(exportName);
}

void reportExportFailure(const QString& exportName) noexcept
{
    try {
        // Building the text or showing the box may throw; the catch keeps noexcept from ending the
        // program.
        showErrorMessage(exportFailureText(exportName));
    } catch (...) {
        // The box itself failed; the export still has to return to the program.
    }
}

bool TWindowDrag::press(QWidget& window, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // When the window manager takes over the move, no manual drag starts and move() returns false.
    if (window.windowHandle() && window.windowHandle()->startSystemMove())
        return true;
    m_dragging = true;
    // Example: window at (100,100) and press at (130,110) give an offset of (30,10); a move to
    // (200,200) places the window at (170,190).
    m_offset = event->globalPosition().toPoint() - window.pos();
    return true;
}

bool TWindowDrag::move(QWidget& window, QMouseEvent* event)
{
    if (!m_dragging)
        return false;
    window.move(event->globalPosition().toPoint() - m_offset);
    return true;
}

void TWindowDrag::release(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
