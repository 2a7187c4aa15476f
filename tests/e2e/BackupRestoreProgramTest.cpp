// Backup and restore in the real program: F9 backs the database up, and a
// restore from the configuration's Backup page waits for a second window on
// the same database to close, then replaces every file and starts anew.

#include "FileOperations.h"
#include "TestFiles.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kTimeoutMs = 30000;

// MD5 of the database files directly in a folder.
QMap<QString, QString> databaseChecksums(const QString& folder)
{
    QMap<QString, QString> sums;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.nbw", "*.xml"}, QDir::Files))
        sums.insert(file.fileName(), getFileChecksum(file.absoluteFilePath()));
    return sums;
}

// Processes running the program file of this test's own program folder.
QList<qint64> processesOf(const QString& program)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == wanted)
            found << pid;
    }
    return found;
}

}  // namespace

class BackupRestoreProgramTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_folder;
    TXDisplay m_x;

    QProcessEnvironment environment(const QString& log, const QString& answers) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", m_x.display());
        env.insert("FV_SCRIPTED_TALK", log);
        env.insert("FV_SCRIPTED_LIBRARY_ANSWERS", answers);
        env.insert("HOME", m_root.path());
        env.insert("TMPDIR", m_root.path());
        env.remove("XDG_RUNTIME_DIR");
        return env;
    }

    // X hands the keys to the window in order; callers wait for their effect.
    void keys(const QString& window, const QStringList& what)
    {
        m_x.focus(window);
        m_x.xdotool(QStringList{"key"} + what);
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
        // A first start creates the database; a second window may then run beside the first.
        QProcess first;
        const QString log = m_root.filePath("first.log");
        QProcessEnvironment env = environment(log, QString());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        first.setProcessEnvironment(env);
        first.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("event: started"), kTimeoutMs);
        first.kill();
        first.waitForFinished();
        QVERIFY(allowSecondInstance(m_folder + "/User.xml"));
    }

    void cleanupTestCase()
    {
        for (const qint64 pid : processesOf(m_folder + "/fv"))
            ::kill(pid_t(pid), SIGKILL);
        m_x.stop();
    }

    void restoreWaitsForTheOtherWindowThenReplacesEverything()
    {
        const QString logA = m_root.filePath("a.log");
        const QString logB = m_root.filePath("b.log");
        const QString backup = m_folder + "/Backup/";
        QProcess a;
        // The library's questions: create the default backup folder, then recover, twice.
        a.setProcessEnvironment(environment(logA, "yes,yes,yes"));
        // Into files, not pipes: the copy the restart starts inherits them and
        // would die writing to a pipe nobody reads once this one has ended.
        a.setStandardOutputFile(m_root.filePath("a.out"));
        a.setStandardErrorFile(m_root.filePath("a.err"));
        a.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(logA).contains("event: started"), kTimeoutMs);
        const QString windowA = m_x.visibleWindow({"--pid", QString::number(a.processId()), "--name", "Folivo"});
        QVERIFY(!windowA.isEmpty());

        // F9: a backup into the default folder, which the command-line check accepts.
        keys(windowA, {"F9"});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backup + "User.xml") &&
                                     readAll(m_folder + "/Backup.xml").contains(backup.toUtf8()),
                                 kTimeoutMs);
        QProcess verify;
        verify.start(FV_DIST_DIR "/fvtool", {"verify", backup});
        QVERIFY(verify.waitForFinished(kTimeoutMs));
        QVERIFY2(verify.exitCode() == 0, verify.readAllStandardOutput().constData());
        const QMap<QString, QString> backedUp = databaseChecksums(backup);
        QCOMPARE(QDir(backup).entryList({"*-Category.nbw"}, QDir::Files).size(), 60);
        QVERIFY(backedUp.contains("User.xml") && backedUp.contains("Column3.xml"));

        // The backup window closes by itself a moment later; then a change after the backup.
        QTRY_VERIFY_WITH_TIMEOUT(m_x.xdotool({"search", "--onlyvisible", "--name", "^Backup$"}).isEmpty(), kTimeoutMs);
        m_x.focus(windowA);
        m_x.xdotool({"type", "--delay", "30", "afterbackup"});
        keys(windowA, {"ctrl+s"});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(m_folder + "/01-01-Category.nbw").contains("afterbackup"), kTimeoutMs);

        // A second window on the same database: the restore refuses and changes nothing.
        QProcess b;
        b.setProcessEnvironment(environment(logB, QString()));
        b.start(m_folder + "/fv", {});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(logB).contains("event: started"), kTimeoutMs);
        const QMap<QString, QString> current = databaseChecksums(m_folder);
        keys(windowA, {"F10"});
        const QString config = m_x.visibleWindow({"--pid", QString::number(a.processId()), "--name", "Configuration"});
        QVERIFY(!config.isEmpty());
        keys(config, {"Tab", "Tab", "space"});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(logA).contains("error: Another Folivo window is working on the database"),
                                 kTimeoutMs);
        QCOMPARE(databaseChecksums(m_folder), current);
        // Asked first, so a window started while the user reads the question is still found.
        const QByteArray talkA = readAll(logA);
        QVERIFY(talkA.contains("question: Do You really want to recover"));
        QVERIFY(talkA.indexOf("question: Do You really want to recover") <
                talkA.indexOf("error: Another Folivo window is working on the database"));

        // Once it has closed, the restore runs and the program starts anew.
        b.terminate();
        QVERIFY(b.waitForFinished(kTimeoutMs));
        keys(config, {"space"});
        // The new window logs "started" once its second start-up stage has run.
        QTRY_VERIFY2_WITH_TIMEOUT(readAll(logA).count("event: started") == 2, readAll(logA).constData(), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(a.state(), QProcess::NotRunning, kTimeoutMs);
        const QMap<QString, QString> restored = databaseChecksums(m_folder);
        for (auto it = backedUp.cbegin(); it != backedUp.cend(); ++it)
            QVERIFY2(restored.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(!readAll(m_folder + "/01-01-Category.nbw").contains("afterbackup"));
        QVERIFY2(readAll(logA).count("error:") == 1, readAll(logA).constData());
        QVERIFY(QDir(m_folder).entryList({"FolivoRecover_*"}, QDir::Dirs).isEmpty());
    }
};

QTEST_MAIN(BackupRestoreProgramTest)
#include "BackupRestoreProgramTest.moc"
