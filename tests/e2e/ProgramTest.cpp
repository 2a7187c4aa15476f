// Whole-program runs: the real fv and System/libfv.so copied into a fresh
// program folder, started as separate processes without a display.

#include "CategoryFile.h"
#include "LoadSaveColumn.h"
#include "PageDesignNames.h"
#include "TestFiles.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

constexpr int kStartTimeoutMs = 30000;


bool copyFile(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite an existing target, so the old copy is removed first; the
    // result is only that of the copy, and a missing source gives false.
    QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace

class ProgramTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_shared;  // logs, sockets and home of the runs; writable by everybody

    QString makeProgramFolder(const QString& name)
    {
        // Each test passes its own name, so every run gets a separate program folder under the
        // temporary root and no data files are shared between tests.
        const QString folder = m_root.filePath(name);
        QDir().mkpath(folder + "/System");
        QDir().mkpath(folder + "/Tutorial");
        copyFile(FV_DIST_DIR "/fv", folder + "/fv");
        copyFile(FV_DIST_DIR "/fvtool", folder + "/fvtool");
        copyFile(FV_DIST_DIR "/System/libfv.so", folder + "/System/libfv.so");
        // Copies t01-01, t01-02 and t01-03 (i = 1 gives "t01-01-Category.nbw") into Tutorial,
        // where a first start picks them up.
        for (int i = 1; i <= 3; ++i) {
            const QString file = QStringLiteral("t01-0%1-Category.nbw").arg(i);
            copyFile(QStringLiteral(FV_SOURCE_DIR "/Tutorial/") + file, folder + "/Tutorial/" + file);
        }
        return folder;
    }

    QProcessEnvironment environment(const QString& log) const
    {
        // The child inherits the test's environment with these changes: no display through the
        // offscreen platform, its dialog boxes and events written as lines to the log file, and
        // temporary files and home in the shared folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FV_SCRIPTED_TALK", log);
        env.insert("TMPDIR", m_shared);
        env.insert("HOME", m_shared);
        // Without XDG_RUNTIME_DIR the program and tool must work from TMPDIR and HOME alone, which
        // is what the export test checks by its empty error channel.
        env.remove("XDG_RUNTIME_DIR");
        return env;
    }

    void startProgram(QProcess& process, const QString& folder, const QString& log)
    {
        process.setProcessEnvironment(environment(log));
        // The shared folder is the working directory, so nothing a run leaves in its current
        // directory lands in the program folder that the tests list.
        process.setWorkingDirectory(m_shared);
        process.start(folder + "/fv", {});
        // QVERIFY in a helper only leaves the helper: the failure is recorded, but the calling
        // test goes on.
        QVERIFY(process.waitForStarted());
    }

    // Rereads the whole log on every call; the QTRY_ macros call it repeatedly until the line
    // appears or the timeout passes.
    static bool logHas(const QString& log, const QByteArray& line) { return readAll(log).contains(line); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // QTemporaryDir creates its folder for the owner only; read and search rights for group
        // and others let a run under another user reach the program folders beneath it.
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther);
        m_shared = m_root.filePath("shared");
        QDir().mkpath(m_shared);
        // In Qt's flag layout 0x7777 sets read, write and execute for owner, user, group and
        // others, so a run under an unprivileged user can still write its log here.
        QFile::setPermissions(m_shared, QFileDevice::Permissions(0x7777));
        QVERIFY(QFile::exists(FV_DIST_DIR "/fv"));
    }

    void firstStartOfTheProgram()
    {
        const QString folder = makeProgramFolder("first");
        const QString log = m_shared + "/first.log";
        QProcess fv;
        startProgram(fv, folder, log);
        QTRY_VERIFY_WITH_TIMEOUT(logHas(log, "event: started"), kStartTimeoutMs);
        // kill() ends the program at once, with no orderly shutdown; the checks below only look at
        // what the start itself wrote.
        fv.kill();
        fv.waitForFinished();

        // Nothing but the start event: the library answered that it belongs to this build.
        QCOMPARE(readAll(log), QByteArray("event: started\n"));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // A first start leaves 60 category files in the folder and moves the tutorial into them,
        // so the Tutorial folder is gone and 01-01 holds exactly the bytes of t01-01.
        QCOMPARE(files.filter("-Category.nbw").size(), 60);
        for (const char* name : {"Column1.xml", "Column2.xml", "Column3.xml", "User.xml"})
            QVERIFY2(files.contains(name), name);
        QVERIFY(!QFileInfo::exists(folder + "/Tutorial"));
        QCOMPARE(readAll(folder + "/01-01-Category.nbw"), readAll(FV_SOURCE_DIR "/Tutorial/t01-01-Category.nbw"));

        // fvtool checks the same folder with the program's readers, without writing.
        QProcess tool;
        tool.start(folder + "/fvtool", {"verify", folder});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        // trimmed() drops the final newline, so split() gives no empty last line that would change
        // the count.
        const QList<QByteArray> lines = tool.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 69);
        QVERIFY(lines.contains("RESULT_LOADSAVEOKAY Column2.xml"));
        QVERIFY(lines.contains("RESULT_ERRORNOTEXISTS Plugins.xml"));
        QVERIFY(lines.contains("RESULT_LOADSAVEOKAY Calendar.xml"));
        QVERIFY(lines.contains("RESULT_LOADSAVEOKAY ReminderConfig.xml"));

        // The two example appointments of a first start are on the agenda.
        tool.start(folder + "/fvtool", {"agenda", folder, "--days", "366"});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray agenda = tool.readAllStandardOutput();
        QVERIFY2(agenda.contains("\tdate\tMake Backup!"), agenda.constData());
        QVERIFY(agenda.contains("\tdate\tCheck if there maybe is a Folivo update!"));

        // The search finds the tutorial's words in visiting order, and says so by its exit code when nothing is found.
        tool.start(folder + "/fvtool", {"search", folder, "NAVIGATION"});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        const QList<QByteArray> hits = tool.readAllStandardOutput().trimmed().split('\n');
        // value(0) gives an empty array when there are no hits, so the check fails instead of
        // reading out of range.
        QVERIFY2(hits.value(0).startsWith("01-01\tNavigation\tPage2\tNavigation"), hits.value(0).constData());
        for (const QByteArray& hit : hits)
            QCOMPARE(hit.count('\t'), 3);
        // A word found nowhere gives exit code 1 and empty output, not an error message.
        tool.start(folder + "/fvtool", {"search", folder, "qxzjv"});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardOutput().isEmpty());
        // A category name is a hit of its own, as the button the search stops on.
        tool.start(folder + "/fvtool", {"search", folder, "column TWO"});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(tool.readAllStandardOutput(), QByteArray("02-01\t\tCategory\tColumn two\n"));
        // A category file its user may not read is named on the error channel and
        // passed over; the hits in the others are still listed.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        // A non-root user is refused by the cleared permission bits directly; root ignores them,
        // so the check runs only when setpriv can drop to an unprivileged user.
        if (::geteuid() != 0 || !setpriv.isEmpty()) {
            const QString blocked = folder + "/01-01-Category.nbw";
            // Empty permissions clear every bit, so the file's user can no longer read it.
            QVERIFY(QFile::setPermissions(blocked, QFileDevice::Permissions()));
            const QStringList arguments = {"search", folder, "NAVIGATION"};
            if (::geteuid() == 0)
                tool.start(setpriv, QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", folder + "/fvtool"} +
                                        arguments);
            else
                tool.start(folder + "/fvtool", arguments);
            QVERIFY(tool.waitForFinished());
            const QByteArray refused = tool.readAllStandardError();
            const QByteArray listed = tool.readAllStandardOutput();
            // Rights are restored before the results are checked, so a failing check does not
            // leave the file unreadable for the steps after it.
            QVERIFY(QFile::setPermissions(blocked, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                       QFile::ReadOther));
            QVERIFY2(refused.contains("01-01-Category.nbw: cannot be read, skipped\n"), refused.constData());
            QCOMPARE(refused.count("cannot be read"), 1);
            QVERIFY2(!listed.contains("01-01\t"), listed.constData());
            // The exit code follows whether any hits remain in the other files: 1 when the output
            // is empty, 0 otherwise.
            QCOMPARE(tool.exitCode(), listed.isEmpty() ? 1 : 0);
        }

        QFile column(folder + "/Column2.xml");
        // Cutting Column2.xml to half its length breaks its structure; verify must report
        // RESULT_ERRORINDEX with exit code 1, and the unchanged listing shows it wrote nothing.
        QVERIFY(column.resize(column.size() / 2));
        const QStringList before = QDir(folder).entryList(QDir::Files);
        tool.start(folder + "/fvtool", {"verify", folder});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardOutput().contains("RESULT_ERRORINDEX Column2.xml\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }

    // The program folder holds a dialog library of another version: the user
    // is told once, and the program starts all the same.
    void libraryOfAnotherVersionIsReportedAndStartGoesOn()
    {
        const QString folder = makeProgramFolder("other-library");
        // Replaces the library copied by makeProgramFolder with the one from
        // FV_OTHER_VERSION_LIBRARY.
        QVERIFY(copyFile(FV_OTHER_VERSION_LIBRARY, folder + "/System/libfv.so"));
        const QString log = m_shared + "/other-library.log";
        QProcess fv;
        startProgram(fv, folder, log);
        QTRY_VERIFY_WITH_TIMEOUT(logHas(log, "event: started"), kStartTimeoutMs);
        QCOMPARE(fv.state(), QProcess::Running);
        fv.kill();
        fv.waitForFinished();
        // The log writes a box's line breaks as the two characters \n, so each box stays on one
        // line; the error comes before the start event.
        QCOMPARE(readAll(log), QByteArray("error: Attention! The used DLL is not compatible!\\nThis can happen when the "
                                          "installation has been incomplete.\\nTo solve this error, please close "
                                          "Folivo with the menu\\nentry \"Exit\" and execute the setup again.\n"
                                          "event: started\n"));
        QVERIFY(QFileInfo::exists(folder + "/User.xml"));  // the start went on to its end
    }

    void folderWithoutWriteRightsEndsWithoutTrace()
    {
        const QString folder = makeProgramFolder("readonly");
        QFile::remove(folder + "/fvtool");
        const QString log = m_shared + "/readonly.log";
        QProcess fv;
        fv.setProcessEnvironment(environment(log));
        fv.setWorkingDirectory(m_shared);
        // Root gets the unprivileged run through setpriv; any other user has write rights taken
        // from the folder directly.
        if (::geteuid() == 0) {
            // Root ignores permission bits: run as an unprivileged user on a folder it may not write.
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("setpriv is needed to run as an unprivileged user");
            fv.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", folder + "/fv"});
        } else {
            // Only read and search rights remain for the owner, so the program cannot create files
            // in the folder.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            fv.start(folder + "/fv", {});
        }
        // The listing of every entry, hidden ones included, is compared after exit to show that
        // the failed start created nothing.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY(fv.waitForFinished(kStartTimeoutMs));
        QCOMPARE(fv.exitCode(), 1);
        const QByteArray talk = readAll(log);
        QVERIFY2(talk.startsWith("error: Error: Folivo could not create any files!"), talk.constData());
        QVERIFY(talk.contains("question: Folivo needs full User Rights"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // Write rights return so that QTemporaryDir can delete the folder's contents when the test
        // ends.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void secondStartHandsOverOrRunsBesideByTheSetting()
    {
        const QString folder = makeProgramFolder("shared-folder");
        const QString firstLog = m_shared + "/a.log";
        const QString secondLog = m_shared + "/b.log";
        QProcess first;
        startProgram(first, folder, firstLog);
        QTRY_VERIFY_WITH_TIMEOUT(logHas(firstLog, "event: started"), kStartTimeoutMs);

        QProcess second;
        startProgram(second, folder, secondLog);
        // With the setting on, the second start hands over to the running one and ends by itself
        // with exit code 0, while the first logs that it came forward.
        QVERIFY(second.waitForFinished(kStartTimeoutMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(logHas(secondLog, "event: handed-over"));
        QTRY_VERIFY_WITH_TIMEOUT(logHas(firstLog, "event: came-forward"), kStartTimeoutMs);
        first.kill();
        first.waitForFinished();

        // With the setting off the window title no longer invites a hand-over: both run.
        QByteArray user = readAll(folder + "/User.xml");
        QVERIFY(user.contains("<userStartOneInstance> = \"TRUE\""));
        // The setting is changed in the file itself while no run is active, so the next starts
        // read FALSE.
        user.replace("<userStartOneInstance> = \"TRUE\"", "<userStartOneInstance> = \"FALSE\"");
        QFile out(folder + "/User.xml");
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(user);
        out.close();
        // The old logs are removed so the "started" checks below see only the new runs.
        QFile::remove(firstLog);
        QFile::remove(secondLog);

        startProgram(first, folder, firstLog);  // takes over the socket the killed run left behind
        QTRY_VERIFY_WITH_TIMEOUT(logHas(firstLog, "event: started"), kStartTimeoutMs);
        startProgram(second, folder, secondLog);
        QTRY_VERIFY_WITH_TIMEOUT(logHas(secondLog, "event: started"), kStartTimeoutMs);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(second.state(), QProcess::Running);
        // No hand-over happened, so the first run never came forward.
        QVERIFY(!logHas(firstLog, "came-forward"));
        first.kill();
        second.kill();
        first.waitForFinished();
        second.waitForFinished();
    }

    void fvtoolReportsStatesAndChecksums()
    {
        const QString folder = makeProgramFolder("tool");
        QProcess tool;
        tool.start(folder + "/fvtool", {"md5", folder + "/Tutorial/t01-01-Category.nbw"});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        // An MD5 digest printed in hex is 32 characters.
        QCOMPARE(tool.readAllStandardOutput().trimmed().size(), 32);

        QFile bad(folder + "/Column1.xml");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file has header lines and the opening FolivoColumn tag but nothing after it, so
        // loading must fail with RESULT_ERRORINDEX and exit code 1.
        bad.write("<?xml?>\r\n<!-- -->\r\n<FolivoColumn>\r\n");
        bad.close();
        tool.start(folder + "/fvtool", {"load", folder + "/Column1.xml", "FolivoColumn"});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardOutput().startsWith("RESULT_ERRORINDEX"));
    }

    // An export gets every note out: the fields a file keeps beyond its page
    // design come after the shown ones, marked; and as root without a runtime
    // folder the tool still prints nothing but its own output.
    void fvtoolExportsTheFieldsBeyondTheDesignMarked_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("expected");
        // Both formats expect the same content: the shown field, then field 3 marked as not shown
        // on the page; the empty field 2 appears in neither.
        QTest::newRow("text") << "text"
                              << QByteArray("== Kept\n-- Page 1: Only\n[Shown]\nshown words\n"
                                            "(Field 3, not shown on the page)\n[Hidden]\nkept words\n\n");
        QTest::newRow("markdown") << "markdown"
                                  << QByteArray("# Kept\n\n## Only\n\n### Shown\n\nshown words\n\n"
                                                "*(Field 3, not shown on the page)*\n\n### Hidden\n\n"
                                                "kept words\n\n\n");
    }
    void fvtoolExportsTheFieldsBeyondTheDesignMarked()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, expected);
        const QString folder = makeProgramFolder("export-" + format);
        TColumn column;
        column.category(1).categoryName = QStringLiteral("Kept");
        QVERIFY(writeColumnFile(column, folder + "/Column1.xml", true));
        // A field with no words is marked empty and gets no rich text; any other field wraps its
        // words in a minimal RTF paragraph.
        auto field = [](const QString& description, const QByteArray& words) {
            TCategoryField f;
            f.descriptionText = description;
            f.empty = words.isEmpty();
            if (!f.empty)
                f.rtf = "{\\rtf1\\ansi " + words + "\\par\r\n}\r\n";
            return f;
        };
        TCategoryPage page;
        page.name = QStringLiteral("Only");
        page.titleShown = false;
        page.design = 2;  // one field
        QCOMPARE(getFieldNumberByPageDesign(page.design), 1);
        // Design 2 shows one field, so of these three only "Shown" is on the page; "Hidden" is
        // kept beyond the design and must be exported after it as field 3.
        page.fields = {field("Shown", "shown words"), field("", ""), field("Hidden", "kept words")};
        TCategoryRecord record;
        record.empty = false;
        record.name = QStringLiteral("Kept");
        record.pages = {page};
        QFile file(folder + "/" + categoryFileName(1, 1));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(writeCategoryFile(record));
        file.close();

        QProcess tool;
        tool.setProcessEnvironment(environment(m_shared + "/export.log"));
        tool.start(folder + "/fvtool", {"export", folder, "--category", "01-01", "--format", format});
        QVERIFY(tool.waitForFinished());
        // An empty error channel proves the tool printed nothing besides its output, even without
        // XDG_RUNTIME_DIR.
        QCOMPARE(tool.readAllStandardError(), QByteArray());
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(tool.readAllStandardOutput(), expected);
    }
};

// The test needs no GUI of its own, since every program runs as a separate process.
QTEST_GUILESS_MAIN(ProgramTest)
#include "ProgramTest.moc"
