#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// Stands in for a session-wide named mutex plus a search for the first
// instance's window: the first instance listens on a per-user local socket; a
// later start asks it to come forward and ends when it agrees.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class TOutcome {
        FirstInstance,      // nobody else runs; this process now answers later starts
        OtherCameForward,   // a running instance came forward: end this process
        SecondInstance,     // another instance runs but declined: go on as a second one
    };

    // The handler decides whether this instance comes forward (and brings its window up).
    explicit TSingleInstance(const QString& key, QObject* parent = nullptr);
    ~TSingleInstance() override;

    TOutcome start(int timeoutMs = 3000);
    // Stops answering later starts; the next start becomes the first instance.
    void stop();
    void setComeForwardHandler(std::function<bool()> handler) { m_handler = std::move(handler); }

    static QString defaultKey();

private:
    bool listen();
    void answerConnection();

    QString m_key;
    QLocalServer* m_server = nullptr;
    std::function<bool()> m_handler;
};
