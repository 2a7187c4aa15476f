#include "shell/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[3];

void writeSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a signal that will end the session.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = savedErrno;
}

}  // namespace

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (g_pipe[0] < 0)
            g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TSessionEnd::readSignal);
    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TSessionEnd::~TSessionEnd()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TSessionEnd::setCloseRequest(std::function<void()> closeRequest)
{
    m_closeRequest = std::move(closeRequest);
    if (isEnding() && m_closeRequest && !m_closeRequested) {
        // Set before the event loop runs: the request runs inside it.
        m_freeLevel = qMax(m_freeLevel, QThread::currentThread()->loopLevel() + 1);
        QTimer::singleShot(0, this, &TSessionEnd::runCloseRequestWhenFree);
    }
}

int TSessionEnd::cancelOpenModals()
{
    int cancelled = 0;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            if (QApplication::activePopupWidget() == popup)
                break;
        }
        // Innermost first; each one's event loop returns once this handler has.
        for (int guard = 0; guard < 64; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            if (modal->isVisible())
                modal->hide();
            ++cancelled;
        }
    }
    return cancelled;
}

void TSessionEnd::readSignal()
{
    unsigned char numbers[16];
    int received = 0;
    for (;;) {
        const ssize_t count = ::read(g_pipe[0], numbers, sizeof numbers);
        if (count > 0) {
            if (received == 0)
                received = numbers[0];
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    if (received == 0 || isEnding())
        return;
    m_signal = received;
    Q_EMIT sessionEnding(m_signal);
    // Each cancelled box had its own event loop, which still runs until this returns.
    const int nested = QThread::currentThread()->loopLevel();
    m_freeLevel = qMax(0, nested - cancelOpenModals());
    if (m_closeRequest)
        QTimer::singleShot(0, this, &TSessionEnd::runCloseRequestWhenFree);
}

void TSessionEnd::runCloseRequestWhenFree()
{
    if (m_closeRequested || !m_closeRequest)
        return;
    // A box opened since (or one that would not close) is cancelled too; the
    // close request waits until the code that opened them has gone on, at most a few seconds.
    const int stillOpen = cancelOpenModals();
    const bool busy = stillOpen > 0 || QThread::currentThread()->loopLevel() > m_freeLevel;
    if (busy && ++m_waits < 300) {
        QTimer::singleShot(10, this, &TSessionEnd::runCloseRequestWhenFree);
        return;
    }
    m_closeRequested = true;
    m_closeRequest();
}
