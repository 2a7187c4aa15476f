// A new file that takes the place of another (a save, a kept change, a backup
// copy, a restored file) is exactly as private as the file it stands for, and
// a lock of this program is never taken for the user's choice.

#include "BackupRestore.h"
#include "DatabaseFixture.h"
#include "FileCopy.h"
#include "FileOperations.h"
#include "LoadSaveBackup.h"
#include "SafeSave.h"
#include "TestContext.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Progress view that ignores every call, so backup and restore work can run without a view.
class TNoProgress : public TCopyProgressView
{
public:
    void startProgress(int) override {}
    void showTargetAndSource(const QString&, const QString&) override {}
    void advanceProgressBar() override {}
};

// A failed stat leaves the zeroed struct, so a missing file reads as mode 0.
struct stat statOf(const QString& file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info;
}

int permissionsOf(const QString& file)
{
    // Keeps the permission bits plus setuid, setgid and sticky, dropping the file-type bits.
    return int(statOf(file).st_mode & 07777);
}

bool setPermissions(const QString& file, int mode)
{
    return ::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

// Loads the saved backup settings over the defaults, changes only the backup path and writes them
// back to Backup.xml in the data folder.
void setBackupPath(const QString& dataFolder, const QString& path)
{
    TBackupInfo info;
    setBackupDefaults(dataFolder, info);
    loadBackupFile(dataFolder + "Backup.xml", info);
    info.backupPath = path;
    QVERIFY(saveBackupFile(info, dataFolder + "Backup.xml", true));
}

}  // namespace

class FilePermissionsTest : public QObject
{
    Q_OBJECT

    TNoProgress m_progress;
    // The umask in force before the tests, put back in cleanupTestCase.
    mode_t m_umask = 022;

private Q_SLOTS:
    void initTestCase()
    {
        // New files get 664 by default: none of the modes below by chance.
        m_umask = ::umask(002);
    }
    void cleanupTestCase() { ::umask(m_umask); }

    void newFileHasThePermissionsOfTheOneItStandsFor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        const QStringList kinds{"save",
                                "save of a file this program locked",
                                "lock released",
                                "settings file",
                                "kept copy",
                                "backup copy",
                                "backup copy of files this program locked",
                                "restored file"};
        for (const QString& kind : kinds) {
            // Each of the eight kinds runs with each of the four modes, giving 32 rows.
            for (const int mode : {0600, 0640, 0644, 0660})
                QTest::addRow("%s, %o", qPrintable(kind), mode) << kind << mode;
        }
    }
    void newFileHasThePermissionsOfTheOneItStandsFor()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        const QString data = folder + "data/";
        const QString backup = folder + "backup/";
        const QString category = data + "01-01-Category.nbw";
        QVERIFY(DatabaseFixture::make(data, "A"));
        QVERIFY(QDir().mkpath(backup));
        setBackupPath(data, backup);
        TTestContext context;

        // The save and lock kinds share one setup. The locked ones are marked read-only first,
        // which must clear only write bits: 0640 becomes 0640 & 0444 = 0440.
        if (kind.startsWith("save") || kind == "lock released") {
            QVERIFY(setPermissions(category, mode));
            if (kind != "save") {
                QVERIFY(setFileReadOnly(category, true));
                QCOMPARE(permissionsOf(category), mode & 0444);
            }
            if (kind == "lock released")
                QVERIFY(setFileReadOnly(category, false));
            else
                QVERIFY(safeSaveBytes(category, "new content").ok());
            // Both a save over the locked file and a released lock must bring back the exact mode
            // set before the lock.
            QCOMPARE(permissionsOf(category), mode);
        } else if (kind == "settings file") {
            const QString settings = data + "Backup.xml";
            QVERIFY(setPermissions(settings, mode));
            // Rewriting the settings with another backup path must keep the file's mode.
            setBackupPath(data, folder + "elsewhere/");
            QCOMPARE(permissionsOf(settings), mode);
        } else if (kind == "kept copy") {
            QVERIFY(setPermissions(category, mode));
            const QString kept = keepBesideDataFile(category, "the change that lost");
            QVERIFY(!kept.isEmpty());
            QCOMPARE(readAll(kept), QByteArray("the change that lost"));
            // The kept copy takes the mode of the data file it stands beside.
            QCOMPARE(permissionsOf(kept), mode);
        } else if (kind.startsWith("backup copy")) {
            for (const QString& name : filesIn(data)) {
                QVERIFY(setPermissions(data + name, mode));
                // In the locked variant, .nbw and Column files are also marked read-only, and
                // their backup copies must still carry the mode from before the lock.
                if (kind.endsWith("locked") && (name.endsWith(".nbw") || name.startsWith("Column")))
                    QVERIFY(setFileReadOnly(data + name, true));
            }
            TBackupWork work(data, m_progress, context.scripted, fileCopyOperations());
            work.run();
            // On failure, the error texts the scripted talk collected become the message.
            QVERIFY2(work.succeeded(), qPrintable(context.scripted.texts(TScriptedTalk::TKind::Error).join('|')));
            QCOMPARE(filesIn(backup).size(), filesIn(data).size());
            for (const QString& name : filesIn(backup))
                QVERIFY2(permissionsOf(backup + name) == mode, qPrintable(name));
            QCOMPARE(permissionsOf(data + "Backup.xml"), mode);  // rewritten with the last backup's time
        } else if (kind == "restored file") {
            QVERIFY(DatabaseFixture::make(backup, "B"));
            for (const QString& name : filesIn(backup))
                QVERIFY(setPermissions(backup + name, mode));
            context.scripted.queueAnswer(TAnswer::Yes);
            // Two Yes answers are queued, one for each question the restore asks.
            context.scripted.queueAnswer(TAnswer::Yes);  // a group that writes is asked about
            TRestoreWork work(data, m_progress, context.scripted, fileCopyOperations());
            work.run();
            QVERIFY2(work.restored(), qPrintable(context.scripted.texts(TScriptedTalk::TKind::Error).join('|')));
            // Each restored file takes the mode of its backup copy.
            for (const QString& name : filesIn(backup))
                QVERIFY2(permissionsOf(data + name) == mode, qPrintable(name));
        } else {
            QFAIL("unknown kind");
        }
    }

    // The umask decides for a file that stands for none; the group of a file
    // that had another one stays (only root can give a file any group).
    void newDataFilesAndGroups()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Column1.xml");
        QVERIFY(safeSaveBytes(file, "first").ok());
        // A file that replaces nothing gets 0664 from the umask 002 set in initTestCase.
        QCOMPARE(permissionsOf(file), 0664);
        if (::geteuid() != 0)
            QSKIP("only root can give a file a group it is not in");
        // Leaves the owner as it is (uid -1) and sets a group the running user need not belong to.
        QVERIFY(::chown(QFile::encodeName(file).constData(), uid_t(-1), 4321) == 0);
        QVERIFY(setPermissions(file, 0640));
        // The save must keep both that group and the mode 0640.
        QVERIFY(safeSaveBytes(file, "second").ok());
        QCOMPARE(statOf(file).st_gid, gid_t(4321));
        QCOMPARE(permissionsOf(file), 0640);
        const QString kept = keepBesideDataFile(file, "kept");
        // A kept copy takes the data file's group as well.
        QCOMPARE(statOf(kept).st_gid, gid_t(4321));
    }
};

QTEST_GUILESS_MAIN(FilePermissionsTest)
#include "FilePermissionsTest.moc"
