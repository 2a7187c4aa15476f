// A full disk while saving: the save fails with the retry question, the old
// file stays as it was, the change stays in memory and marked, and once there
// is space again the next save goes through. The data folder is a small tmpfs
// where mounting is allowed; a file size limit (RLIMIT_FSIZE) gives every run
// the same failure of write().

#include "AppMessages.h"
#include "CrashWriters.h"
#include "FileOperations.h"
#include "FormRun.h"
#include "TestFiles.h"
#include "pages/PageElements.h"

#include <QDir>
#include <QProcess>
#include <QTextCursor>
#include <QTextEdit>

#include <csignal>

#include <sys/resource.h>

namespace {

// Upper bound in milliseconds for every mount, umount and saver process to finish.
constexpr int kTimeoutMs = 60000;

// Lists the working files a save may leave beside its data file, hidden ones included; both tests
// expect none after a failed save and none after a good one.
QStringList saveLeftovers(const QString& folder)
{
    return QDir(folder).entryList({"*_nw_*", "*_ds_*", "*_kept_*"}, QDir::Files | QDir::Hidden);
}

// A place to save in that can be filled up and emptied again.
class TFullDisk
{
public:
    // Tmpfs fills a small mounted file system with a filler file; SizeLimit lowers the soft file
    // size limit, so any write past kLimit bytes fails.
    enum class TKind { Tmpfs, SizeLimit };

    // For Tmpfs, the constructor mounts a 1 MiB tmpfs over the fresh data folder. If mount fails,
    // m_reason keeps its error text and usable() returns false, so the row is skipped rather than
    // failed.
    explicit TFullDisk(TKind kind) : m_kind(kind)
    {
        // Kept so that the destructor can leave the data folder before unmounting it.
        m_startFolder = QDir::currentPath();
        m_folder = m_root.filePath("data");
        QDir().mkpath(m_folder);
        if (kind == TKind::Tmpfs) {
            QProcess mount;
            mount.start("mount", {"-t", "tmpfs", "-o", "size=1m,mode=0777", "tmpfs", m_folder});
            m_mounted = mount.waitForFinished(kTimeoutMs) && mount.exitStatus() == QProcess::NormalExit &&
                        mount.exitCode() == 0;
            if (!m_mounted)
                m_reason = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
        }
    }
    ~TFullDisk()
    {
        // Lifting the limit and removing the filler here covers tests that return early from a
        // failed check.
        makeRoom();
        // The main window works in its data folder; a mount in use stays.
        QDir::setCurrent(m_startFolder);
        if (m_mounted) {
            QProcess umount;
            umount.start("umount", {m_folder});
            if (!umount.waitForFinished(kTimeoutMs) || umount.exitCode() != 0)
                qWarning("umount %s: %s", qPrintable(m_folder), umount.readAllStandardError().constData());
        }
    }

    // A size limit needs no mount, so that kind is always usable.
    bool usable() const { return m_kind == TKind::SizeLimit || m_mounted; }
    QString whyNot() const { return "cannot mount a tmpfs here (" + m_reason + "); the size-limit row covers it"; }
    const QString& folder() const { return m_folder; }

    // For this process; a child process gets the limit from childLimit().
    void fill()
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // process; the old limit is kept in m_previous for makeRoom().
        if (m_kind == TKind::SizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_previous);
            rlimit limit = m_previous;
            limit.rlim_cur = kLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            m_limited = true;
            return;
        }
        QFile filler(m_folder + "/filler");
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        // Writes 4 KiB blocks until a write comes up short or a flush fails, which on the 1 MiB
        // tmpfs means the disk is full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        m_filled = true;
    }
    void makeRoom()
    {
        // Each part undoes only what fill() did, so makeRoom() can safely run again from the
        // destructor.
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
            ::signal(SIGXFSZ, SIG_DFL);
            m_limited = false;
        }
        if (m_filled) {
            QFile::remove(m_folder + "/filler");
            m_filled = false;
        }
    }
    // Must be called before the child starts. The modifier runs in the child between fork and
    // exec, setting the same soft limit and ignoring SIGXFSZ there. It does nothing for Tmpfs or
    // before fill().
    void prepare(QProcess& process) const
    {
        if (m_kind != TKind::SizeLimit || !m_limited)
            return;
        process.setChildProcessModifier([]() {
            rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = kLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        });
    }

private:
    static constexpr rlim_t kLimit = 300;  // bytes; every data file is larger
    TKind m_kind;
    // Member destruction runs after the destructor body, so the root folder is removed only after
    // the data folder inside it is unmounted.
    QTemporaryDir m_root;
    QString m_folder;
    QString m_reason;
    QString m_startFolder;
    bool m_mounted = false;
    bool m_filled = false;
    bool m_limited = false;
    rlimit m_previous {};
};

}  // namespace

class DiskFullTest : public QObject
{
    Q_OBJECT

private:
    // Each writer gets one row per kind; the kind travels as an int and is cast back with
    // TFullDisk::TKind(kind).
    void addKinds(const QStringList& writers)
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("kind");
        for (const QString& writer : writers) {
            QTest::newRow(qPrintable(writer + " tmpfs")) << writer << int(TFullDisk::TKind::Tmpfs);
            QTest::newRow(qPrintable(writer + " size limit")) << writer << int(TFullDisk::TKind::SizeLimit);
        }
    }

    // Runs the saver for one version; true when it saved.
    bool save(const TFullDisk& disk, const QString& writer, int version)
    {
        QProcess saver;
        disk.prepare(saver);
        // The saver gets the writer, the folder, the version and "1". Only a normal exit with code
        // 0 counts as saved, so a crash or a timeout reads as a failed save.
        saver.start(QStringLiteral(FV_CRASH_SAVER), {writer, disk.folder(), QString::number(version), "1"});
        return saver.waitForFinished(kTimeoutMs) && saver.exitStatus() == QProcess::NormalExit &&
               saver.exitCode() == 0;
    }

private Q_SLOTS:
    void everyWriterKeepsTheOldFile_data() { addKinds(CrashWriters::names()); }

    // Version 1 is saved with room to spare. Version 2 must fail on the full disk, leaving version
    // 1's bytes and no working file. Version 3 must then fully replace the file.
    void everyWriterKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(int, kind);
        TFullDisk disk{TFullDisk::TKind(kind)};
        if (!disk.usable())
            QSKIP(qPrintable(disk.whyNot()));
        const QString file = disk.folder() + '/' + CrashWriters::dataFile(writer);
        QVERIFY(save(disk, writer, 1));
        disk.fill();
        QVERIFY(!save(disk, writer, 2));
        QCOMPARE(readAll(file), CrashWriters::content(writer, 1));
        QCOMPARE(saveLeftovers(disk.folder()), QStringList());
        disk.makeRoom();
        QVERIFY(save(disk, writer, 3));
        QCOMPARE(readAll(file), CrashWriters::content(writer, 3));
        QCOMPARE(saveLeftovers(disk.folder()), QStringList());
    }

    // The whole window: typed text, a full disk, the question, then space again.
    void editStaysInMemoryUntilThereIsSpace_data() { addKinds({"category"}); }

    void editStaysInMemoryUntilThereIsSpace()
    {
        QFETCH(int, kind);
        TFullDisk disk{TFullDisk::TKind(kind)};
        if (!disk.usable())
            QSKIP(qPrintable(disk.whyNot()));
        {
            // The first run, inside its own block, creates the database with room to spare and
            // ends before the second run opens the existing files.
            TRun first;
            first.start(disk.folder());
            first.runStartUpStages();
            first.form->ExitFolivo(false);
        }
        TRun run;
        run.start(disk.folder());
        run.runStartUpStages();
        TMainWindow& form = *run.form;
        QVERIFY(form.lockActualCategory());
        QTextEdit* field = form.pageElements().textField(form.pageElements().pageOfTab(0) + 1, 1);
        QVERIFY(field);
        QTextCursor(field->document()).insertText(QStringLiteral("written while the disk is full"));
        // before holds the bytes on disk, which the failed save must leave unchanged.
        const QString file = form.columns().getCategoryFileAndPath();
        const QByteArray before = readAll(file);

        disk.fill();
        // The save fails on the full disk; the scripted talk records the question it raises.
        form.cbtSaveButtonClick();
        // Room comes back before the checks, so the next click can save.
        disk.makeRoom();
        // Exactly one question is expected, and it must be the retry question for this file.
        QCOMPARE(run.context.scripted.texts(TScriptedTalk::TKind::Question),
                 QStringList{AppMessages::saveRetryQuestion(file)});
        QCOMPARE(readAll(file), before);
        // The edit stays marked dirty and stays in the field, so nothing typed is lost.
        QVERIFY(form.runState().dirty.category);
        QVERIFY(field->toPlainText().contains("written while the disk is full"));
        QCOMPARE(saveLeftovers(disk.folder()), QStringList());

        // With room again, the same button clears the dirty mark and puts the text on disk.
        form.cbtSaveButtonClick();
        QVERIFY(!form.runState().dirty.category);
        QVERIFY(readAll(file).contains("written while the disk is full"));
        QCOMPARE(saveLeftovers(disk.folder()), QStringList());
        form.ExitFolivo(true);
    }
};

QTEST_MAIN(DiskFullTest)

#include "DiskFullTest.moc"
