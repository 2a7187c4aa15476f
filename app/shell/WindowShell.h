#pragma once

#include "LoadSaveUser.h"
#include "RunState.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>

class QSystemTrayIcon;
class QTimer;
class QWidget;

// The borderless main window's frame: moving by the background, sizing from
// the ten-pixel band, the rounded shape, stay on top, minimising to the task
// bar or the tray and coming back. The window's own widgets stay where they
// are; this class only watches the frame widgets it is given.
class TWindowShell : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<void()> finishRename;
        std::function<bool()> switchInProgress;        // a category switch or move runs
        std::function<void()> saveUserData;
        std::function<void()> saveCategoryIfPlain;     // unless freeform or maximised-field mode
        std::function<void()> focusFirstField;         // of the current page
        std::function<void()> refreshDateDependent;
        std::function<void()> moveEnded;               // full relayout after a move or size
        std::function<void(const QPoint& global)> showSymbolMenu;
        std::function<void(const QString& text)> tell;  // a message to the user
    };

    TWindowShell(QWidget& window, TUser& user, TRunState& state, QObject* parent = nullptr);
    ~TWindowShell() override;
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    // A widget whose empty area moves the window (background, frame images).
    void addFrameWidget(QWidget* widget);

    // Size from the zoom values on the window's screen, the saved position
    // brought back on screen. True when the position had to change.
    bool applyPlacement();
    // The rounded shape for the window's current size.
    void updateMask();

    // Stay on top through the window handle, so the window is neither hidden
    // nor re-created.
    void mnuStayOnTopClick();
    void applyStayOnTop();
    void turnStayOnTopIfActive_Off();
    void turnStayOnTopIfActive_On();
    bool stayOnTopActive() const;

    void minimizeFolivo();
    void MaximizeMinimizeWindow();
    // From the tray icon, the symbol menu's "&Restore" and the hotkey.
    void restoreFolivo(bool bringToFront);
    void WMHotkey();

    // The tray icon is shown exactly when the user chose the tray.
    void ShowInTrayOrBar();
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    void setTrayMenu(class QMenu* menu);

    // The end of start-up with "-m": only the tray icon, or a minimised task bar button.
    void startHidden();
    bool startedHidden() const { return m_startedHidden; }

    bool moving() const { return m_moving; }
    // Called by the window on every geometry change while it runs.
    void geometryChanged();
    void beginMoveOrSize();
    void endMoveOrSize();

    // The sizing edge for a point of the window (window coordinates).
    Qt::Edges edgesAt(const QPoint& at) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveToSavedPlace();
    bool framePress(QWidget* widget, class QMouseEvent* event);
    void frameMove(QWidget* widget, class QMouseEvent* event);
    void rememberPosition();
    void setTopmost(bool on);
    void trayActivated(int reason);

    QWidget& m_window;
    TUser& m_user;
    TRunState& m_state;
    THooks m_hooks;
    QSystemTrayIcon* m_tray = nullptr;
    QTimer* m_moveQuiet = nullptr;
    bool m_moving = false;
    bool m_startedHidden = false;
    bool m_trayMissingTold = false;
    bool m_topmostSuspended = false;
    // A manual move or size where the window manager gives none.
    Qt::Edges m_manualEdges;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};
