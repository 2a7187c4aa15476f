// Two real fv processes from one program folder, with userStartOneInstance
// off, typed into under a private Xvfb: the data files alone keep them apart.

#include "FileOperations.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kTimeoutMs = 30000;

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace

class TwoInstancesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_folder;
    QString m_xdotool;
    QProcess m_xvfb;
    QString m_display;

    QProcessEnvironment environment(const QString& log, bool onDisplay) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", onDisplay ? "xcb" : "offscreen");
        env.insert("DISPLAY", m_display);
        env.insert("FV_SCRIPTED_TALK", log);
        env.insert("HOME", m_root.path());
        env.insert("TMPDIR", m_root.path());
        env.remove("XDG_RUNTIME_DIR");
        return env;
    }

    QByteArray xdotool(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        tool.setProcessEnvironment(env);
        tool.start(m_xdotool, arguments);
        if (!tool.waitForFinished(kTimeoutMs))
            return QByteArray();
        return tool.readAllStandardOutput().trimmed();
    }

    // The visible main window of a process.
    QString windowOf(const QProcess& process)
    {
        QString found;
        for (int attempt = 0; attempt < 100 && found.isEmpty(); ++attempt) {
            const QByteArray ids =
                xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(process.processId()), "--name", "Folivo"});
            found = QString::fromLatin1(ids.split('\n').value(0));
            if (found.isEmpty())
                QTest::qWait(100);
        }
        return found;
    }

    void typeInto(const QString& window, const QStringList& what)
    {
        xdotool({"windowfocus", "--sync", window});
        QTest::qWait(200);  // the window takes the focus as X reports it
        xdotool(QStringList{"type", "--delay", "30"} + what);
        QTest::qWait(300);
    }

    void pressKey(const QString& window, const QString& key)
    {
        xdotool({"windowfocus", "--sync", window});
        QTest::qWait(200);
        xdotool({"key", key});
        QTest::qWait(300);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        m_xdotool = QStandardPaths::findExecutable("xdotool");
        if (xvfb.isEmpty() || m_xdotool.isEmpty())
            QSKIP("needs Xvfb and xdotool");
        QVERIFY(m_root.isValid());
        m_xvfb.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QVERIFY(m_xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), kTimeoutMs);
        m_display = ':' + QString::fromLatin1(m_xvfb.readLine().trimmed());

        m_folder = m_root.filePath("program");
        QDir().mkpath(m_folder + "/System");
        QDir().mkpath(m_folder + "/Tutorial");
        QVERIFY(copyFile(FV_DIST_DIR "/fv", m_folder + "/fv"));
        QVERIFY(copyFile(FV_DIST_DIR "/System/libfv.so", m_folder + "/System/libfv.so"));
        for (int i = 1; i <= 3; ++i) {
            const QString file = QStringLiteral("t01-0%1-Category.nbw").arg(i);
            QVERIFY(copyFile(QStringLiteral(FV_SOURCE_DIR "/Tutorial/") + file, m_folder + "/Tutorial/" + file));
        }
        // A first start creates the database; then a second start may run beside the first.
        QProcess first;
        const QString log = m_root.filePath("first.log");
        first.setProcessEnvironment(environment(log, false));
        first.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("event: started"), kTimeoutMs);
        first.kill();
        first.waitForFinished();
        QByteArray user = readAll(m_folder + "/User.xml");
        QVERIFY(user.contains("<userStartOneInstance> = \"TRUE\""));
        user.replace("<userStartOneInstance> = \"TRUE\"", "<userStartOneInstance> = \"FALSE\"");
        QFile out(m_folder + "/User.xml");
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(user);
    }

    void cleanupTestCase()
    {
        if (m_xvfb.state() == QProcess::Running) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished();
        }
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
                 qPrintable(windowA + " / " + windowB + " on " + m_display));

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
