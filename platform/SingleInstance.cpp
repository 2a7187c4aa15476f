#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
const QByteArray kRequest = "COME-FORWARD\n";
const QByteArray kYes = "YES\n";
const QByteArray kNo = "NO\n";

enum class TAsk { NoServer, CameForward, Declined };

TAsk askRunningInstance(const QString& key, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(key);
    if (!socket.waitForConnected(timeoutMs))
        return TAsk::NoServer;
    socket.write(kRequest);
    socket.flush();
    QByteArray reply;
    while (!reply.endsWith('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
        reply += socket.readAll();
    }
    // An instance that is ending (or hangs) counts as one that did not come forward.
    return reply == kYes ? TAsk::CameForward : TAsk::Declined;
}
}  // namespace

TSingleInstance::TSingleInstance(const QString& key, QObject* parent) : QObject(parent), m_key(key) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::defaultKey()
{
    return QStringLiteral("FolivoMutex-%1").arg(::getuid());
}

TSingleInstance::TOutcome TSingleInstance::start(int timeoutMs)
{
    if (listen())
        return TOutcome::FirstInstance;
    switch (askRunningInstance(m_key, timeoutMs)) {
    case TAsk::CameForward:
        return TOutcome::OtherCameForward;
    case TAsk::Declined:
        return TOutcome::SecondInstance;
    case TAsk::NoServer:
        break;
    }
    // A socket left by an instance that died: take it over.
    QLocalServer::removeServer(m_key);
    listen();
    return TOutcome::FirstInstance;
}

void TSingleInstance::stop()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool TSingleInstance::listen()
{
    auto* server = new QLocalServer(this);
    // No socket options: with them the socket is created elsewhere and renamed
    // into place, which would silently replace a running instance's socket.
    // The socket is the owner's alone through the umask of the user.
    if (!server->listen(m_key)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::answerConnection);
    return true;
}

void TSingleInstance::answerConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            const bool cameForward = request == kRequest && m_handler && m_handler();
            socket->write(cameForward ? kYes : kNo);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}
