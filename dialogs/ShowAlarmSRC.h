#pragma once

#include "DialogFrame.h"
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

// The alarm window: a small topmost notice for an advance warning, an alarm,
// a missed alarm or the advance of a repeating appointment. It does not wait
// for the user; each one frees itself when it is closed.

constexpr QSize kAlarmClientSize{392, 165};
// Outer size the window is centred with; the frame itself is the window manager's.
constexpr QSize kAlarmWindowSize{400, 210};
constexpr int kAlarmFlashIntervalMs = 500;
// Lines of the subject: the first takes this many characters, the second up to twice as many.
constexpr int kAlarmLineLength = 30;
// A window that would sit exactly on an open one moves this far right and down.
constexpr QPoint kAlarmCascadeStep{36, 36};

struct TAlarmArguments
{
    QString alarmType;  // "VORALARM", "ALARM", "REPETITION" or "MISSED"
    QString subject;
    QString dateText;
    QString timeText;
    QString location;  // kept, not shown
    int repeatCount = 0;
    bool reserved = false;
    bool flash = false;
    QString fontName;
};

// Title and caption of the window for an alarm type; unknown types keep "Repetition".
QString alarmTitle(const QString& alarmType);
// First line of a repetition notice.
QString repetitionLine(int repeatCount);

// Top-left corner of a new alarm window: centred on the monitor, or moved down
// the cascade past the places that open alarm windows hold, staying on the monitor.
QPoint alarmWindowPosition(const QRect& monitor, const QList<QPoint>& taken);

// Background picture, drawn rather than loaded: a bell for warnings and
// alarms, circling arrows for repetitions. Lights its edge while the window flashes.
class TAlarmPicture : public QWidget
{
public:
    enum class TKind { Alarm, Repetition };
    TAlarmPicture(TKind kind, QWidget* parent);
    void setLit(bool lit);
    bool isLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TKind m_kind;
    bool m_lit = false;
};

// The picture button that closes the window.
class TAlarmOkButton : public QWidget
{
public:
    explicit TAlarmOkButton(QWidget* parent);
    std::function<void()> onClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_pressed = false;
    bool m_hovered = false;
};

class TShowAlarmDialog : public QWidget
{
    Q_OBJECT

public:
    explicit TShowAlarmDialog(const TAlarmArguments& arguments);

    const TAlarmArguments& arguments() const { return m_arguments; }
    bool flashState() const { return m_flashOn; }
    // The flash timer's work, every 500 ms while the window is open.
    void tmrAlarmTimerTimer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QRect& place, bool bold);
    void showTexts();

    TAlarmArguments m_arguments;
    TAlarmPicture* m_imgAlarm = nullptr;
    TAlarmPicture* m_imgRepetition = nullptr;
    QLabel* m_lblDefinitionTermin = nullptr;
    QLabel* m_lblUhrzeit = nullptr;
    QLabel* m_lblDatum = nullptr;
    QLabel* m_lblTermin1 = nullptr;
    QLabel* m_lblTermin2 = nullptr;
    TAlarmOkButton* m_imgOKButton = nullptr;
    QTimer* m_tmrAlarmTimer = nullptr;
    bool m_flashOn = false;
    TWindowDrag m_drag;
};

// Creates, places and shows one alarm window; it lives until the user closes it.
TShowAlarmDialog* openAlarmWindow(const TAlarmArguments& arguments, WId callerWindow);
