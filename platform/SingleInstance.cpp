/*
 * Keeps one running instance per name and folder. start() first tries an exclusive, non-blocking
 * flock on "<socketPath>.lock". The winner removes any stale socket, listens, and reports
 * FirstInstance. A loser sends one request line and waits for one reply line. Incoming requests
 * pass from answerConnection through a readyRead handler to answer(), which asks the come-forward
 * handler. Requests that arrive before setComeForwardHandler() are parked in m_waiting and
 * answered once it is set. The lock descriptor and the server stay alive until stop(), which the
 * destructor also calls.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each protocol line ends in '\n', so either side can tell a whole line by its last byte.
const QByteArray kRequest = "COME-FORWARD\n";
const QByteArray kYes = "YES\n";
const QByteArray kNo = "NO\n";

enum class TAsk { NoServer, CameForward, Declined };

// Returns NoServer only when connecting fails within timeoutMs. A silent, partial or different
// reply is Declined; only an exact "YES\n" is CameForward.
TAsk askRunningInstance(const QString& path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return TAsk::NoServer;
    socket.write(kRequest);
    socket.flush();
    QByteArray reply;
    // The timeout applies to each wait for data, not to the whole exchange.
    while (!reply.endsWith('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
        reply += socket.readAll();
    }
    // An instance that is ending (or hangs) counts as one that did not come forward.
    return reply == kYes ? TAsk::CameForward : TAsk::Declined;
}

// The user's own folder: Qt makes it (mode 0700) when the session has none and
// refuses one that belongs to somebody else.
QString runtimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With no runtime location the home folder is used, so socketPath() never comes out as "/"
    // plus the name.
    return folder.isEmpty() ? QDir::homePath() : folder;
}
}  // namespace

TSingleInstance::TSingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), m_name(name), m_folder(folder.isEmpty() ? runtimeFolder() : folder)
{
}

TSingleInstance::~TSingleInstance()
{
    stop();
}

QString TSingleInstance::defaultName()
{
    return QStringLiteral("folivo-instance");
}

TSingleInstance::TOutcome TSingleInstance::start(int timeoutMs)
{
    // The lock alone decides who is first; the socket is only the channel to the holder.
    if (takeLock()) {
        // The lock dies with its process: a socket found now was left by one that ended.
        QLocalServer::removeServer(socketPath());
        // A failed listen still returns FirstInstance: the lock is held, so later starts get
        // NoServer and run as second instances.
        if (!listen())
            qWarning("Folivo: later starts cannot reach this instance (%s)", qPrintable(socketPath()));
        return TOutcome::FirstInstance;
    }
    // The first instance may still be opening its socket.
    switch (askRunningInstance(socketPath(), timeoutMs)) {
    case TAsk::CameForward:
        return TOutcome::OtherCameForward;
    case TAsk::Declined:
    case TAsk::NoServer:
        break;
    }
    return TOutcome::SecondInstance;
}

bool TSingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(socketPath() + QStringLiteral(".lock"));
    // O_NOFOLLOW refuses to open through a symbolic link at the lock path, and O_CLOEXEC keeps the
    // descriptor, and so the lock, out of child processes. An open failure reads as "someone else
    // holds it".
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void TSingleInstance::stop()
{
    // Parked senders are aborted rather than answered, so they never see YES and go on as second
    // instances.
    for (const QPointer<QLocalSocket>& socket : m_waiting) {
        if (socket)
            socket->abort();
    }
    m_waiting.clear();
    // The server is closed before the lock is released; otherwise a new first instance could
    // remove this still-live socket.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        // Setting -1 makes a second stop(), such as the one from the destructor, do nothing.
        m_lockFd = -1;
    }
}

void TSingleInstance::setComeForwardHandler(std::function<bool()> handler)
{
    m_handler = std::move(handler);
    std::vector<QPointer<QLocalSocket>> waiting;
    // The list is swapped out first, so m_waiting starts empty. A QPointer whose socket was
    // already deleted is null, and answer() skips it.
    waiting.swap(m_waiting);
    for (const QPointer<QLocalSocket>& socket : waiting)
        answer(socket);
}

bool TSingleInstance::listen()
{
    auto* server = new QLocalServer(this);
    // The folder is the user's alone; the socket gets the owner's rights only.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        delete server;
        return false;
    }
    // m_server is set only after a successful listen, so isListening() means a listening server.
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::answerConnection);
    return true;
}

void TSingleInstance::answerConnection()
{
    // One newConnection signal can stand for several connections, so every pending one is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            // Waits for a whole line; a partial request stays buffered until the next readyRead.
            if (!socket->canReadLine())
                return;
            if (!m_handler) {
                m_waiting.push_back(socket);
                return;
            }
            answer(socket);
        });
    }
}

void TSingleInstance::answer(QLocalSocket* socket)
{
    // A socket that disconnected or was deleted while parked gets no reply.
    if (!socket || socket->state() != QLocalSocket::ConnectedState)
        return;
    const QByteArray request = socket->readLine();
    // A different request line, a missing handler, or a handler returning false all give NO. The
    // handler runs only for an exact request.
    const bool cameForward = request == kRequest && m_handler && m_handler();
    socket->write(cameForward ? kYes : kNo);
    socket->flush();
    // The disconnect fires disconnected, and deleteLater then frees the socket.
    socket->disconnectFromServer();
}
