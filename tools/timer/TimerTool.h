#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <QElapsedTimer>

class QLabel;
class QPushButton;

// The countdown timer shipped in the folder Plugins. The reminder starts it
// with "-t0" and "-s" + a notice ("Now:_" + the subject); the plug-in menu
// with "-t" + minutes. It shows the notice with a countdown and rings at zero.

struct TTimerToolOptions
{
    int minutes = 0;
    QString notice;  // as shown: the first "_" stands for the blank the command line could not carry
};

// Arguments after the program name. Unknown ones are ignored; a minute count
// that is no number or out of range (0 to 1440) counts as 0.
TTimerToolOptions parseTimerToolArguments(const QStringList& arguments);

// "mm:ss" of a remaining time, "h:mm:ss" from an hour on.
QString countdownText(qint64 remainingMs);

class TTimerToolWindow : public QWidget
{
public:
    explicit TTimerToolWindow(const TTimerToolOptions& options, QWidget* parent = nullptr);

    // Shows the time left; at zero the window rings and flashes.
    void showRemaining(qint64 remainingMs);
    bool hasRung() const { return m_rung; }

private:
    void tick();
    void ring();

    qint64 m_totalMs;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    QTimer m_flasher;
    QLabel* m_notice = nullptr;
    QLabel* m_countdown = nullptr;
    QPushButton* m_close = nullptr;
    bool m_rung = false;
    bool m_lit = false;
};
