/*
 * Exercises the file helpers that storage code builds on: GUID and temporary names, text
 * formatting, the read-only mark, timestamps, checksums, write-access probing, exclusive creation,
 * atomic replacement, and the safe-save sequence with its kept-change fallback. Tests that touch
 * the disk each work in their own QTemporaryDir, so anything they leave vanishes with it. The
 * safe-save tests create a TTestContext first. Through it they count link and rename calls and
 * make chosen renames fail by call number. They then check that the names the result reports hold
 * the old and new content and that no other file remains.
 */
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "SafeSave.h"
#include "TestContext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <utility>

class FileOperationsTest : public QObject
{
    Q_OBJECT

private:
    // Truncates so that rewriting a file, as the checksum test does, replaces its content instead
    // of appending. A failed QVERIFY returns from this helper only, recording the failure while
    // the calling test goes on.
    static void writeText(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Gives the marker "<missing>" for a file that cannot be opened, so tests can expect an absent
    // data file as an ordinary value.
    static QByteArray readText(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void guidAndTemporaryNames()
    {
        // Braced, uppercase hex, in groups of 8, 4, 4, 4 and 12 digits.
        const QRegularExpression guid("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
        const QString a = createGuidString();
        QVERIFY(guid.match(a).hasMatch());
        QVERIFY(a != createGuidString());

        QTemporaryDir dir;
        // The name is built from the folder, the prefix, an underscore, a braced GUID and .tmp,
        // but getTempFileName does not create the file, as the next checks show.
        const QString name = getTempFileName(dir.path(), "Column");
        QVERIFY(name.startsWith(dir.path() + "/Column_{"));
        QVERIFY(name.endsWith("}.tmp"));
        QVERIFY(!QFile::exists(name));
        // A folder given with a trailing slash must not produce a double slash.
        QVERIFY(getTempFileName(dir.path() + '/', "x").startsWith(dir.path() + "/x_{"));

        // Unlike getTempFileName, createFolivoTempFile does create the file, and leaves it empty.
        const QString created = createFolivoTempFile(dir.path());
        QVERIFY(created.startsWith(dir.path() + "/FolivoTempFile_{"));
        QCOMPARE(QFileInfo(created).size(), 0);
        // createTempFile reports a folder that does not exist with the string ERROR rather than an
        // empty name.
        QCOMPARE(createTempFile(dir.filePath("missing/folder"), "x"), QStringLiteral("ERROR"));
    }

    void formatTextFillsInOrder()
    {
        // Placeholders are filled left to right.
        QCOMPARE(formatText("a %s b %s", {"1", "2"}), QStringLiteral("a 1 b 2"));
        // When arguments run out, the surplus %s stays in the text as it is.
        QCOMPARE(formatText("%s and %s", {"only"}), QStringLiteral("only and %s"));
        // A % not followed by s is not a placeholder, so the argument goes unused.
        QCOMPARE(formatText("100%", {"x"}), QStringLiteral("100%"));
    }

    void readOnlyMark()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("01-01-Category.nbw");
        // Marking a file that does not exist fails rather than creating it.
        QVERIFY(!setFileReadOnly(file, true));
        writeText(file, "x");
        QVERIFY(!isFileReadOnly(file));
        QVERIFY(setFileReadOnly(file, true));
        QVERIFY(isFileReadOnly(file));
        // Read-only means no write bit for owner, group or others, while the owner keeps read.
        QCOMPARE(QFileInfo(file).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(QFileInfo(file).permissions() & QFile::ReadOwner);
        QVERIFY(setFileReadOnly(file, false));
        QVERIFY(!isFileReadOnly(file));

        // A link carries the mark of its target.
        const QString link = dir.filePath("link.nbw");
        QVERIFY(QFile::link(file, link));
        QVERIFY(setFileReadOnly(link, true));
        QVERIFY(isFileReadOnly(file));
    }

    void timestamps()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("f");
        // A missing file gives -1.
        QCOMPARE(getFileTimestamp(file), -1.0);
        writeText(file, "x");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2024, 1, 2), QTime(12, 0)), QFileDevice::FileModificationTime));
        f.close();
        // The timestamp counts days with the time of day as a fraction, so a modification time of
        // noon ends in .5.
        QCOMPARE(getFileTimestamp(file), 45293.5);
    }

    void checksums()
    {
        QTemporaryDir dir;
        writeText(dir.filePath("a"), "abc");
        writeText(dir.filePath("b"), "abc");
        // The checksum is uppercase hex of the content, fixed for fixed content and equal for
        // equal files.
        QCOMPARE(getFileChecksum(dir.filePath("a")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        QCOMPARE(getFileChecksum(dir.filePath("a")), getFileChecksum(dir.filePath("b")));
        writeText(dir.filePath("b"), "abd");
        QVERIFY(getFileChecksum(dir.filePath("a")) != getFileChecksum(dir.filePath("b")));
        // A file that cannot be read gives an empty string, not the checksum of no bytes.
        QCOMPARE(getFileChecksum(dir.filePath("missing")), QString());
    }

    void writeAccess()
    {
        QTemporaryDir dir;
        QCOMPARE(testWriteAccess(dir.path()), TWriteAccess::Usable);
        // Probing leaves no file behind, hidden ones included.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // A folder that does not exist reports CannotCreate.
        QCOMPARE(testWriteAccess(dir.filePath("no/such/folder")), TWriteAccess::CannotCreate);
    }

    void safeSaveReplacesAndCleansUp()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString data = dir.filePath("Column1.xml");
        writeText(data, "old");
        setFileReadOnly(data, true);  // this instance's own lock
        // At the moment the new file is moved in, the old one must still be
        // under the data file's name: a crash then leaves nothing missing.
        bool dataPresentWhileReplacing = false;
        // The hook gets each rename's call number and both names. Returning false lets the rename
        // go ahead, so this one only looks at the rename onto the data name.
        context.failRename = [&](int, const QString&, const QString& to) {
            if (to == data)
                dataPresentWhileReplacing = QFile::exists(data) && readText(data) == "old";
            return false;
        };

        const TSafeSaveResult result = safeSaveBytes(data, "new");
        QVERIFY(result.ok());
        QVERIFY(dataPresentWhileReplacing);
        // One link call is made when an old file exists; the test without an old file expects
        // none.
        QCOMPARE(context.linkCalls, 1);
        QCOMPARE(readText(data), QByteArray("new"));
        // The temporary file and any backup are gone after success, leaving only the data file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Column1.xml"}));
        // The result's timestamp equals what getFileTimestamp reads from the saved file.
        QCOMPARE(result.timestamp, getFileTimestamp(data));
        // The new file no longer carries the read-only mark set above.
        QVERIFY(!isFileReadOnly(data));
    }

    // Two saves that started from the same file: the second finds another file
    // under the name and changes nothing, not even the first one's read-only mark.
    void saveOfAnOutdatedVersionIsRefused()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString data = dir.filePath("01-01-Category.nbw");
        writeText(data, "read by both");
        // The version both saves start from; known() holds for an existing file.
        const TFileVersion read = getFileVersion(data);
        QVERIFY(read.known());
        const TSafeSaveResult first = safeSaveBytes(data, "first", &read);
        QVERIFY(first.ok());
        // The first save reports the version now on disk, which differs from the one it started
        // from.
        QCOMPARE(first.version, getFileVersion(data));
        QVERIFY(!(first.version == read));
        // Set here so that the check after the refused save can show the mark survived.
        setFileReadOnly(data, true);

        const TSafeSaveResult second = safeSaveBytes(data, "second", &read);
        // The refusal is reported at the Replaced step.
        QCOMPARE(int(second.failedStep), int(TSafeSaveResult::TStep::Replaced));
        QCOMPARE(readText(data), QByteArray("first"));
        QVERIFY(isFileReadOnly(data));
        // The refused save leaves no temporary or backup file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"01-01-Category.nbw"}));

        // From the version on disk a save goes through.
        QVERIFY(safeSaveBytes(data, "third", &first.version).ok());
        QCOMPARE(readText(data), QByteArray("third"));
    }

    // A change kept beside the data file after another instance's save: only
    // the file name's ".nbw" makes room for "-kept-", never one in a folder name.
    void keptChangeGoesBesideTheDataFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("kept");
        QTest::newRow("data folder") << "" << "{G}" << "01-01-Category-kept-{G}.nbw";
        QTest::newRow("folder with .nbw inside its name") << "x.nbw.d/" << "{G}"
                                                          << "x.nbw.d/01-01-Category-kept-{G}.nbw";
        QTest::newRow("folder ending in .nbw") << "y.nbw/" << "{G}" << "y.nbw/01-01-Category-kept-{G}.nbw";
        // With an empty GUID the name ends in -kept-copy instead.
        QTest::newRow("no GUID to be had") << "x.nbw.d/" << "" << "x.nbw.d/01-01-Category-kept-copy.nbw";
    }
    void keptChangeGoesBesideTheDataFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, guid);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        const QString base = dir.path() + "/" + folder;
        QVERIFY(QDir().mkpath(base));
        const QString data = base + "01-01-Category.nbw";
        // Given the GUID, the expected name is fixed, and the folder part must come through
        // unchanged.
        QCOMPARE(keptFileName(data, guid), dir.path() + "/" + kept);

        writeText(data, "the other instance's save");
        // keepBesideDataFile picks its own GUID, so only the folder and the name's prefix are
        // checked. The data file must keep the other instance's content.
        const QString written = keepBesideDataFile(data, "this instance's change");
        QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(data).absolutePath());
        QVERIFY2(QFileInfo(written).fileName().startsWith("01-01-Category-kept-{"), qPrintable(written));
        QCOMPARE(readText(written), QByteArray("this instance's change"));
        QCOMPARE(readText(data), QByteArray("the other instance's save"));
    }

    void safeSaveWithoutOldFileLeavesNoBackup()
    {
        TTestContext context;
        QTemporaryDir dir;
        const TSafeSaveResult result = safeSaveBytes(dir.filePath("Column2.xml"), "new");
        QVERIFY(result.ok());
        // With no old file, the new one goes in by one rename and no link is made.
        QCOMPARE(context.renameCalls, 1);
        QCOMPARE(context.linkCalls, 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Column2.xml"}));
    }

    // Each rename of the sequence fails in turn, with and without hard links;
    // the old and the new content must both survive under the names the result gives.
    void safeSaveRenameFailures_data()
    {
        QTest::addColumn<bool>("withLinks");
        QTest::addColumn<QList<int>>("failingCalls");
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("underDataName");
        using TStep = TSafeSaveResult::TStep;
        // With links, the first rename moves the new file in. When it fails, the old data stays
        // under its name and no backup is reported.
        QTest::newRow("link: moving the new file in") << true << QList<int>{1} << int(TStep::RenameTemp)
                                                      << QByteArray("old");
        // Without links, the first rename sets the old file aside.
        QTest::newRow("renames: setting the old file aside")
            << false << QList<int>{1} << int(TStep::RenameOriginal) << QByteArray("old");
        // The second rename moves the new file in. When it fails, the old file is renamed back
        // under the data name.
        QTest::newRow("renames: moving the new file in") << false << QList<int>{2} << int(TStep::RenameTemp)
                                                         << QByteArray("old");
        // When the restoring third rename fails too, the data name is empty and the old content is
        // only under the backup name.
        QTest::newRow("renames: moving in and restoring") << false << QList<int>{2, 3}
                                                          << int(TStep::RestoreOriginal) << QByteArray("<missing>");
    }
    void safeSaveRenameFailures()
    {
        QFETCH(bool, withLinks);
        QFETCH(QList<int>, failingCalls);
        QFETCH(int, step);
        QFETCH(QByteArray, underDataName);
        TTestContext context;
        // A failing link forces the sequence made of renames only.
        context.failLink = !withLinks;
        context.failRename = [failingCalls](int call, const QString&, const QString&) {
            return failingCalls.contains(call);
        };
        QTemporaryDir dir;
        const QString data = dir.filePath("01-01-Category.nbw");
        writeText(data, "old");

        const TSafeSaveResult result = safeSaveBytes(data, "new");
        QCOMPARE(int(result.failedStep), step);
        QCOMPARE(readText(data), underDataName);
        // The temporary name is the data name followed by _nw_ and a braced GUID, and it must
        // still hold the new content.
        QVERIFY(result.tempFile.startsWith(data + "_nw_{"));
        QCOMPARE(readText(result.tempFile), QByteArray("new"));
        // A backup name is reported only when the old content is no longer under the data name.
        if (underDataName != "old")
            QCOMPARE(readText(result.backupFile), QByteArray("old"));
        else
            QVERIFY(result.backupFile.isEmpty());
        // Nothing but the data file and the files the result names.
        QStringList expected{QFileInfo(result.tempFile).fileName()};
        if (!result.backupFile.isEmpty())
            expected << QFileInfo(result.backupFile).fileName();
        if (underDataName == "old")
            expected << "01-01-Category.nbw";
        expected.sort();
        // The sorted listing must equal the expected set exactly, so any stray file fails the
        // test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    }

    void renamesNeverCopyOrOverwrite()
    {
        QTemporaryDir dir;
        writeText(dir.filePath("a"), "a");
        writeText(dir.filePath("b"), "b");
        TStorageContext& context = storageContext();
        // renameFile refuses an existing target rather than overwriting it.
        QVERIFY(!context.renameFile(dir.filePath("a"), dir.filePath("b")));
        QCOMPARE(readText(dir.filePath("b")), QByteArray("b"));
        // replaceFile overwrites the target and removes the source.
        QVERIFY(context.replaceFile(dir.filePath("a"), dir.filePath("b")));
        QCOMPARE(readText(dir.filePath("b")), QByteArray("a"));
        QVERIFY(!QFile::exists(dir.filePath("a")));

        // Across file systems the system refuses; a copy under the target's name must not appear.
        QTemporaryDir other(QStringLiteral("/dev/shm/fv-rename-XXXXXX"));
        struct stat here {}, there {};
        // Device ids differ only when the two folders are on separate file systems; otherwise the
        // rest is skipped.
        if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 ||
            ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
            QSKIP("no second file system to rename across");
        writeText(other.filePath("c"), "c");
        // Both calls fail without copying: c does not appear, b keeps its content, and the source
        // stays in place.
        QVERIFY(!context.renameFile(other.filePath("c"), dir.filePath("c")));
        QVERIFY(!context.replaceFile(other.filePath("c"), dir.filePath("b")));
        QVERIFY(!QFile::exists(dir.filePath("c")));
        QCOMPARE(readText(dir.filePath("b")), QByteArray("a"));
        QCOMPARE(readText(other.filePath("c")), QByteArray("c"));
    }

    void exclusiveCreationLeavesExistingFilesAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("01-02-Category.nbw");
        writeText(file, "notes of another instance");
        // An existing file reports Exists, and its content is left untouched.
        QCOMPARE(createFileExclusively(file, "empty"), TCreateResult::Exists);
        QCOMPARE(readText(file), QByteArray("notes of another instance"));
        // Starts at -1 so the check below shows that createFileExclusively filled it.
        double stamp = -1;
        QCOMPARE(createFileExclusively(dir.filePath("new.nbw"), "empty", &stamp), TCreateResult::Created);
        QCOMPARE(readText(dir.filePath("new.nbw")), QByteArray("empty"));
        QCOMPARE(stamp, getFileTimestamp(dir.filePath("new.nbw")));
        // A missing folder gives Failed, kept apart from Exists.
        QCOMPARE(createFileExclusively(dir.filePath("no/folder/x"), "x"), TCreateResult::Failed);
    }

    // The time of the file that was read, even when another file has been
    // renamed onto its name since.
    void descriptorTimeIsTheReadFilesTime()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("ReminderData.xml");
        writeText(file, "mine");
        writeText(dir.filePath("other"), "theirs");
        const QDateTime mine(QDate(2024, 1, 2), QTime(3, 4, 5));
        const QDateTime theirs(QDate(2024, 1, 2), QTime(3, 4, 9));
        // Gives the two files modification times four seconds apart, the other file's being the
        // later one.
        for (const auto& [name, time] : {std::pair{file, mine}, std::pair{dir.filePath("other"), theirs}}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        QFile reading(file);
        QVERIFY(reading.open(QIODevice::ReadOnly));
        // The other file is renamed over the one still open, so the name now refers to the newer
        // file.
        QVERIFY(storageContext().replaceFile(dir.filePath("other"), file));
        QVERIFY(getDescriptorTimestamp(reading.handle()) < getFileTimestamp(file));
        // Timestamps count days, so multiplying by 86400 gives seconds. The open handle still
        // reports its own file, four seconds older than the one now under the name.
        QCOMPARE(qRound64(getDescriptorTimestamp(reading.handle()) * 86400.0),
                 qRound64(getFileTimestamp(file) * 86400.0) - 4);
    }

    void atomicReplaceNeverLeavesTemporaryFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("User.xml");
        writeText(file, "old");
        setFileReadOnly(file, true);
        // replaceFileAtomically overwrites a file marked read-only, and the result is no longer
        // read-only.
        QVERIFY(replaceFileAtomically(file, "new"));
        QCOMPARE(readText(file), QByteArray("new"));
        QVERIFY(!isFileReadOnly(file));
        // No temporary file is left beside the result.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"User.xml"}));
        // A missing folder makes the replacement fail.
        QVERIFY(!replaceFileAtomically(dir.filePath("no/folder/User.xml"), "x"));
    }
};

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(FileOperationsTest)
#include "FileOperationsTest.moc"
