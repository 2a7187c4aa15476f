// Two real fv processes from one program folder, with userStartOneInstance
// off, typed into under a private Xvfb: the data files alone keep them apart.

#include "FileOperations.h"
#include "TestFiles.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kTimeoutMs = 30000;

}  // namespace

class TwoInstancesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_folder;
    TXDisplay m_x;

    QProcessEnvironment environment(const QString& log, bool onDisplay) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", onDisplay ? "xcb" : "offscreen");
        env.insert("DISPLAY", m_x.display());
        env.insert("FV_SCRIPTED_TALK", log);
        env.insert("HOME", m_root.path());
        env.insert("TMPDIR", m_root.path());
        env.remove("XDG_RUNTIME_DIR");
        return env;
    }

    // The visible main window of a process.
    QString windowOf(const QProcess& process)
    {
        return m_x.visibleWindow({"--pid", QString::number(process.processId()), "--name", "Folivo"});
    }

    // X hands the keys to the window in order; callers wait for their effect.
    void typeInto(const QString& window, const QStringList& what)
    {
        m_x.focus(window);
        m_x.xdotool(QStringList{"type", "--delay", "30"} + what);
    }

    void pressKey(const QString& window, const QString& key)
    {
        m_x.focus(window);
        m_x.xdotool({"key", key});
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_x.available())
            QSKIP("needs Xvfb and xdotool");
        QVERIFY(m_root.isValid());
        QVERIFY(m_x.start(kTimeoutMs));

        m_folder = m_root.filePath("program");
        QVERIFY(putProgramFolder(m_folder));
        // A first start creates the database; then a second start may run beside the first.
        QProcess first;
        const QString log = m_root.filePath("first.log");
        first.setProcessEnvironment(environment(log, false));
        first.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("event: started"), kTimeoutMs);
        first.kill();
        first.waitForFinished();
        QVERIFY(allowSecondInstance(m_folder + "/User.xml"));
    }

    void cleanupTestCase()
    {
        m_x.stop();
    }

    void typingInBothWindowsLosesNothing()
    {
        const QString category = m_folder + "/01-01-Category.nbw";
        const QString logA = m_root.filePath("a.log");
        const QString logB = m_root.filePath("b.log");
        QProcess a;
        QProcess b;
        a.setProcessEnvironment(environment(logA, true));
        b.setProcessEnvironment(environment(logB, true));
        a.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(logA).contains("event: started"), kTimeoutMs);
        b.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(logB).contains("event: started"), kTimeoutMs);
        const QString windowA = windowOf(a);
        const QString windowB = windowOf(b);
        QVERIFY2(!windowA.isEmpty() && !windowB.isEmpty() && windowA != windowB,
                 qPrintable(windowA + " / " + windowB + " on " + m_x.display()));

        typeInto(windowA, {"alphanote"});
        QTRY_VERIFY_WITH_TIMEOUT(isFileReadOnly(category), kTimeoutMs);

        // The second window is refused and asked; its key does not reach the file.
        typeInto(windowB, {"q"});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(logB).contains("ok-ignore: This Category is write protected."), kTimeoutMs);
        QVERIFY(isFileReadOnly(category));

        pressKey(windowA, "ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(!isFileReadOnly(category), kTimeoutMs);
        QVERIFY(readAll(category).contains("alphanote"));

        // Now the second reads the first's save before its change, then saves on top of it.
        typeInto(windowB, {"xbetanote"});
        QTRY_VERIFY_WITH_TIMEOUT(isFileReadOnly(category), kTimeoutMs);
        pressKey(windowB, "ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(!isFileReadOnly(category), kTimeoutMs);
        const QByteArray saved = readAll(category);
        QVERIFY2(saved.contains("alphanote"), "the first window's save was overwritten");
        QVERIFY(saved.contains("betanote"));

        a.kill();
        b.kill();
        a.waitForFinished();
        b.waitForFinished();
        // No box but the one question in either window.
        QVERIFY2(!readAll(logA).contains("error:"), readAll(logA).constData());
        QVERIFY2(!readAll(logB).contains("error:"), readAll(logB).constData());
    }

    // A logout, a kill or Ctrl+C while typed text is not saved yet: the
    // program saves it on the way out and ends with 0.
    void typedTextSurvivesTheSessionEnd_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void typedTextSurvivesTheSessionEnd()
    {
        QFETCH(int, signalNumber);
        const QString category = m_folder + "/01-01-Category.nbw";
        const QString log = m_root.filePath(QStringLiteral("end%1.log").arg(signalNumber));
        QProcess fv;
        fv.setProcessEnvironment(environment(log, true));
        fv.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("event: started"), kTimeoutMs);
        const QString window = windowOf(fv);
        QVERIFY(!window.isEmpty());
        const QString word = QStringLiteral("unsaved%1note").arg(QString::fromLatin1(QTest::currentDataTag()).toLower());
        typeInto(window, {word});
        QTRY_VERIFY_WITH_TIMEOUT(isFileReadOnly(category), kTimeoutMs);
        QVERIFY(!readAll(category).contains(word.toLatin1()));

        ::kill(pid_t(fv.processId()), signalNumber);
        QVERIFY(fv.waitForFinished(kTimeoutMs));
        QCOMPARE(fv.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fv.exitCode(), 0);
        QVERIFY2(readAll(category).contains(word.toLatin1()), readAll(log).constData());
        QVERIFY(!isFileReadOnly(category));
        QVERIFY2(!readAll(log).contains("question:"), readAll(log).constData());
    }
};

QTEST_MAIN(TwoInstancesTest)
#include "TwoInstancesTest.moc"
