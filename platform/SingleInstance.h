#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLocalServer;

// Stands in for a session-wide named mutex plus a search for the first
// instance's window: the first instance holds a lock file and listens on a
// socket in the user's private runtime folder; a later start asks it to come
// forward and ends when it agrees.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class TOutcome {
        FirstInstance,      // nobody else runs; this process now answers later starts
        OtherCameForward,   // a running instance came forward: end this process
        SecondInstance,     // another instance runs but declined: go on as a second one
    };

    // folder: where the lock and the socket live; the user's runtime folder when empty.
    explicit TSingleInstance(const QString& name, const QString& folder = QString(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    TOutcome start(int timeoutMs = 3000);
    // Stops answering later starts; the next start becomes the first instance.
    void stop();
    // Requests that arrive before the handler is set wait for it, so they reach
    // a window only once it is complete. The handler decides whether this
    // instance comes forward (and brings its window up).
    void setComeForwardHandler(std::function<bool()> handler);

    QString socketPath() const { return m_folder + u'/' + m_name; }
    bool isListening() const { return m_server != nullptr; }

    static QString defaultName();

private:
    bool takeLock();
    bool listen();
    void answerConnection();
    void answer(QLocalSocket* socket);

    QString m_name;
    QString m_folder;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
    std::function<bool()> m_handler;
    std::vector<QPointer<QLocalSocket>> m_waiting;
};
