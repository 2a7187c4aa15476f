#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The end of a session from outside: logout, shutdown, kill or Ctrl+C send
// SIGTERM, SIGHUP or SIGINT. The handler only writes the signal's number into a
// pipe; the event loop reads it, so everything else runs as an ordinary event.
// Then the session is ending: open modal dialogs and message boxes are
// cancelled, and once their event loops have returned the close request runs
// (the program's exit with saving, asking nothing).
//
// One object at a time; the previous handlers come back with its end.
class TSessionEnd : public QObject
{
    Q_OBJECT

public:
    explicit TSessionEnd(QObject* parent = nullptr);
    ~TSessionEnd() override;
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

    // False when no pipe could be made; the signals then keep their default action.
    bool isInstalled() const { return m_notifier != nullptr; }

    // Called once the main window is complete. A signal that came earlier
    // (during start-up) runs it as soon as the event loop is free.
    void setCloseRequest(std::function<void()> closeRequest);

    bool isEnding() const { return m_signal != 0; }
    int endingSignal() const { return m_signal; }

    // Cancels every open modal dialog, message box and popup menu; returns how many.
    static int cancelOpenModals();

Q_SIGNALS:
    // Emitted once, before anything is cancelled: the place to stop talking to the user.
    void sessionEnding(int signalNumber);

private:
    void readSignal();
    void runCloseRequestWhenFree();

    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_closeRequest;
    int m_signal = 0;
    int m_freeLevel = 0;
    int m_waits = 0;
    bool m_closeRequested = false;
};
