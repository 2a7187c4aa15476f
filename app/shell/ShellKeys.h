#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// The window shell's keys: Escape, F12, Alt+Enter, Ctrl+T / Alt+T, and
// Ctrl+F2 / Alt+F2 for the tool bar (F2 alone renames, elsewhere). Watches
// the application, so it sees a key before the element with the focus, but
// only for widgets of its window.
class TShellKeys : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        // Escape belongs to a rename, a running search or freeform mode first.
        std::function<bool()> escapeTakenElsewhere;
        std::function<bool()> closingWithEscape;
        std::function<void()> exit;
        std::function<void()> minimize;
        std::function<void()> leaveSpecialModes;
        std::function<void()> maximizeMinimize;
        std::function<void()> stayOnTop;
        std::function<void()> toggleToolbar;
    };

    explicit TShellKeys(QWidget* window);
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    // True when the key was a shell command (and has been carried out).
    bool handleKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    QWidget* m_window;
    THooks m_hooks;
};
