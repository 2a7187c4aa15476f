// Backup and restore of a whole database folder: the verified, staged copy,
// the checks before anything changes and every failure keeping the old files.

#include "BackupRestore.h"
#include "DatabaseFixture.h"
#include "FileCopy.h"
#include "FileOperations.h"
#include "LoadSaveBackup.h"
#include "LoadSaveColumn.h"
#include "LoadSavePlugins.h"
#include "OldDatabaseFixture.h"
#include "OldDatabaseMigration.h"
#include "RunningInstances.h"
#include "ScriptedTalk.h"
#include "TestContext.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TKind = TScriptedTalk::TKind;

namespace {

// Stands in for the copy's progress bar and keeps what the work reported to it. Tests compare the
// final maximum and position with the number of files in the data folder.
class TRecordedProgress : public TCopyProgressView
{
public:
    // Each call starts the count again at zero. Only the last phase that calls it decides the
    // position the tests read.
    void startProgress(int max) override
    {
        maximum = max;
        position = 0;
    }
    // Appends to two parallel lists, so index i of sources and index i of targets come from the
    // same call.
    void showTargetAndSource(const QString& source, const QString& target) override
    {
        sources << source;
        targets << target;
    }
    // The position stops at the maximum. A test that finds position < maximum therefore knows the
    // run ended before its last step, not that it overshot.
    void advanceProgressBar() override
    {
        if (position < maximum)
            ++position;
    }

    // Stays at -1 until startProgress is called. init resets the whole object, so a run that never
    // starts progress is told apart from one that starts at zero.
    int maximum = -1;
    int position = 0;
    QStringList sources;
    QStringList targets;
};

// Which system call TFaultyOperations spoils. None passes every call straight through to
// TFileCopyOperations.
enum class TFault { None, FullOnWrite, ShortWrites, LosesBytes, SyncFails, RenameFails, SourceChanges };

}  // namespace

// Lets QTest::addColumn<TFault> and QFETCH carry the enum in data rows.
Q_DECLARE_METATYPE(TFault)

namespace {

// The system's calls, with one fault at the at-th call of its kind.
class TFaultyOperations : public TFileCopyOperations
{
public:
    // Chosen per case. init resets it to None but leaves at and changedSource as the last case set
    // them.
    TFault fault = TFault::None;
    // One-based count of calls of the fault's kind. FullOnWrite fails every write from the at-th
    // on (writes >= at). LosesBytes, SyncFails and RenameFails hit only the at-th call.
    // ShortWrites and SourceChanges ignore it.
    int at = 1;
    QString changedSource;  // SourceChanges: the source file that changes after its copy was written

    // Remembers the file just created, so syncFile can tell which copy it is flushing.
    int createForWriting(const QByteArray& path) override
    {
        lastCreated = QFile::decodeName(path);
        return TFileCopyOperations::createForWriting(path);
    }
    // ShortWrites passes at most 7 bytes per call, so a 20-byte buffer needs calls of 7, 7 and 6
    // and the copier must loop on partial writes. LosesBytes writes half but reports the full
    // size: for 4096 bytes, 2048 reach the file and 4096 is returned. Only a later checksum can
    // notice.
    ssize_t writeBytes(int fd, const char* data, size_t size) override
    {
        ++writes;
        if (fault == TFault::FullOnWrite && writes >= at) {
            // The errno a full medium gives, so the work takes the same path as on a real one.
            errno = ENOSPC;
            return -1;
        }
        if (fault == TFault::ShortWrites)
            return TFileCopyOperations::writeBytes(fd, data, std::min<size_t>(size, 7));
        if (fault == TFault::LosesBytes && writes == at) {
            TFileCopyOperations::writeBytes(fd, data, size / 2);
            return ssize_t(size);
        }
        return TFileCopyOperations::writeBytes(fd, data, size);
    }
    // SourceChanges compares file names only, because the copy sits in a stage folder under the
    // same name as its source. When the copy of changedSource is flushed, one byte is appended to
    // the source. The finished copy then matches the old content and a check against the source
    // differs. The byte is appended at every such flush.
    int syncFile(int fd) override
    {
        ++syncs;
        if (fault == TFault::SyncFails && syncs == at) {
            errno = EIO;
            return -1;
        }
        if (fault == TFault::SourceChanges && QFileInfo(lastCreated).fileName() == QFileInfo(changedSource).fileName()) {
            QFile source(changedSource);
            if (source.open(QIODevice::Append))
                source.write("x");
        }
        return TFileCopyOperations::syncFile(fd);
    }
    // Counts renames across the whole run. With at = 40 (backup) or 33 (restore), the failure
    // lands while staged files are moved into place.
    int renameFile(const QByteArray& from, const QByteArray& to) override
    {
        ++renames;
        if (fault == TFault::RenameFails && renames == at) {
            errno = EIO;
            return -1;
        }
        return TFileCopyOperations::renameFile(from, to);
    }

    // Counters start at zero in init and again before each faulty run, so at counts from the run
    // under test.
    int writes = 0;
    int syncs = 0;
    int renames = 0;
    QString lastCreated;
};

// Lists stage folders left in a folder, hidden ones too, by the name pattern Folivo*_*.tmp. A name
// such as FolivoBackup_{0000}.tmp matches. An empty list means no stage was left behind.
QStringList stagesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("Folivo*_*.tmp")}, QDir::Dirs | QDir::Hidden);
}

// Reads the folder's Backup.xml over the defaults, so every other setting survives, then changes
// only the backup path. A failing QVERIFY here returns from this helper only; the calling test
// goes on, with the failure recorded.
void setBackupPath(const QString& dataFolder, const QString& path)
{
    TBackupInfo info;
    setBackupDefaults(dataFolder, info);
    loadBackupFile(dataFolder + "Backup.xml", info);
    info.backupPath = path;
    QVERIFY(saveBackupFile(info, dataFolder + "Backup.xml", true));
}

// Starts from setBackupDefaults and overlays whatever loadBackupFile reads, so tests compare
// fields against what the work last saved.
TBackupInfo readBackupSettings(const QString& dataFolder)
{
    TBackupInfo info;
    setBackupDefaults(dataFolder, info);
    loadBackupFile(dataFolder + "Backup.xml", info);
    return info;
}

// A small tmpfs for a medium that really fills up; false where mounting is not allowed.
bool mountSmallMedium(const QString& where, qint64 bytes)
{
    if (!QDir().mkpath(where))
        return false;
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", QStringLiteral("size=%1").arg(bytes), "tmpfs", where});
    return mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}

// Unmounts in its destructor, so the tmpfs goes when the test leaves the scope, also through a
// failing QVERIFY's return. The result of umount is not checked.
struct TUnmount
{
    QString where;
    ~TUnmount()
    {
        QProcess umount;
        umount.start(QStringLiteral("umount"), {where});
        umount.waitForFinished();
    }
};

// Pages a copy of the folder's files takes on a tmpfs.
qint64 pagesOf(const QString& folder)
{
    qint64 pages = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        pages += (file.size() + 4095) / 4096;
    return pages;
}

}  // namespace

// Each slot runs on a fresh data folder and backup folder made by init and emptied by cleanup.
// Backup, restore and the fault injector share the fixture members below.
class BackupRestoreTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;
    // One temporary folder for the whole run. cleanup empties it and creates it again between
    // cases.
    QTemporaryDir m_dir;
    QString m_data;
    QString m_backup;
    TRecordedProgress m_progress;
    TFaultyOperations m_operations;

    // Both works get the same progress view, scripted talk and faulty operations, so a case can
    // inspect all three after run().
    TBackupWork backupWork() { return TBackupWork(m_data, m_progress, m_context.scripted, m_operations); }
    TRestoreWork restoreWork() { return TRestoreWork(m_data, m_progress, m_context.scripted, m_operations); }

    // Texts of the error boxes shown so far, in order. Tests expect an empty list on success and
    // exactly one entry on a failure.
    QStringList errors() const { return m_context.scripted.texts(TKind::Error); }

private Q_SLOTS:
    // With umask 022, a new file asked for 0666 ends as 0644 and a new folder as 0755.
    void initTestCase()
    {
        // Folders and files of the fixture only their owner can change,
        // whatever umask the test was started with.
        ::umask(022);
    }

    // Both paths end in a slash because the code appends file names directly, as in m_data +
    // "Backup.xml". Pointing the data folder's settings at m_backup makes a plain backup land
    // there without questions.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_data = m_dir.path() + "/data/";
        m_backup = m_dir.path() + "/backup/";
        QVERIFY(DatabaseFixture::make(m_data, "A"));
        QVERIFY(QDir().mkpath(m_backup));
        setBackupPath(m_data, m_backup);
        m_context.scripted.clear();
        m_progress = TRecordedProgress();
        m_operations.fault = TFault::None;
        m_operations.writes = m_operations.syncs = m_operations.renames = 0;
    }

    // The folder is created again after removeRecursively so the next init can build under the
    // same path.
    void cleanup()
    {
        // Read-only files of a case must not keep the next one from starting afresh.
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            setFileReadOnly(it.next(), false);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // A 41-character name keeps its first 18 and last 19 characters around "...".
    // "/0123456789abcdefg" + "..." + "klmnopqrstuvwxyz/AB" is 18 + 3 + 19 = 40. Exactly 40 comes
    // back unchanged.
    void shortensFileNamesToFortyCharacters()
    {
        const QString forty(40, u'a');
        QCOMPARE(shortenedFileName(forty), forty);
        const QString long41 = "/0123456789abcdefghij/klmnopqrstuvwxyz/AB";
        QCOMPARE(long41.size(), 41);
        QCOMPARE(shortenedFileName(long41), "/0123456789abcdefg...klmnopqrstuvwxyz/AB");
        QCOMPARE(shortenedFileName(long41).size(), 40);
    }

    // The progress maximum is the category count plus 9: 60 gives 69 and 20 gives 29. This matches
    // restoreOfAnOldDatabase's categories + 9.
    void backupCopiesAndVerifiesTheWholeDatabase_data()
    {
        QTest::addColumn<int>("categories");
        QTest::addColumn<bool>("oldReadOnlyBackup");
        QTest::addColumn<TFault>("fault");
        QTest::addColumn<int>("maximum");
        QTest::newRow("sixty categories into an empty folder") << 60 << false << TFault::None << 69;
        QTest::newRow("twenty categories") << 20 << false << TFault::None << 29;
        QTest::newRow("over an older backup with read-only files") << 60 << true << TFault::None << 69;
        QTest::newRow("the system writes a few bytes at a time") << 60 << false << TFault::ShortWrites << 69;
    }
    // Checks the result rather than the path taken. No error is shown, and every data file's copy
    // has the same checksum. No copy is read-only, even over an old read-only backup, and no stage
    // is left. The last backup's path and year are recorded, and the data folder is untouched
    // except for Backup.xml.
    void backupCopiesAndVerifiesTheWholeDatabase()
    {
        QFETCH(int, categories);
        QFETCH(bool, oldReadOnlyBackup);
        QFETCH(TFault, fault);
        QFETCH(int, maximum);
        // The data folder is rebuilt with fewer categories. The backup path is set again because
        // the rebuilt settings point elsewhere.
        if (categories != 60) {
            QDir(m_data).removeRecursively();
            QVERIFY(DatabaseFixture::make(m_data, "A", categories));
            setBackupPath(m_data, m_backup);
        }
        // A whole older database made read-only. The backup must replace such files and leave the
        // new copies writable.
        if (oldReadOnlyBackup) {
            QVERIFY(DatabaseFixture::make(m_backup, "OLD"));
            for (const QString& name : QDir(m_backup).entryList(QDir::Files))
                QVERIFY(setFileReadOnly(m_backup + name, true));
        }
        m_operations.fault = fault;
        const QMap<QString, QString> before = DatabaseFixture::checksums(m_data);

        TBackupWork work = backupWork();
        QCOMPARE(work.run(), TWorkEnd::AfterResult);

        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('|')));
        QVERIFY(work.succeeded());
        QCOMPARE(m_progress.maximum, maximum);
        // One step per file copied, so the position equals the number of files in the data folder,
        // below the maximum.
        QCOMPARE(m_progress.position, before.size());
        const QMap<QString, QString> copied = DatabaseFixture::checksums(m_backup);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(copied.value(it.key()) == it.value(), qPrintable(it.key()));
        // With twenty categories the backup folder started empty and no category of the second
        // group exists, so 02-01-Category.nbw must be absent.
        QCOMPARE(copied.contains("02-01-Category.nbw"), categories == 60);
        for (const QString& name : before.keys())
            QVERIFY2(!isFileReadOnly(m_backup + name), qPrintable(name));
        QVERIFY(stagesIn(m_backup).isEmpty());
        const TBackupInfo info = readBackupSettings(m_data);
        QCOMPARE(info.backupLastPath, m_backup);
        QCOMPARE(info.backupLastYear, QDate::currentDate().year());
        // The database itself: only the record of the last backup changed.
        QMap<QString, QString> after = DatabaseFixture::checksums(m_data);
        after.remove("Backup.xml");
        QMap<QString, QString> expected = before;
        expected.remove("Backup.xml");
        QCOMPARE(after, expected);
    }

    // %B stands for the backup folder. The LosesBytes row expects the name of the twentieth
    // category file, where the twentieth write falls. The SourceChanges row names User.xml, the
    // changedSource set by the test.
    void failedBackupKeepsTheLastGoodOne_data()
    {
        QTest::addColumn<TFault>("fault");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("message");  // %B = backup folder
        const QString full =
            "Backup was NOT created! Perhaps the target directory is not existing or full!\r\n%B";
        const QString checksum = "Backup was NOT created!\r\nThe checksum of the copied file\r\nis different. "
                                 "Probably this file\r\ncould not be copied fully:\r\n%B";
        QTest::newRow("medium full in the middle") << TFault::FullOnWrite << 30 << full;
        QTest::newRow("medium full at the first write") << TFault::FullOnWrite << 1 << full;
        QTest::newRow("flush to the disk fails") << TFault::SyncFails << 12 << full;
        QTest::newRow("a write loses bytes unnoticed") << TFault::LosesBytes << 20 << checksum + getCategoryFilenameFromIndex1to60(20);
        QTest::newRow("a source file changes between copy and check")
            << TFault::SourceChanges << 0 << checksum + "User.xml";
        QTest::newRow("a rename fails while the new files go in place") << TFault::RenameFails << 40 << full;
    }
    // A good backup comes first, then changed data, then a backup that fails at a chosen call. The
    // backup folder must hold exactly the first backup's files, with no stage left. Backup.xml of
    // the data folder must be byte for byte the same, so no last-backup record is written.
    // Progress must stop short of its maximum.
    void failedBackupKeepsTheLastGoodOne()
    {
        QFETCH(TFault, fault);
        QFETCH(int, at);
        QFETCH(QString, message);
        // A first, good backup.
        {
            TBackupWork first = backupWork();
            first.run();
            QVERIFY(first.succeeded());
        }
        const QMap<QString, QString> goodBackup = DatabaseFixture::checksums(m_backup);
        // Changes after it, which the failed backup must not half carry over.
        QVERIFY(DatabaseFixture::make(m_data, "B"));
        // Set again after rebuilding the data folder, as every case does after
        // DatabaseFixture::make on it.
        setBackupPath(m_data, m_backup);
        const QByteArray settings = readAll(m_data + "Backup.xml");
        m_context.scripted.clear();
        m_operations.fault = fault;
        m_operations.at = at;
        m_operations.changedSource = m_data + "User.xml";
        // The first backup already ran through the same operations object. Without this reset, at
        // would count its calls too.
        m_operations.writes = m_operations.syncs = m_operations.renames = 0;

        TBackupWork work = backupWork();
        QCOMPARE(work.run(), TWorkEnd::AfterResult);

        QVERIFY(!work.succeeded());
        QCOMPARE(errors(), QStringList{message.replace("%B", m_backup)});
        QCOMPARE(DatabaseFixture::checksums(m_backup), goodBackup);
        QVERIFY(stagesIn(m_backup).isEmpty());
        QCOMPARE(readAll(m_data + "Backup.xml"), settings);
        QVERIFY(m_progress.position < m_progress.maximum);
    }

    // Answers are a comma-separated list for TScriptedTalk::parseAnswers, given in the order the
    // questions come. Every spelling of the data folder, whether through a link, with ./ or with a
    // doubled slash, must lead to the question about the default folder. The data folder is
    // therefore recognised after the path is resolved, not by comparing text.
    void backupFolderCheck_data()
    {
        QTest::addColumn<QString>("path");        // %D data folder, %T temporary folder
        QTest::addColumn<QString>("answers");     // to the questions, in order
        QTest::addColumn<QStringList>("questions");  // the beginnings of the questions asked
        QTest::addColumn<QString>("backupIn");    // where the backup went; "" none
        QTest::addColumn<QString>("information");

        const QString toDefault = "Do you want to change the Backup Path setting to the Default";
        const QString create = "Backup Path %T/missing/ not found!";
        QTest::newRow("the data folder") << "%D" << "yes" << QStringList{toDefault} << "%DBackup/" << "";
        QTest::newRow("the data folder through a link") << "%T/link-to-data" << "yes" << QStringList{toDefault}
                                                        << "%DBackup/" << "";
        QTest::newRow("the data folder with ./") << "%T/data/./" << "yes" << QStringList{toDefault} << "%DBackup/"
                                                  << "";
        QTest::newRow("the data folder with a doubled slash") << "%T//data" << "yes" << QStringList{toDefault}
                                                               << "%DBackup/" << "";
        QTest::newRow("the data folder, default declined") << "%D" << "no" << QStringList{toDefault} << ""
                                                            << "Backup aborted by user!";
        QTest::newRow("placeholder written on Windows") << "#File not found\\" << "yes" << QStringList{toDefault}
                                                         << "%DBackup/" << "";
        QTest::newRow("bare Backup folder") << "Backup\\" << "yes" << QStringList{toDefault} << "%DBackup/" << "";
        QTest::newRow("missing folder, created") << "%T/missing" << "yes" << QStringList{create} << "%T/missing/"
                                                  << "";
        QTest::newRow("missing folder, default instead") << "%T/missing" << "no,yes"
                                                          << QStringList{create, toDefault} << "%DBackup/" << "";
        QTest::newRow("missing folder, nothing") << "%T/missing" << "no,no" << QStringList{create, toDefault} << ""
                                                  << "Backup aborted by user!";
        QTest::newRow("an existing folder elsewhere") << "%T/backup" << "" << QStringList{} << "%T/backup/" << "";
    }
    // The link is created anew each time because cleanup removed the last one.
    void backupFolderCheck()
    {
        QFETCH(QString, path);
        QFETCH(QString, answers);
        QFETCH(QStringList, questions);
        QFETCH(QString, backupIn);
        QFETCH(QString, information);
        auto expand = [&](QString text) {
            return text.replace("%D", m_data).replace("%T", m_dir.path());
        };
        QVERIFY(QFile::link(m_dir.path() + "/data", m_dir.path() + "/link-to-data"));
        setBackupPath(m_data, expand(path));
        const QMap<QString, QString> before = DatabaseFixture::checksums(m_data);
        for (const TAnswer answer : TScriptedTalk::parseAnswers(answers))
            m_context.scripted.queueAnswer(answer);

        TBackupWork work = backupWork();
        work.run();

        QStringList asked = m_context.scripted.texts(TKind::Question);
        QCOMPARE(asked.size(), questions.size());
        for (int i = 0; i < questions.size(); ++i)
            QVERIFY2(asked[i].startsWith(expand(questions[i])), qPrintable(asked[i]));
        QCOMPARE(m_context.scripted.texts(TKind::Information).join('|'), information);
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('|')));
        // A backup folder is expected exactly when the run succeeded.
        QCOMPARE(work.succeeded(), !backupIn.isEmpty());
        QMap<QString, QString> after = DatabaseFixture::checksums(m_data);
        after.remove("Backup.xml");
        QMap<QString, QString> expected = before;
        expected.remove("Backup.xml");
        QCOMPARE(after, expected);  // no data file was ever a copy target
        if (!backupIn.isEmpty()) {
            const QString folder = expand(backupIn);
            QCOMPARE(getFileChecksum(folder + "01-01-Category.nbw"), before.value("01-01-Category.nbw"));
            QCOMPARE(getFileChecksum(folder + "User.xml"), before.value("User.xml"));
            // Accepting the default also saves it as the backup path, so the next backup does not
            // ask again.
            QCOMPARE(readBackupSettings(m_data).backupLastPath, folder);
            QCOMPARE(readBackupSettings(m_data).backupPath, folder);
        } else {
            QCOMPARE(readBackupSettings(m_data).backupLastYear, 1900);
        }
    }

    // Without Backup.xml the defaults are written and used. The single Yes answers the question
    // about creating data/Backup/, and no other box may appear: no error or notice about the
    // missing file.
    void backupWithoutSettingsFileWritesDefaultsAndGoesOn()
    {
        QVERIFY(QFile::remove(m_data + "Backup.xml"));
        m_context.scripted.queueAnswer(TAnswer::Yes);
        TBackupWork work = backupWork();
        work.run();
        QVERIFY(work.succeeded());
        // Only the question for the default folder, which does not exist yet.
        QCOMPARE(m_context.scripted.texts(TKind::Question),
                 QStringList{"Backup Path " + m_data + "Backup/ not found!\r\nDo you want to create the folder?"});
        QCOMPARE(m_context.scripted.boxes().size(), 1);
        QVERIFY(QFileInfo(m_data + "Backup/User.xml").isFile());
        QCOMPARE(readBackupSettings(m_data).backupLastPath, m_data + "Backup/");
    }

    // A truncated XML and an empty file both count as damaged. %1 is filled with the data folder
    // through arg().
    void backupWithDamagedOrLockedSettingsStopsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged") << QByteArray("<?xml version=\"1.0\"?>\r\n<FolivoBackup>\r\n")
                                 << "Error: File is damaged or end of file not found: %1Backup.xml";
        QTest::newRow("empty") << QByteArray() << "Error: File is damaged or end of file not found: %1Backup.xml";
    }
    // AtOnce means the run stopped before any question or copy. The backup folder stays empty and
    // the damaged file is left as it was.
    void backupWithDamagedOrLockedSettingsStopsAtOnce()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, message);
        QVERIFY(DatabaseFixture::writeFile(m_data + "Backup.xml", settings));
        TBackupWork work = backupWork();
        QCOMPARE(work.run(), TWorkEnd::AtOnce);
        QCOMPARE(errors(), QStringList{message.arg(m_data)});
        QVERIFY(QDir(m_backup).isEmpty());
        QCOMPARE(readAll(m_data + "Backup.xml"), settings);
    }

    void oldDatabaseInTheBackupFolder_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("backedUp");
        QTest::newRow("overwritten") << "yes" << true;
        QTest::newRow("kept") << "no" << false;
    }
    // Four files of the earlier product's database sit in the backup folder. Yes lets the backup
    // remove them and write the new database. No leaves them, writes nothing and ends with the
    // abort notice.
    void oldDatabaseInTheBackupFolder()
    {
        QFETCH(QString, answer);
        QFETCH(bool, backedUp);
        for (const char* name : {"01 Site.ZQ8", "02 Site.ZQ8", "60 Site.ZQ8", "Config.ZQ8"})
            QVERIFY(DatabaseFixture::writeFile(m_backup + name, "old"));
        m_context.scripted.queueAnswer(TScriptedTalk::parseAnswers(answer).first());
        TBackupWork work = backupWork();
        work.run();
        QCOMPARE(work.succeeded(), backedUp);
        QCOMPARE(QFileInfo::exists(m_backup + "01 Site.ZQ8"), !backedUp);
        QCOMPARE(QFileInfo::exists(m_backup + "Config.ZQ8"), !backedUp);
        QCOMPARE(QFileInfo::exists(m_backup + "User.xml"), backedUp);
        QCOMPARE(m_context.scripted.texts(TKind::Information).join('|'),
                 backedUp ? QString() : QString("Backup aborted by user!"));
    }

    // A stage folder with a half-written file, as an interrupted backup leaves it. After a
    // successful run no folder matching the stage pattern remains.
    void nextBackupRemovesTheStageOfAnInterruptedOne()
    {
        QVERIFY(QDir().mkpath(m_backup + "FolivoBackup_{0000}.tmp"));
        QVERIFY(DatabaseFixture::writeFile(m_backup + "FolivoBackup_{0000}.tmp/User.xml", "half"));
        TBackupWork work = backupWork();
        work.run();
        QVERIFY(work.succeeded());
        QVERIFY(stagesIn(m_backup).isEmpty());
    }

    // --- restore ------------------------------------------------------------

    void restoreBringsBackEveryFileOfTheBackup_data()
    {
        QTest::addColumn<int>("categories");
        QTest::addColumn<bool>("withOldDatabaseToo");
        QTest::addColumn<int>("maximum");
        QTest::newRow("sixty categories") << 60 << false << 69;
        QTest::newRow("twenty categories") << 20 << false << 29;
        QTest::newRow("old and new database side by side") << 60 << true << 69;
    }
    // The backup holds the OLD fixture, and its own Backup.xml points at itself. Every file of the
    // backup except the .ZQ8 ones must reach the data folder with the same checksum. Nothing new
    // is left in the data folder's stage pattern, and the confirming question is the only box.
    void restoreBringsBackEveryFileOfTheBackup()
    {
        QFETCH(int, categories);
        QFETCH(bool, withOldDatabaseToo);
        QFETCH(int, maximum);
        QVERIFY(DatabaseFixture::make(m_backup, "OLD", categories));
        setBackupPath(m_backup, m_backup);  // the backup's own settings come back too
        if (withOldDatabaseToo)
            QVERIFY(DatabaseFixture::writeFile(m_backup + "01 Site.ZQ8", "older product"));
        // The current database's category files are read-only after a crash of
        // nobody: a lock of this instance released by its save leaves none.
        const QMap<QString, QString> backup = DatabaseFixture::checksums(m_backup);
        m_context.scripted.queueAnswer(TAnswer::Yes);

        TRestoreWork work = restoreWork();
        QCOMPARE(work.run(), TWorkEnd::AfterResult);

        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('|')));
        QVERIFY(work.restored());
        QCOMPARE(m_progress.maximum, maximum);
        QCOMPARE(m_context.scripted.texts(TKind::Question),
                 QStringList{"Do You really want to recover your data from " + m_backup +
                             "? You will delete all newer data in your Categories!"});
        const QMap<QString, QString> data = DatabaseFixture::checksums(m_data);
        // Files of the earlier product are skipped here; the next check expects them absent from
        // the data folder.
        for (auto it = backup.cbegin(); it != backup.cend(); ++it) {
            if (it.key().endsWith(".ZQ8"))
                continue;
            QVERIFY2(data.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        QVERIFY(!data.contains("01 Site.ZQ8"));
        // Categories the backup does not have stay as they were.
        if (categories == 20)
            QVERIFY(data.value("02-01-Category.nbw") != QString());
        QVERIFY(stagesIn(m_data).isEmpty());
        QVERIFY(m_context.scripted.boxes().size() == 1);
    }

    // setup is a small command. "decline" answers No. "remove X" and "damage X" change file X in
    // the backup, and "remove settings" deletes the data folder's Backup.xml. "instance" adds
    // instance marks, "lock X" makes data file X read-only, and "backup=P" sets the backup path to
    // P. asked says whether the confirming question is expected. Rows with a bad backup path or no
    // settings file stop before asking.
    void restoreRefusesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<TFault>("fault");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("message");  // the beginning; "" no message at all
        QTest::addColumn<bool>("asked");
        QTest::newRow("question declined") << "decline" << TFault::None << 0 << "" << true;
        QTest::newRow("a category file missing in the backup")
            << "remove 01-07-Category.nbw" << TFault::None << 0 << "The backup in %B is incomplete or damaged" << true;
        QTest::newRow("a column file damaged in the backup")
            << "damage Column2.xml" << TFault::None << 0 << "The backup in %B is incomplete or damaged" << true;
        QTest::newRow("another instance works on the data folder")
            << "instance" << TFault::None << 0 << "Another Folivo window is working on the database in %D" << true;
        QTest::newRow("a category carries another instance's lock")
            << "lock 02-05-Category.nbw" << TFault::None << 0 << "The file %D02-05-Category.nbw is locked" << true;
        QTest::newRow("backup folder is the data folder") << "backup=%D" << TFault::None << 0
                                                          << "Backup Path not found or not ready:\r\n%D" << false;
        QTest::newRow("backup folder missing") << "backup=%T/nowhere" << TFault::None << 0
                                               << "Backup Path not found or not ready:\r\n%T/nowhere/" << false;
        QTest::newRow("settings file missing") << "remove settings" << TFault::None << 0
                                               << "Error: File Backup.xml not found! Please report this error to "
                                               << false;
        QTest::newRow("data medium full while staging")
            << "" << TFault::FullOnWrite << 25
            << "Folivo data files could NOT be recovered! Please check if the recover path is correct and "
               "available:\r\n%D"
            << true;
        QTest::newRow("a file changes between copy and check")
            << "" << TFault::SourceChanges << 0 << "Recovery was NOT successfully!" << true;
        QTest::newRow("a rename fails while the files go in place")
            << "" << TFault::RenameFails << 33
            << "Folivo data files could NOT be recovered! Please check if the recover path is correct and "
               "available:\r\n%D"
            << true;
    }
    // Whatever stops the restore, the data folder keeps every checksum, Backup.xml included. No
    // stage is left, and at most one error appears, beginning with the row's message.
    void restoreRefusesAndChangesNothing()
    {
        QFETCH(QString, setup);
        QFETCH(TFault, fault);
        QFETCH(int, at);
        QFETCH(QString, message);
        QFETCH(bool, asked);
        auto expand = [&](QString text) {
            return text.replace("%D", m_data).replace("%B", m_backup).replace("%T", m_dir.path());
        };
        QVERIFY(DatabaseFixture::make(m_backup, "OLD"));
        std::unique_ptr<TInstanceMark> own;
        std::unique_ptr<TInstanceMark> other;
        if (setup == "decline")
            m_context.scripted.queueAnswer(TAnswer::No);
        else
            m_context.scripted.queueAnswer(TAnswer::Yes);
        // "remove settings" is left to the later step because it removes from the data folder, not
        // from the backup. mid(7) skips the seven characters of "remove ", and likewise of "damage
        // " below.
        if (setup.startsWith("remove ") && setup != "remove settings")
            QVERIFY(QFile::remove(m_backup + setup.mid(7)));
        if (setup.startsWith("damage "))
            QVERIFY(DatabaseFixture::writeFile(m_backup + setup.mid(7), "<?xml?>\r\n<FolivoColumn>\r\n<Category"));
        // The marks are held in unique_ptr so they last until the end of the case and are dropped
        // when it returns.
        if (setup == "instance") {
            // This program's mark, and one of a program on another host with the same process id.
            own = std::make_unique<TInstanceMark>(m_data);
            other = std::make_unique<TInstanceMark>(m_data, TInstanceIdentity{"another host", ::getpid()});
            QVERIFY(own->held() && other->held());
        }
        if (setup.startsWith("lock "))
            QVERIFY(setFileReadOnly(m_data + setup.mid(5), true));
        // mid(7) skips the seven characters of "backup=". mid(5) above skips "lock ".
        if (setup.startsWith("backup="))
            setBackupPath(m_data, expand(setup.mid(7)));
        if (setup == "remove settings")
            QVERIFY(QFile::remove(m_data + "Backup.xml"));
        m_operations.fault = fault;
        m_operations.at = at;
        // During a restore the backup is the source, so the byte is appended to the backup's
        // Column1.xml after its staged copy is flushed.
        m_operations.changedSource = m_backup + "Column1.xml";
        const QMap<QString, QString> before = DatabaseFixture::checksums(m_data);

        TRestoreWork work = restoreWork();
        work.run();

        QVERIFY(!work.restored());
        QCOMPARE(DatabaseFixture::checksums(m_data), before);
        QVERIFY(stagesIn(m_data).isEmpty());
        QCOMPARE(m_context.scripted.texts(TKind::Question).size(), asked ? 1 : 0);
        // The question comes first: what stops the restore after it is checked as late as possible.
        if (asked)
            QCOMPARE(m_context.scripted.boxes().first().first, TKind::Question);
        const QStringList shown = errors();
        // Only the decline row has no message; the one box must then be the question itself.
        if (message.isEmpty()) {
            QVERIFY2(m_context.scripted.boxes().size() == 1, "only the question");
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(expand(message)), qPrintable(shown.first()));
        }
        if (setup.startsWith("remove 01-07"))
            QVERIFY(shown.first().contains("missing: 01-07-Category.nbw"));
        if (setup.startsWith("damage "))
            QVERIFY(shown.first().contains("damaged: Column2.xml"));
    }

    // --- the earlier product's database --------------------------------------

    // A backup made by the earlier product: its category files, "Config.ZQ8" as
    // it spelled it, and one settings file of this program.
    void writeOldBackup(int categories, bool damageSecond = false)
    {
        QDir(m_backup).removeRecursively();
        QVERIFY(QDir().mkpath(m_backup));
        for (int index = 1; index <= categories; ++index) {
            OldDatabaseFixture::TOldCategoryContent content = OldDatabaseFixture::labelledCategory(QString::number(index));
            content.endOfFile = !(damageSecond && index == 2);
            QVERIFY(DatabaseFixture::writeFile(m_backup + oldCategoryFileName(index),
                                               OldDatabaseFixture::writeOldCategoryFile(content)));
        }
        QVERIFY(DatabaseFixture::writeFile(m_backup + "Config.ZQ8", OldDatabaseFixture::writeOldConfigFile({})));
        TPluginList plugins;
        clearPluginList(plugins);
        plugins.slot(1).pluginName = "from the old backup";
        QVERIFY(savePluginFile(plugins, m_backup + "Plugins.xml", true));
    }

    // The first answer confirms the restore and the second answers the question about the earlier
    // product's database. "yes,no" declines at that second step.
    void restoreOfAnOldDatabase_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("categories");
        QTest::newRow("sixty categories") << "yes,yes" << 60;
        QTest::newRow("twenty categories") << "yes,yes" << 20;
        QTest::newRow("declined") << "yes,no" << 60;
    }
    // A restore of the earlier product's database replaces the new one. None of the data folder's
    // sixty new category files remain, even when only twenty old ones come back, and its User.xml
    // is gone. The old category files, Config.ZQ8 and Plugins.xml arrive instead. The migration
    // that runs on the next start then turns each old category into a new one.
    void restoreOfAnOldDatabase()
    {
        QFETCH(QString, answers);
        QFETCH(int, categories);
        writeOldBackup(categories);
        // A user of its own: answers left over by other cases must not answer here.
        TScriptedTalk talk(TScriptedTalk::parseAnswers(answers));
        const QMap<QString, QString> before = DatabaseFixture::checksums(m_data);

        TRestoreWork work(m_data, m_progress, talk, m_operations);
        QCOMPARE(work.run(), TWorkEnd::AfterResult);
        QCOMPARE(talk.texts(TKind::Question).size(), 2);
        QCOMPARE(talk.texts(TKind::Question).last(), BackupTexts::oldDatabaseRestoreQuestion());
        QVERIFY2(talk.texts(TKind::Error).isEmpty(), qPrintable(talk.texts(TKind::Error).join('|')));
        // Declining the second question shows the abort notice and leaves every data file as it
        // was.
        if (answers.endsWith("no")) {
            QVERIFY(!work.restored());
            QCOMPARE(talk.texts(TKind::Information), QStringList{BackupTexts::restoreAborted()});
            QCOMPARE(DatabaseFixture::checksums(m_data), before);
            return;
        }
        QVERIFY(work.restored());
        QCOMPARE(m_progress.maximum, categories + 9);
        const QStringList files = QDir(m_data).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.filter("-Category.nbw"), QStringList());
        QCOMPARE(files.filter(" Site.ZQ8").size(), categories);
        QVERIFY(files.contains("Config.ZQ8"));
        QVERIFY(!files.contains("User.xml"));
        QCOMPARE(readAll(m_data + "Plugins.xml"), readAll(m_backup + "Plugins.xml"));
        QVERIFY(stagesIn(m_data).isEmpty());

        // The restart converts what came back.
        QVERIFY(migrateOldConfig(m_data).done());
        const TCategoryMigration run =
            migrateOldCategories(m_data, [](const QString& text) { return CodePage1252::encode(text); });
        QVERIFY(!run.stopped());
        QCOMPARE(run.converted.size(), categories);
        QCOMPARE(QDir(m_data).entryList({"*-Category.nbw"}, QDir::Files).size(), categories);
    }

    // Both questions are answered Yes, so the refusal can only come from the check of the backup.
    // Category 2 lacks its end-of-file mark, and the error must name that file and
    // RESULT_ERRORINDEX.
    void restoreRefusesADamagedOldDatabase()
    {
        writeOldBackup(20, true);
        TScriptedTalk talk({TAnswer::Yes, TAnswer::Yes});
        const QMap<QString, QString> before = DatabaseFixture::checksums(m_data);
        TRestoreWork work(m_data, m_progress, talk, m_operations);
        work.run();
        QVERIFY(!work.restored());
        QCOMPARE(talk.texts(TKind::Error).size(), 1);
        QVERIFY2(talk.texts(TKind::Error).first().startsWith("The backup in " + m_backup + " is incomplete or damaged") &&
                     talk.texts(TKind::Error).first().contains("damaged: 02 Site.ZQ8 (RESULT_ERRORINDEX)"),
                 qPrintable(talk.texts(TKind::Error).first()));
        QCOMPARE(DatabaseFixture::checksums(m_data), before);
    }

    // --- a medium that really fills up ----------------------------------------

    void backupOntoAMediumThatHoldsOnlyOne()
    {
        const QString medium = m_dir.path() + "/medium/";
        const qint64 pages = pagesOf(m_data);
        if (!mountSmallMedium(medium, pages * 4096 * 3 / 2))
            QSKIP("mounting a small tmpfs is not allowed here (root only); the ENOSPC rows of "
                  "failedBackupKeepsTheLastGoodOne cover the same paths");
        TUnmount unmount{medium};
        setBackupPath(m_data, medium);
        {
            TBackupWork first = backupWork();
            first.run();
            QVERIFY2(first.succeeded(), qPrintable(errors().join('|')));
        }
        const QMap<QString, QString> goodBackup = DatabaseFixture::checksums(medium);
        QVERIFY(DatabaseFixture::make(m_data, "B"));
        setBackupPath(m_data, medium);
        const QByteArray settings = readAll(m_data + "Backup.xml");
        m_context.scripted.clear();

        TBackupWork second = backupWork();
        second.run();

        QVERIFY(!second.succeeded());
        QCOMPARE(errors(), QStringList{"Backup was NOT created! Perhaps the target directory is not existing or "
                                       "full!\r\n" + medium});
        QCOMPARE(DatabaseFixture::checksums(medium), goodBackup);
        // Stricter than stagesIn: no folder of any name, hidden or not, may remain on the medium.
        QVERIFY(QDir(medium).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QCOMPARE(readAll(m_data + "Backup.xml"), settings);
    }

    // The data folder itself sits on the small medium, built from the same fixture whose pages set
    // the size. A staged copy of the whole backup beside it does not fit.
    void restoreOntoADataMediumTooSmallForTheStagedCopy()
    {
        const QString medium = m_dir.path() + "/medium/";
        const qint64 pages = pagesOf(m_data);
        if (!mountSmallMedium(medium, pages * 4096 * 3 / 2))
            QSKIP("mounting a small tmpfs is not allowed here (root only); the ENOSPC row of "
                  "restoreRefusesAndChangesNothing covers the same path");
        TUnmount unmount{medium};
        const QString data = medium + "data/";
        QVERIFY(DatabaseFixture::make(data, "A"));
        QVERIFY(DatabaseFixture::make(m_backup, "OLD"));
        setBackupPath(data, m_backup);
        const QMap<QString, QString> before = DatabaseFixture::checksums(data);
        m_context.scripted.queueAnswer(TAnswer::Yes);

        // Built directly because the data folder here is not m_data.
        TRestoreWork work(data, m_progress, m_context.scripted, m_operations);
        work.run();

        QVERIFY(!work.restored());
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().startsWith("Folivo data files could NOT be recovered!"), qPrintable(errors().first()));
        QCOMPARE(DatabaseFixture::checksums(data), before);
        QVERIFY(stagesIn(data).isEmpty());
    }

    // Two programs with one process id: on two hosts of a share, or in two
    // containers, or (the same identity) where the host cannot be told apart.
    void instanceMarksOfProgramsWithTheSameProcessId_data()
    {
        QTest::addColumn<QByteArray>("otherHost");
        QTest::newRow("another host") << QByteArray("host B");
        QTest::newRow("the same host id") << QByteArray("host A");
    }
    // Neither mark may take the other's slot. While both exist each reports the other, and after
    // the inner one goes, the first reports nobody again.
    void instanceMarksOfProgramsWithTheSameProcessId()
    {
        QFETCH(QByteArray, otherHost);
        QVERIFY(!anotherInstanceWorksOn(m_data));
        TInstanceMark own(m_data, {"host A", ::getpid()});
        QVERIFY(own.held());
        QVERIFY(!own.othersWorkHere());
        QVERIFY(!anotherInstanceWorksOn(m_data));
        {
            TInstanceMark other(m_data, {otherHost, ::getpid()});
            QVERIFY(other.held());
            QVERIFY(other.slot() != own.slot());
            QVERIFY(own.othersWorkHere());
            QVERIFY(other.othersWorkHere());
            QVERIFY(anotherInstanceWorksOn(m_data));
            // A check from this process closes its own descriptor: the marks stay.
            QVERIFY(anotherInstanceWorksOn(m_data));
            QVERIFY(own.othersWorkHere() && other.othersWorkHere());
        }
        // Leaving the scope destroyed the other mark and released its slot.
        QVERIFY(!own.othersWorkHere());
        QVERIFY(!anotherInstanceWorksOn(m_data));
    }

    // Older programs lock the byte at their process id and count every other
    // lock as another program.
    void instanceMarksOfOlderProgramsAndThisOneSeeEachOther()
    {
        const QByteArray lockFile = QFile::encodeName(instanceMarkFileName(m_data));
        // Opens the lock file as an older program would, through a descriptor of its own.
        // Open-file-description locks conflict between descriptions even inside one process, so
        // this process can act as both programs.
        const int older = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(older >= 0);
        // With this process's id: a lock that carries our id is still somebody else's.
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = ::getpid();
        byte.l_len = 1;
        // One byte at the offset of the process id, set without waiting: the call fails if that
        // byte is already locked.
        QVERIFY(::fcntl(older, F_OFD_SETLK, &byte) == 0);
        {
            TInstanceMark own(m_data);
            QVERIFY(own.held());
            QVERIFY(own.othersWorkHere());
            // The older program's own look: anything but its byte, through a descriptor of its own.
            QFile pidMax("/proc/sys/kernel/pid_max");
            QVERIFY(pidMax.open(QIODevice::ReadOnly));
            // The slot lies at or above pid_max. Process ids are always below it, so no older
            // program's byte can coincide with this program's mark.
            QVERIFY(own.slot() >= pidMax.readAll().trimmed().toLongLong());
            const int look = ::open(lockFile.constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(look >= 0);
            struct flock after {};
            after.l_type = F_WRLCK;
            after.l_whence = SEEK_SET;
            after.l_start = ::getpid() + 1;
            after.l_len = 0;
            // l_len 0 reaches to the end of the file. The query asks about every byte after the
            // older program's own, and it reports the first lock found there.
            QVERIFY(::fcntl(look, F_OFD_GETLK, &after) == 0);
            ::close(look);
            QCOMPARE(after.l_type, short(F_WRLCK));
            // The lock found starts at this program's slot, so the older program counts it as
            // another program.
            QCOMPARE(qint64(after.l_start), own.slot());
        }
        ::close(older);
    }

    // --- a backup folder other users can change ----------------------------------

    void pathsOthersCanChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QString>("reason");
        QTest::newRow("only the owner writes") << 0644 << false << "";
        QTest::newRow("group writes") << 0664 << false << "writable by its group";
        QTest::newRow("everyone writes") << 0646 << false << "writable by everyone";
        QTest::newRow("everyone and group write") << 0666 << false << "writable by everyone";
        QTest::newRow("sticky folder everyone writes") << 01777 << false << "writable by everyone";
        QTest::newRow("another user owns it") << 0644 << true << "owned by the user %U";
        QTest::newRow("another user owns it, group writes") << 0664 << true << "writable by its group, owned by the user %U";
    }
    // The sticky row needs a folder; every other row uses a file. chmod sets the full mode, sticky
    // bit included, whatever the umask.
    void pathsOthersCanChange()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(QString, reason);
        const QString path = m_dir.path() + "/checked";
        if (mode & 01000)
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(DatabaseFixture::writeFile(path, "x"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        // Root gives the file away; anyone else pretends to be somebody else.
        uid_t self = ::geteuid();
        if (otherOwner) {
            if (self == 0)
                QVERIFY(::chown(QFile::encodeName(path).constData(), 4321, gid_t(-1)) == 0);
            else
                ++self;
        }
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        // QFileInfo::owner() is empty when the uid has no user name. The expected reason then
        // carries the number instead.
        const QString owner = QFileInfo(path).owner().isEmpty() ? QString::number(info.st_uid) : QFileInfo(path).owner();
        QCOMPARE(changeableByOthers(path, self), reason.replace("%U", owner));
        // Root's own files are nobody else's.
        QCOMPARE(changeableByOthers(QDir::rootPath(), 4321), QString());
    }

    // Each row runs once recovered and once declined. An empty name means the backup folder
    // itself, and mode 0 means the file is given to another user.
    void restoreAsksBeforeTakingFilesOthersCanChange_data()
    {
        QTest::addColumn<QString>("name");    // "" the backup folder itself
        QTest::addColumn<int>("mode");        // 0 given to another user
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("recover");
        for (const bool recover : {true, false}) {
            const char* answer = recover ? ", recovered" : ", declined";
            QTest::addRow("folder writable by its group%s", answer) << "" << 0775 << "writable by its group" << recover;
            QTest::addRow("sticky folder writable by everyone%s", answer)
                << "" << 01777 << "writable by everyone" << recover;
            QTest::addRow("Plugins.xml writable by everyone%s", answer)
                << "Plugins.xml" << 0666 << "writable by everyone" << recover;
            QTest::addRow("ReminderData.xml writable by its group%s", answer)
                << "ReminderData.xml" << 0664 << "writable by its group" << recover;
            QTest::addRow("Plugins.xml of another user%s", answer) << "Plugins.xml" << 0 << "owned by the user"
                                                                   << recover;
        }
    }
    // The first answer confirms the restore. The second answers the question about files others
    // can change, which must name the path and the reason. Declining ends AtOnce with the data
    // folder untouched and no stage. Recovering brings the backup's Plugins.xml and
    // ReminderData.xml into the data folder.
    void restoreAsksBeforeTakingFilesOthersCanChange()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        QFETCH(bool, recover);
        QVERIFY(DatabaseFixture::make(m_backup, "OLD"));
        TPluginList plugins;
        clearPluginList(plugins);
        // A plugin slot with a program path, so the Plugins.xml checked for others' write access
        // has an entry.
        plugins.slot(1) = {"Tool", "/usr/bin/true", ""};
        QVERIFY(savePluginFile(plugins, m_backup + "Plugins.xml", true));
        const QString changeable = name.isEmpty() ? m_backup : m_backup + name;
        const QByteArray path = QFile::encodeName(changeable);
        if (mode == 0) {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user; changeableByOthers covers the rule");
            QVERIFY(::chown(path.constData(), 4321, gid_t(-1)) == 0);
        } else {
            QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);
        }
        const QMap<QString, QString> before = DatabaseFixture::checksums(m_data);
        const QMap<QString, QString> backup = DatabaseFixture::checksums(m_backup);
        TScriptedTalk talk({TAnswer::Yes, recover ? TAnswer::Yes : TAnswer::No});

        TRestoreWork work(m_data, m_progress, talk, m_operations);
        const TWorkEnd end = work.run();

        const QStringList questions = talk.texts(TKind::Question);
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions[1].startsWith("Other users can change the files that would be recovered:\r\n" + changeable +
                                         " (" + reason),
                 qPrintable(questions[1]));
        QVERIFY(questions[1].endsWith("Do you want to recover from there anyway?"));
        QVERIFY2(talk.texts(TKind::Error).isEmpty(), qPrintable(talk.texts(TKind::Error).join('|')));
        QCOMPARE(work.restored(), recover);
        if (recover) {
            QCOMPARE(DatabaseFixture::checksums(m_data).value("Plugins.xml"), backup.value("Plugins.xml"));
            QCOMPARE(DatabaseFixture::checksums(m_data).value("ReminderData.xml"), backup.value("ReminderData.xml"));
        } else {
            QCOMPARE(end, TWorkEnd::AtOnce);
            QCOMPARE(DatabaseFixture::checksums(m_data), before);
            QVERIFY(stagesIn(m_data).isEmpty());
        }
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include after it is needed
// because this file declares a Q_OBJECT class.
QTEST_GUILESS_MAIN(BackupRestoreTest)
#include "BackupRestoreTest.moc"
