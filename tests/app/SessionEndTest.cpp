// The end of a session from outside: SIGTERM, SIGINT and SIGHUP reach the event
// loop, cancel what is open and run the exit with saving, asking nothing.

#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "FileOperations.h"
#include "TestFiles.h"
#include "pages/PageElements.h"
#include "shell/SessionEnd.h"
#include "workspace/Navigation.h"
#include "workspace/SaveFailurePolicy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextEdit>

#include <csignal>

namespace {

// Upper bound for each QTRY wait on a full start-up or shutdown and for the child process in
// programEndsWithZero; the short checks use QTRY's default timeout.
constexpr int kTimeoutMs = 30000;

// Every file of the folder with its bytes and time: "nothing was written".
QMap<QString, QByteArray> folderState(const QString& folder)
{
    // Keyed by full path; each value joins the MD5 of the bytes, the modification time in
    // milliseconds and the permission bits. Comparing two snapshots therefore catches rewritten
    // content, a touched timestamp, a changed read-only flag, and any added or removed file,
    // including in subfolders.
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QFileInfo info(file);
        state[file] = QCryptographicHash::hash(readAll(file), QCryptographicHash::Md5).toHex() + ' ' +
                      QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' +
                      QByteArray::number(info.permissions());
    }
    return state;
}

void connectSessionEnd(TSessionEnd& end, TMainWindow& form)
{
    // The connection uses end as its context, so it is dropped when end is destroyed. Setting
    // sessionEnding makes later saves take the no-asking path that failedSaveAsksNothing checks.
    QObject::connect(&end, &TSessionEnd::sessionEnding, &end,
                     [&form](int) { form.runState().sessionEnding = true; });
    // The close request is what TSessionEnd calls once the event loop has picked up the signal;
    // here it runs the window's own exit with saving.
    end.setCloseRequest([&form]() { form.endSession(); });
}

}  // namespace

class SessionEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalReachesTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void signalReachesTheEventLoop()
    {
        QFETCH(int, signalNumber);
        // Filled only after end is destroyed, to read back whichever handler is then installed.
        struct sigaction before {};
        ::signal(signalNumber, SIG_IGN);
        {
            // Built while SIG_IGN is installed, so the check at the end can tell whether
            // destruction puts that handler back.
            TSessionEnd end;
            QVERIFY(end.isInstalled());
            QSignalSpy spy(&end, &TSessionEnd::sessionEnding);
            int requests = 0;
            end.setCloseRequest([&requests]() { ++requests; });
            ::raise(signalNumber);
            ::raise(SIGTERM);  // a second one while ending changes nothing
            // QTRY spins the event loop, which is how the raised signal turns into a close
            // request. Two raises giving exactly 1 request and 1 emission shows the second is
            // ignored once ending.
            QTRY_COMPARE(requests, 1);
            QCOMPARE(spy.count(), 1);
            // The emitted argument and endingSignal both carry the first signal, not the later
            // SIGTERM.
            QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
            QCOMPARE(end.endingSignal(), signalNumber);
        }
        // The handler it replaced is back.
        ::sigaction(signalNumber, nullptr, &before);
        QVERIFY(before.sa_handler == SIG_IGN);
        ::signal(signalNumber, SIG_DFL);
    }

    // A signal during start-up waits for the window; then its exit runs.
    void signalBeforeTheWindowRunsOnceItIsThere()
    {
        TSessionEnd end;
        int requests = 0;
        ::raise(SIGHUP);
        // The ending is recorded from the event loop even though no close request is set yet.
        QTRY_VERIFY(end.isEnding());
        // No close request may come yet; a fixed pause is the only way to see that.
        QTest::qWait(20);
        QCOMPARE(requests, 0);
        // Setting the close request after the signal delivers the pending one right away or on the
        // next loop pass.
        end.setCloseRequest([&requests]() { ++requests; });
        QTRY_COMPARE(requests, 1);
    }

    // Typed text and an open box: the box is cancelled, the text saved, the
    // category given up, and the program ends with 0.
    void logoutSavesTypedTextAndCancelsTheBox_data()
    {
        QTest::addColumn<bool>("messageBox");
        // false opens a plain QDialog, true a QMessageBox::question; both run their own nested
        // event loop.
        QTest::newRow("dialog") << false;
        QTest::newRow("message box") << true;
    }

    void logoutSavesTypedTextAndCancelsTheBox()
    {
        QFETCH(bool, messageBox);
        QTemporaryDir folder;
        startedFolder(folder);
        TRun run;
        run.start(folder.path());
        // Start-up stages must run so the category file is read and can be locked and edited.
        run.runStartUpStages();
        TMainWindow& form = *run.form;
        QVERIFY(form.lockActualCategory());
        QTextEdit* field = form.pageElements().textField(form.pageElements().pageOfTab(0) + 1, 1);
        QVERIFY(field);
        QTextCursor(field->document()).insertText(QStringLiteral("typed before the logout"));
        QVERIFY(form.runState().dirty.category);
        const QString file = form.columns().getCategoryFileAndPath();
        // The locked category file is read-only; after the end the test expects that flag cleared.
        QVERIFY(isFileReadOnly(file));

        TSessionEnd end;
        connectSessionEnd(end, form);
        // -2 is returned by neither box, so a changed value proves exec or question returned.
        int boxResult = -2;
        // The zero timer opens the box from inside the event loop that QTRY spins; the 50 ms timer
        // then raises SIGTERM while the box's nested loop is running.
        QTimer::singleShot(0, &form, [&]() {
            QTimer::singleShot(50, []() { ::raise(SIGTERM); });
            if (messageBox) {
                boxResult = QMessageBox::question(&form, "Confirmation", "Really?");
            } else {
                QDialog dialog(&form);
                boxResult = dialog.exec();
            }
        });
        // run.endings collects exit codes, so this demands exactly one ending, with code 0.
        QTRY_COMPARE_WITH_TIMEOUT(run.endings, QList<int>{0}, kTimeoutMs);
        QVERIFY(boxResult != -2);
        QVERIFY(boxResult != QMessageBox::Yes);
        if (!messageBox)
            QCOMPARE(boxResult, int(QDialog::Rejected));
        QVERIFY(readAll(file).contains("typed before the logout"));
        QVERIFY(!isFileReadOnly(file));
        // The scripted talk records questions; none may have been asked during the exit.
        QVERIFY(run.context.scripted.texts(TScriptedTalk::TKind::Question).isEmpty());
        const QStringList scratch =
            QDir(folder.path()).entryList({"*.tmp", "*.m3u"}, QDir::Files | QDir::Hidden);
        QCOMPARE(scratch, QStringList());
    }

    // Before start-up has read a file, the end writes nothing.
    void signalDuringStartUpWritesNothing()
    {
        QTemporaryDir folder;
        startedFolder(folder);
        const QMap<QString, QByteArray> before = folderState(folder.path());
        TRun run;
        run.start(folder.path());
        // The start timer is still pending, so no start-up stage has read or written the folder
        // yet.
        QVERIFY(run.form->startup().startTimer()->isActive());
        TSessionEnd end;
        connectSessionEnd(end, *run.form);
        ::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(run.endings, QList<int>{0}, kTimeoutMs);
        QCOMPARE(folderState(folder.path()), before);
    }

    // On the way out a failed save is tried once, asks nothing and waits for nothing.
    void failedSaveAsksNothing()
    {
        TTestContext context;
        TRunState state;
        // With the flag set, the policy must not retry or show a box.
        state.sessionEnding = true;
        bool changed = true;
        QList<bool> calls;
        // The callback stands for the real write: it records the noWait flag it was given and
        // reports failure.
        const bool saved = saveWithFailurePolicy(state, "/data/User.xml", changed, [&calls](bool noWait) {
            calls << noWait;
            return false;
        });
        QVERIFY(!saved);
        // The changed flag stays set, so the unsaved state is not lost on failure.
        QVERIFY(changed);
        // One call, with noWait true: a single try that does not wait.
        QCOMPARE(calls, QList<bool>{true});
        QVERIFY(context.scripted.boxes().isEmpty());
    }

    // The real program: each signal ends it with 0 and leaves no scratch file.
    void programEndsWithZero_data() { signalReachesTheEventLoop_data(); }

    void programEndsWithZero()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir root;
        // The built program is copied into a fresh folder so its column files and scratch files
        // start empty.
        const QString folder = root.filePath("prog");
        QVERIFY(QDir().mkpath(folder + "/System"));
        QVERIFY(QFile::copy(FV_DIST_DIR "/fv", folder + "/fv"));
        QVERIFY(QFile::copy(FV_DIST_DIR "/System/libfv.so", folder + "/System/libfv.so"));
        const QString log = root.filePath("talk.log");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen needs no display; HOME and TMPDIR point into the temporary root, and
        // FV_SCRIPTED_TALK names the log the program writes its events to.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FV_SCRIPTED_TALK", log);
        env.insert("HOME", root.path());
        env.insert("TMPDIR", root.path());
        env.remove("XDG_RUNTIME_DIR");
        QProcess fv;
        fv.setProcessEnvironment(env);
        fv.start(folder + "/fv", {});
        // The signal is sent only after the program logs that it started, so its handler is
        // already installed.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("event: started"), kTimeoutMs);
        ::kill(pid_t(fv.processId()), signalNumber);
        QVERIFY(fv.waitForFinished(kTimeoutMs));
        // NormalExit with code 0 means the signal was handled, not fatal.
        QCOMPARE(fv.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fv.exitCode(), 0);
        const QByteArray talk = readAll(log);
        QVERIFY2(talk.contains("event: session-end " + QByteArray::number(signalNumber)), talk.constData());
        // The exit line must be the log's last line, so nothing is logged after it.
        QVERIFY2(talk.endsWith("event: exit 0\n"), talk.constData());
        QCOMPARE(QDir(folder).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
        // No column file may remain read-only, so every lock was given up.
        for (int number = 1; number <= kColumnCount; ++number)
            QVERIFY(!isFileReadOnly(folder + QStringLiteral("/Column%1.xml").arg(number)));
    }
};

QTEST_MAIN(SessionEndTest)

#include "SessionEndTest.moc"
