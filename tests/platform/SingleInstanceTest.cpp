#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A later start's request, from another thread so this one can answer it.
class TAsker
{
public:
    explicit TAsker(const QString& path)
        : m_thread([this, path]() {
              QLocalSocket socket;
              socket.connectToServer(path);
              if (!socket.waitForConnected(5000))
                  return;
              socket.write("COME-FORWARD\n");
              socket.flush();
              QByteArray reply;
              while (!reply.endsWith('\n') && socket.waitForReadyRead(5000))
                  reply += socket.readAll();
              m_reply = QString::fromLatin1(reply);
              m_done = true;
          })
    {
    }
    ~TAsker() { m_thread.join(); }
    bool done() const { return m_done; }
    QString reply() const { return m_reply; }

private:
    QString m_reply;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

}  // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstTakesOverWhatAnEndedOneLeft()
    {
        QTemporaryDir dir;
        // A socket file of an instance that died: no lock holds it.
        QFile stale(dir.filePath("folivo-instance"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        TSingleInstance first(TSingleInstance::defaultName(), dir.path());
        QCOMPARE(first.start(200), TSingleInstance::TOutcome::FirstInstance);
        QVERIFY(first.isListening());
        QCOMPARE(QFileInfo(first.socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());

        // While the first runs nobody else can act as first, not even after its socket vanished.
        QFile::remove(first.socketPath());
        TSingleInstance second(TSingleInstance::defaultName(), dir.path());
        QCOMPARE(second.start(200), TSingleInstance::TOutcome::SecondInstance);
        QVERIFY(!second.isListening());

        first.stop();
        TSingleInstance third(TSingleInstance::defaultName(), dir.path());
        QCOMPARE(third.start(200), TSingleInstance::TOutcome::FirstInstance);
    }

    // A later start's request waits until the window is complete, then gets its answer.
    void requestsWaitForTheWindow()
    {
        QTemporaryDir dir;
        TSingleInstance first(TSingleInstance::defaultName(), dir.path());
        QCOMPARE(first.start(200), TSingleInstance::TOutcome::FirstInstance);
        int asked = 0;
        {
            TAsker asker(first.socketPath());
            // Nothing may answer yet; a fixed pause is the only way to see that.
            QTest::qWait(300);
            QVERIFY(!asker.done());
            first.setComeForwardHandler([&asked]() {
                ++asked;
                return true;
            });
            QTRY_VERIFY(asker.done());
            QCOMPARE(asker.reply(), QStringLiteral("YES\n"));
        }
        QCOMPARE(asked, 1);
        first.setComeForwardHandler([]() { return false; });
        TAsker declined(first.socketPath());
        QTRY_VERIFY(declined.done());
        QCOMPARE(declined.reply(), QStringLiteral("NO\n"));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
