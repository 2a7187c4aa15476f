#pragma once

#include <QColor>
#include <QMouseEvent>
#include <QWidget>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <memory>
#include <utility>

class QDialog;
class QWidget;
class QWindow;

// What every dialog of the library does around its form: take over the
// caller's arguments, find the caller's window and monitor, place and dress
// the form, run it and free it whatever happens, and talk to the user in the
// library's own boxes.

// The caller's text, copied: nothing the caller passed is used after the call.
// A null pointer reads as the empty text.
QString copyDialogText(const char16_t* text);

// Top-left corner that centres a form on a monitor; a half pixel goes to the even neighbour.
QPoint centredTopLeft(const QRect& monitor, const QSize& form);

// Index of the monitor that holds most of the window or, when none does, the
// one closest to it; -1 without monitors.
int nearestMonitorIndex(const QRect& window, const QList<QRect>& monitors);

// The caller's main window as the library can reach it: a widget of this
// process, or a foreign window wrapped for as long as the call lasts.
class TCallerWindow
{
public:
    explicit TCallerWindow(WId window);
    ~TCallerWindow();
    TCallerWindow(const TCallerWindow&) = delete;
    TCallerWindow& operator=(const TCallerWindow&) = delete;

    // Null for handle 0 or a handle that names no window.
    QWindow* window() const { return m_window; }
    // Geometry of the monitor nearest to the window; the primary screen without one.
    QRect monitorGeometry() const;

private:
    QWindow* m_window = nullptr;
    std::unique_ptr<QWindow> m_foreign;
};

// Sets the face of all texts of the form and keeps each text's own size.
void applyFontFace(QWidget& form, const QString& face);

// Puts the form in the topmost band; it steps down while a library box is up.
void markFormTopmost(QWidget& form);

// Centres the form (at its final size) on the caller's monitor, applies the
// font face and the topmost flag and ties it to the caller's window.
void prepareDialogForm(QWidget& form, const TCallerWindow& caller, const QString& fontName, bool stayOnTop);

// Hints of a library dialog: pale blue, shown after a delay of the dialog's
// choice and kept 25 seconds. Lives as long as the form; puts the program's
// hint colours back when it goes.
class TDialogHints : public QObject
{
public:
    static constexpr QColor kHintColour{201, 227, 253};
    static constexpr int kHintDisplayMs = 25000;

    TDialogHints(QWidget& form, int delayMs);
    ~TDialogHints() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPendingHint();

    QWidget& m_form;
    QTimer m_timer;
    QPointer<QWidget> m_pending;
    QPoint m_pendingPos;
    QPalette m_programPalette;
};

// The library's one instance of a dialog, announced in a library-wide variable
// from creation until the form is freed, also when the dialog ends by an error.
template <class TForm>
class TOpenDialog
{
public:
    template <class... Args>
    explicit TOpenDialog(TForm*& slot, Args&&... args)
        : m_slot(slot), m_form(std::make_unique<TForm>(std::forward<Args>(args)...))
    {
        m_slot = m_form.get();
    }
    ~TOpenDialog() { m_slot = nullptr; }
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;

    TForm& operator*() const { return *m_form; }
    TForm* operator->() const { return m_form.get(); }

private:
    TForm*& m_slot;
    std::unique_ptr<TForm> m_form;
};

// Runs a modal form; the form's own result code.
int runDialogModal(QDialog& form);

// Message boxes of the library. Topmost forms of the library leave the topmost
// band while a box is up so the box is not hidden behind them.
void showMessage(const QString& text);
void showErrorMessage(const QString& text);
// True only for yes; false also when no box could be shown.
bool showAskYesNoMessage(const QString& text);

// Routes the library's user talk to its own message boxes unless someone (a
// test) has installed a talk already. Called on entry of every export.
void installLibraryTalk();

QString exportFailureText(const QString& exportName);
// What an export says whose dialog this build does not have yet; `what` names the dialog.
QString pendingDialogText(const QString& what);
void reportExportFailure(const QString& exportName) noexcept;

// Called with the export's name as its body starts; the library's own tests
// install one that throws to see each export recover. Empty in the program.
using TExportProbe = std::function<void(const QString& exportName)>;
void setExportProbe(TExportProbe probe);
void probeExport(const QString& exportName);

// Runs the body of an export: no failure crosses the library boundary; one is
// reported in the library's error box and the export returns normally. False
// when the body did not run to its end.
template <class Body>
bool runDialogExport(const QString& exportName, Body&& body) noexcept
{
    try {
        installLibraryTalk();
        probeExport(exportName);
        body();
        return true;
    } catch (...) {
        reportExportFailure(exportName);
    }
    return false;
}

// Moves a frameless window with the left mouse button: through the window
// manager where it can, else by following the mouse. Each handler answers
// whether it took the event.
class TWindowDrag
{
public:
    bool press(QWidget& window, QMouseEvent* event);
    bool move(QWidget& window, QMouseEvent* event);
    void release(QMouseEvent* event);

private:
    bool m_dragging = false;
    QPoint m_offset;
};
