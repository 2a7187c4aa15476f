// Records the system calls of every save path with strace and checks the order
// that makes a save survive a power cut: the new content flushed before any
// rename, the folder flushed after the last rename, no data file written in
// place. The checker itself is tried first on small traces with known faults.

#include "CrashWriters.h"
#include "SyscallOrder.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Upper bound in milliseconds for each saver, each strace run and the wait for start-up.
constexpr int kTimeoutMs = 60000;
// Only calls that create, write, flush, rename, link, remove or truncate files are traced;
// checkSyscallOrder() sorts each of them by name.
const QStringList kCalls{"openat", "open", "creat", "write", "pwrite64", "writev", "pwritev", "ftruncate",
                         "truncate", "fsync", "fdatasync", "rename", "renameat", "renameat2", "link",
                         "linkat", "unlink", "unlinkat"};

// -f follows threads and children, -y prints the path behind each descriptor, and -qq hides attach
// and exit notices. -s 2048 keeps long paths from being cut, and -o writes the trace to a file
// instead of standard error.
QStringList straceArguments(const QString& output)
{
    return {"-f", "-y", "-qq", "-s", "2048", "-o", output, "-e", "trace=" + kCalls.join(',')};
}

// QFile::copy refuses an existing target, so the target is removed first.
bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace

class PowerCutOrderTest : public QObject
{
    Q_OBJECT

private:
    // Empty when strace is not on PATH; the strace tests then skip.
    QString m_strace;

    // Lists the faults one per line, as the failure message.
    QString report(const TSyscallOrder& order) const { return order.faults.join(QStringLiteral("\n")); }

private Q_SLOTS:
    void initTestCase() { m_strace = QStandardPaths::findExecutable("strace"); }

    // Hand-written traces in the format of straceArguments(), checked against "/d". Each row gives
    // a substring that one fault must contain, or is empty when no fault may appear.
    void checkerFindsFaults_data()
    {
        QTest::addColumn<QByteArray>("trace");
        QTest::addColumn<QString>("fault");
        // Opens a working file with O_EXCL and writes one byte to it.
        const QByteArray create = "7  openat(AT_FDCWD</d>, \"/d/A.xml_nw_{00000000-0000-0000-0000-000000000001}.tmp\", "
                                  "O_RDWR|O_CREAT|O_EXCL|O_CLOEXEC, 0666) = 3</d/A.xml_nw_{00000000-0000-0000-0000-"
                                  "000000000001}.tmp>\n"
                                  "7  write(3</d/A.xml_nw_{00000000-0000-0000-0000-000000000001}.tmp>, \"x\", 1) = 1\n";
        const QByteArray sync = "7  fsync(3</d/A.xml_nw_{00000000-0000-0000-0000-000000000001}.tmp>) = 0\n";
        // Moves the working file onto A.xml.
        const QByteArray rename = "7  renameat2(AT_FDCWD</d>, \"/d/A.xml_nw_{00000000-0000-0000-0000-000000000001}.tmp\", "
                                  "AT_FDCWD</d>, \"/d/A.xml\", 0) = 0\n";
        // Opens the folder itself and flushes it.
        const QByteArray folderSync = "7  openat(AT_FDCWD</d>, \"/d\", O_RDONLY|O_DIRECTORY) = 4</d>\n"
                                      "7  fsync(4</d>) = 0\n";
        // Flush, then rename, then folder flush is the order that passes.
        QTest::newRow("durable") << create + sync + rename + folderSync << QString();
        QTest::newRow("rename before flush") << create + rename + sync + folderSync << "moved before";
        QTest::newRow("no folder flush") << create + sync + rename << "folder was not flushed";
        // The rename comes after the folder flush and is the last folder change, so the flush does
        // not count.
        QTest::newRow("folder flushed too early") << create + sync + folderSync + rename << "folder was not flushed";
        // O_TRUNC on the data file is reported even when the file is flushed afterwards.
        QTest::newRow("truncated in place")
            << QByteArray("7  openat(AT_FDCWD</d>, \"/d/A.xml\", O_WRONLY|O_CREAT|O_TRUNC, 0666) = 3</d/A.xml>\n"
                          "7  write(3</d/A.xml>, \"x\", 1) = 1\n7  fsync(3</d/A.xml>) = 0\n")
            << "written in place";
        // B.xml is created exclusively, so it is not written in place, but no fsync follows its
        // write.
        QTest::newRow("written, not flushed")
            << QByteArray("7  openat(AT_FDCWD</d>, \"/d/B.xml\", O_WRONLY|O_CREAT|O_EXCL, 0666) = 3</d/B.xml>\n"
                          "7  write(3</d/B.xml>, \"x\", 1) = 1\n") + folderSync
            << "never flushed";
        // The probe opened with O_TRUNC is unlinked again, so it is forgotten.
        QTest::newRow("probe deleted again")
            << QByteArray("7  openat(AT_FDCWD</d>, \"/d/probe.tmp\", O_WRONLY|O_TRUNC, 0666) = 3</d/probe.tmp>\n"
                          "7  write(3</d/probe.tmp>, \"x\", 1) = 1\n7  unlink(\"/d/probe.tmp\") = 0\n")
            << QString();
        // The file is opened read-write with O_CREAT but without O_EXCL, and it is never written,
        // so there is no fault.
        QTest::newRow("lock file opened, never written")
            << QByteArray("7  openat(AT_FDCWD</d>, \"/d/.fv-instances.lock\", O_RDWR|O_CREAT|O_CLOEXEC, 0666) = 9"
                          "</d/.fv-instances.lock>\n")
            << QString();
        // A write through a descriptor opened with O_RDWR, without O_EXCL, counts as writing in
        // place.
        QTest::newRow("opened read-write and written in place")
            << QByteArray("7  openat(AT_FDCWD</d>, \"/d/A.xml\", O_RDWR, 0666) = 3</d/A.xml>\n"
                          "7  pwrite64(3</d/A.xml>, \"x\", 1, 0) = 1\n7  fsync(3</d/A.xml>) = 0\n")
            << "written in place";
        // Another thread interrupts the flush: strace splits the line in two.
        QTest::newRow("split by another thread")
            << create + "7  fsync(3</d/A.xml_nw_{00000000-0000-0000-0000-000000000001}.tmp> <unfinished ...>\n"
                        "8  openat(AT_FDCWD</d>, \"/etc/x\", O_RDONLY) = 5</etc/x>\n"
                        "7  <... fsync resumed>) = 0\n" + rename + folderSync
            << QString();
    }

    void checkerFindsFaults()
    {
        QFETCH(QByteArray, trace);
        QFETCH(QString, fault);
        const TSyscallOrder order = checkSyscallOrder(trace, "/d");
        if (fault.isEmpty()) {
            QVERIFY2(order.faults.isEmpty(), qPrintable(report(order)));
        } else {
            // filter() matches substrings, so a row gives only part of the fault text.
            QVERIFY2(!order.faults.filter(fault).isEmpty(), qPrintable(report(order)));
        }
    }

    // Each writer is traced once in an empty folder and once replacing a file saved beforehand
    // without strace.
    void everyWriterFlushesInOrder_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("replacing");
        for (const QString& writer : CrashWriters::names()) {
            QTest::newRow(qPrintable(writer + " new")) << writer << false;
            QTest::newRow(qPrintable(writer + " replacing")) << writer << true;
        }
    }

    void everyWriterFlushesInOrder()
    {
        QFETCH(QString, writer);
        QFETCH(bool, replacing);
        if (m_strace.isEmpty())
            QSKIP("strace is not installed (scripts/install-deps.sh installs it)");
        QTemporaryDir root;
        const QString folder = root.filePath("data");
        QVERIFY(QDir().mkpath(folder));
        if (replacing) {
            QProcess saver;
            saver.start(QStringLiteral(FV_CRASH_SAVER), {writer, folder, "1", "1"});
            QVERIFY(saver.waitForFinished(kTimeoutMs));
            QCOMPARE(saver.exitCode(), 0);
        }
        const QString traceFile = root.filePath("trace");
        QProcess strace;
        // Only the save of version 2 is traced; strace exits with the traced program's exit code,
        // so 0 means the saver succeeded.
        strace.start(m_strace, straceArguments(traceFile) << QStringLiteral(FV_CRASH_SAVER) << writer << folder
                                                           << "2" << "1");
        QVERIFY(strace.waitForFinished(kTimeoutMs));
        QCOMPARE(strace.exitCode(), 0);
        QCOMPARE(readAll(folder + '/' + CrashWriters::dataFile(writer)), CrashWriters::content(writer, 2));

        const TSyscallOrder order = checkSyscallOrder(readAll(traceFile), folder);
        QVERIFY2(order.faults.isEmpty(), qPrintable(report(order)));
        // Exactly one rename onto a final name is expected, with at least one file flush and one
        // folder flush. The listing then shows no working file left behind.
        QCOMPARE(order.renames, 1);
        QVERIFY(order.fileSyncs >= 1);
        QVERIFY(order.folderSyncs >= 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{CrashWriters::dataFile(writer)});
    }

    // The whole program: a first start writes every file of a new database and
    // a logout ends it; the second run starts on what the first left.
    void wholeProgramFlushesInOrder()
    {
        if (m_strace.isEmpty())
            QSKIP("strace is not installed (scripts/install-deps.sh installs it)");
        QTemporaryDir root;
        const QString folder = root.filePath("prog");
        // The program folder holds only the fv binary, System/libfv.so and three tutorial files,
        // so the first run finds no database.
        QVERIFY(QDir().mkpath(folder + "/System"));
        QVERIFY(copyFile(FV_DIST_DIR "/fv", folder + "/fv"));
        QVERIFY(copyFile(FV_DIST_DIR "/System/libfv.so", folder + "/System/libfv.so"));
        QVERIFY(QDir().mkpath(folder + "/Tutorial"));
        for (const char* name : {"t01-01-Category.nbw", "t01-02-Category.nbw", "t01-03-Category.nbw"})
            QVERIFY(copyFile(QStringLiteral(FV_SOURCE_DIR "/Tutorial/") + name, folder + "/Tutorial/" + name));

        const QString log = root.filePath("talk.log");
        // The offscreen platform needs no display, and FV_SCRIPTED_TALK receives the log path;
        // HOME and TMPDIR point into the temporary root, and XDG_RUNTIME_DIR is removed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FV_SCRIPTED_TALK", log);
        env.insert("HOME", root.path());
        env.insert("TMPDIR", root.path());
        env.remove("XDG_RUNTIME_DIR");
        const QString traceFile = root.filePath("trace");
        // Each run writes its own trace file, suffixed 0 or 1. The log is removed first, so the
        // waits below see only this run's lines.
        for (int run = 0; run < 2; ++run) {
            QFile::remove(log);
            QProcess strace;
            strace.setProcessEnvironment(env);
            strace.start(m_strace, straceArguments(traceFile + QString::number(run)) << folder + "/fv");
            QVERIFY(strace.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("event: started"), kTimeoutMs);
            // SIGTERM goes to the traced program, not to strace; the program is strace's first
            // child, read from /proc.
            const QByteArray children =
                readAll(QStringLiteral("/proc/%1/task/%1/children").arg(strace.processId())).trimmed();
            const qint64 program = children.split(' ').value(0).toLongLong();
            QVERIFY2(program > 0, children.constData());
            ::kill(pid_t(program), SIGTERM);
            QVERIFY(strace.waitForFinished(kTimeoutMs));
            // "exit 0" in the log shows that the program ended normally on SIGTERM.
            QVERIFY2(readAll(log).contains("exit 0"), readAll(log).constData());

            const TSyscallOrder order = checkSyscallOrder(readAll(traceFile + QString::number(run)), folder);
            QVERIFY2(order.faults.isEmpty(), qPrintable(report(order)));
            // Only the first run must show a whole new database: at least 60 exclusive creations
            // and renames in the folder, and a folder flush.
            if (run == 0) {
                QVERIFY(order.renames + order.creations >= 60);
                QVERIFY(order.folderSyncs >= 1);
            }
        }
    }
};

QTEST_GUILESS_MAIN(PowerCutOrderTest)

#include "PowerCutOrderTest.moc"
