/*
 * Parses the timer's command line, formats the remaining time and drives the countdown window. The
 * window measures time with a QElapsedTimer started in its constructor and polls it every 250 ms
 * through tick, which hands the remaining milliseconds to showRemaining. When that value reaches
 * zero or less, ring stops the ticker, beeps, brings the window forward and starts a 500 ms
 * flasher that toggles the background colour. Once the window has rung, showRemaining ignores
 * every later call.
 */
#include "TimerTool.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Upper bound for -t, one day in minutes.
constexpr int kMostMinutes = 1440;

}  // namespace

TTimerToolOptions parseTimerToolArguments(const QStringList& arguments)
{
    TTimerToolOptions options;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("-t"))) {
            bool ok = false;
            const int minutes = argument.mid(2).toInt(&ok);
            // A later -t overwrites an earlier one; "-t90" gives 90, while "-t2000" or "-tx" gives
            // 0.
            options.minutes = ok && minutes >= 0 && minutes <= kMostMinutes ? minutes : 0;
        } else if (argument.startsWith(QLatin1String("-s"))) {
            QString notice = argument.mid(2);
            // Only the first underscore becomes a blank: "-sNow:_Pay_rent" shows "Now: Pay_rent".
            const qsizetype blank = notice.indexOf(u'_');
            if (blank >= 0)
                notice[blank] = u' ';
            options.notice = notice;
        }
    }
    return options;
}

QString countdownText(qint64 remainingMs)
{
    // Rounds up to whole seconds, so 1 ms shows 00:01; 61500 ms gives 62 s, "01:02", and 3725000
    // ms gives 3725 s, "1:02:05".
    const qint64 seconds = qMax<qint64>(0, (remainingMs + 999) / 1000);
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg((seconds / 60) % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QString::number(seconds / 3600) + u':' + minutesAndSeconds : minutesAndSeconds;
}

TTimerToolWindow::TTimerToolWindow(const TTimerToolOptions& options, QWidget* parent)
    : QWidget(parent), m_totalMs(qint64(options.minutes) * 60000)
{
    setObjectName(QStringLiteral("TimerToolWindow"));
    setWindowTitle(QStringLiteral("Brisko-Timer"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    m_notice = new QLabel(options.notice.isEmpty() ? QStringLiteral("Countdown") : options.notice, this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);  // the notice is the user's text, never markup
    m_notice->setAlignment(Qt::AlignCenter);
    m_countdown = new QLabel(this);
    m_countdown->setObjectName(QStringLiteral("lblCountdown"));
    m_countdown->setAlignment(Qt::AlignCenter);
    QFont big = m_countdown->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    m_countdown->setFont(big);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    layout->addWidget(m_notice);
    layout->addWidget(m_countdown);
    layout->addWidget(m_close, 0, Qt::AlignCenter);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    resize(360, 180);

    m_ticker.setInterval(250);
    connect(&m_ticker, &QTimer::timeout, this, &TTimerToolWindow::tick);
    m_flasher.setInterval(500);
    connect(&m_flasher, &QTimer::timeout, this, [this] {
        m_lit = !m_lit;
        QPalette colours = palette();
        // Alternates between a warm yellow and the application's default window colour.
        colours.setColor(QPalette::Window, m_lit ? QColor(255, 220, 120) : QApplication::palette().color(QPalette::Window));
        setPalette(colours);
    });
    m_clock.start();
    // With 0 minutes the total is 0, so this call rings at once and the ticker never starts; "-t0"
    // shows the notice immediately.
    showRemaining(m_totalMs);
    if (!m_rung)
        m_ticker.start();
}

void TTimerToolWindow::tick()
{
    // The remaining time comes from the elapsed clock, not from counted ticks, so a late tick does
    // not make the display drift.
    showRemaining(m_totalMs - m_clock.elapsed());
}

void TTimerToolWindow::showRemaining(qint64 remainingMs)
{
    if (m_rung)
        return;
    if (remainingMs > 0) {
        m_countdown->setText(countdownText(remainingMs));
        return;
    }
    ring();
}

void TTimerToolWindow::ring()
{
    m_rung = true;
    m_ticker.stop();
    m_countdown->setText(QStringLiteral("Time is up!"));
    QApplication::beep();
    m_flasher.start();
    show();
    raise();
    activateWindow();
}
