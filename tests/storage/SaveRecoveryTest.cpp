/*
 * Checks recoverInterruptedSaves, which scans a folder for the leftovers of cut-off saves and of
 * cut-off exchanges of two files by three renames. It restores or undoes what it can and renames
 * each leftover it cannot place to a name containing _kept_. Every test builds the leftovers by
 * hand in a temporary folder, runs the recovery, and checks the file contents, the report's
 * restored, kept and exchangesUndone lists, and what else remains in the folder. A second run must
 * report nothing, and a leftover locked with flock is skipped until its lock is released.
 * holdsCompleteContent, which decides whether bytes form a whole file closed by their own root's
 * end tag, is checked on its own.
 */
#include "FileOperations.h"
#include "SafeSave.h"
#include "SaveRecovery.h"
#include "TestContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Complete: the end tag closes the root it opened.
const QByteArray kOld = "<?xml?>\r\n<FolivoCategory>\r\nold notes\r\n</FolivoCategory>\r\n";
// Also complete; the blank line after the end tag still counts as whole, as the completeContent
// rows require.
const QByteArray kNew = "<?xml?>\r\n<FolivoCategory>\r\nnew notes\r\n</FolivoCategory>\r\n \r\n";
// Stops inside the body, so holdsCompleteContent rejects it and recovery never uses it as the data
// file.
const QByteArray kCut = "<?xml?>\r\n<FolivoCategory>\r\nnew no";
const char* const kGuid1 = "{11111111-1111-1111-1111-111111111111}";
const char* const kGuid2 = "{22222222-2222-2222-2222-222222222222}";

// Writes the bytes and moves the modification time ageSeconds into the past. A failed open or time
// change is recorded as a failure of the running test.
void writeFile(const QString& name, const QByteArray& bytes, int ageSeconds = 0)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// Gives the marker <missing> for a file that cannot be opened. An absent file then compares
// unequal to any content, and a row can expect absence explicitly, as the old-style exchange row
// does.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class SaveRecoveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every state an interrupted save can leave: the program must come up
    // with the old or the new notes, and nothing it cannot place may vanish.
    void interruptedSaveStates_data()
    {
        QTest::addColumn<QByteArray>("data");    // "" = missing
        QTest::addColumn<QByteArray>("backup");  // "_ds_" leftover, "" = none
        QTest::addColumn<QByteArray>("temp");    // "_nw_" leftover, "" = none
        QTest::addColumn<QByteArray>("expectedData");
        QTest::addColumn<int>("expectedKept");
        QTest::addColumn<QByteArray>("keptContent");

        // When the data file is missing it is restored, and report.restored gets one entry. A
        // complete _nw_ file wins over the _ds_ backup, and the backup is then kept. A cut _nw_
        // file is kept and the backup is restored.
        QTest::newRow("killed between the two renames") << QByteArray() << kOld << QByteArray() << kOld << 0
                                                        << QByteArray();
        QTest::newRow("killed between the renames, new file complete")
            << QByteArray() << kOld << kNew << kNew << 1 << kOld;
        QTest::newRow("killed between the renames, new file cut off")
            << QByteArray() << kOld << kCut << kOld << 1 << kCut;
        QTest::newRow("only a complete new file left") << QByteArray() << QByteArray() << kNew << kNew << 0
                                                       << QByteArray();
        // When the data file is present it stays as it is. A backup or new file with other bytes
        // is kept under a _kept_ name, and one holding the data file's bytes is deleted without a
        // report entry.
        QTest::newRow("killed before the backup was deleted") << kNew << kOld << QByteArray() << kNew << 1 << kOld;
        QTest::newRow("hard link never deleted") << kOld << kOld << QByteArray() << kOld << 0 << QByteArray();
        QTest::newRow("killed before the new file was moved in")
            << kOld << QByteArray() << kNew << kOld << 1 << kNew;
        QTest::newRow("new file equal to the data file") << kNew << QByteArray() << kNew << kNew << 0
                                                         << QByteArray();
    }
    void interruptedSaveStates()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, backup);
        QFETCH(QByteArray, temp);
        QFETCH(QByteArray, expectedData);
        QFETCH(int, expectedKept);
        QFETCH(QByteArray, keptContent);
        TTestContext context;
        QTemporaryDir dir;
        const QString dataFile = dir.filePath("01-01-Category.nbw");
        // The leftovers get distinct ages: backup 60 s, data 30 s and new file 10 s. A second data
        // file without leftovers sits beside them and must add nothing to the report.
        if (!data.isEmpty())
            writeFile(dataFile, data, 30);
        if (!backup.isEmpty())
            writeFile(dataFile + "_ds_" + kGuid1 + ".tmp", backup, 60);
        if (!temp.isEmpty())
            writeFile(dataFile + "_nw_" + kGuid2 + ".tmp", temp, 10);
        writeFile(dir.filePath("01-02-Category.nbw"), kOld);

        const TRecoveryReport report = recoverInterruptedSaves(dir.path());
        QCOMPARE(readFile(dataFile), expectedData);
        // restored holds one entry exactly when the row left no data file.
        QCOMPARE(int(report.restored.size()), data.isEmpty() ? 1 : 0);
        QCOMPARE(report.kept.size(), expectedKept);
        if (expectedKept) {
            // A kept name is the data file's name followed by _kept_ and a suffix opened by a
            // brace. The kept file holds the leftover's bytes unchanged.
            QVERIFY(QFileInfo(report.kept[0]).fileName().startsWith("01-01-Category.nbw_kept_{"));
            QCOMPARE(readFile(report.kept[0]), keptContent);
        }
        // With the two data files removed from the listing, only kept files may remain, so every
        // other leftover must have been deleted or renamed.
        QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        left.removeAll("01-01-Category.nbw");
        left.removeAll("01-02-Category.nbw");
        QCOMPARE(left.size(), expectedKept);

        // Told once: a second start finds nothing more to do.
        QVERIFY(recoverInterruptedSaves(dir.path()).isEmpty());
    }

    // Holds an exclusive flock on a cut _nw_ file through a raw descriptor. isHeldBySave must see
    // the lock, and recovery must report nothing and leave the file's bytes alone. Once the
    // descriptor is closed the lock is gone, and the same file is kept.
    void aSaveInProgressIsLeftAlone()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString dataFile = dir.filePath("Column1.xml");
        const QString temp = dataFile + "_nw_" + kGuid1 + ".tmp";
        writeFile(dataFile, kOld);
        writeFile(temp, kCut);
        // QFile::encodeName gives the local 8-bit path that the POSIX open expects.
        const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        QVERIFY(isHeldBySave(temp));
        QVERIFY(recoverInterruptedSaves(dir.path()).isEmpty());
        QCOMPARE(readFile(temp), kCut);
        ::close(fd);
        QVERIFY(!isHeldBySave(temp));
        QCOMPARE(recoverInterruptedSaves(dir.path()).kept.size(), 1);
    }

    // What an exchange of 01-20 (lower) and 02-01 (upper) by three renames
    // leaves when it is cut off: upper -> scratch, lower -> upper, scratch -> lower.
    void interruptedExchangeStates_data()
    {
        QTest::addColumn<QByteArray>("lower");  // "" = missing
        QTest::addColumn<QByteArray>("upper");
        QTest::addColumn<QString>("leftoverName");
        QTest::addColumn<QByteArray>("leftover");
        QTest::addColumn<QByteArray>("upperSaveLeftover");  // an older save's "_ds_" of the upper file
        QTest::addColumn<QByteArray>("expectedLower");
        QTest::addColumn<QByteArray>("expectedUpper");
        QTest::addColumn<bool>("undone");
        QTest::addColumn<QString>("kept");  // the beginning of the kept file's name; "" none

        const QByteArray l = "<?xml?>\r\n<FolivoCategory>\r\nlower notes\r\n</FolivoCategory>\r\n";
        const QByteArray h = "<?xml?>\r\n<FolivoCategory>\r\nupper notes\r\n</FolivoCategory>\r\n";
        const QByteArray none;
        // The scratch file carries the upper file's name, _Rename_ and a GUID.
        const QString scratch = QStringLiteral("02-01-Category.nbw_Rename_") + kGuid1 + ".tmp";
        // Cut after the first rename, the upper name is free and the scratch holds its bytes. Cut
        // after the second, the lower name is free and the upper name holds the lower bytes.
        // Either way the undo moves every file back to its first place.
        QTest::newRow("cut after the first rename") << l << none << scratch << h << none << l << h << true << "";
        QTest::newRow("cut after the second rename") << none << l << scratch << h << none << l << h << true << "";
        QTest::newRow("scratch name formed without a GUID")
            << l << none << "02-01-Category.nbw_Rename.tmp" << h << none << l << h << true << "";
        // A _ds_ leftover from an earlier save of the upper file could also fill the free upper
        // name. The exchange's scratch takes the name instead, and the older leftover is kept.
        QTest::newRow("an older save's leftover does not take the free name")
            << l << none << scratch << h << kOld << l << h << true << "02-01-Category.nbw_kept_";
        // With both files in place nothing is undone. A scratch equal to one of them is deleted,
        // and any other scratch is kept.
        QTest::newRow("both in place, leftover equal to one") << l << h << scratch << h << none << l << h << false
                                                              << "";
        QTest::newRow("both in place, leftover nobody else has")
            << l << h << scratch << kNew << none << l << h << false << "02-01-Category.nbw_kept_";
        // Nothing tells which file it belongs to: it stays, named to the user.
        QTest::newRow("old-style name") << l << none << QStringLiteral("Rename_") + kGuid1 + ".tmp" << h << none
                                        << l << QByteArray("<missing>") << false << "Rename_kept_";
        QTest::newRow("old-style name without a GUID")
            << l << h << "Rename.tmp" << kNew << none << l << h << false << "Rename_kept_";
    }
    void interruptedExchangeStates()
    {
        QFETCH(QByteArray, lower);
        QFETCH(QByteArray, upper);
        QFETCH(QString, leftoverName);
        QFETCH(QByteArray, leftover);
        QFETCH(QByteArray, upperSaveLeftover);
        QFETCH(QByteArray, expectedLower);
        QFETCH(QByteArray, expectedUpper);
        QFETCH(bool, undone);
        QFETCH(QString, kept);
        TTestContext context;
        QTemporaryDir dir;
        const QString lowerFile = dir.filePath("01-20-Category.nbw");
        const QString upperFile = dir.filePath("02-01-Category.nbw");
        if (!lower.isEmpty())
            writeFile(lowerFile, lower);
        if (!upper.isEmpty())
            writeFile(upperFile, upper);
        writeFile(dir.filePath(leftoverName), leftover);
        if (!upperSaveLeftover.isEmpty())
            writeFile(upperFile + "_ds_" + kGuid2 + ".tmp", upperSaveLeftover, 60);
        // The exchange's own marks, on both files whatever their names now.
        for (const QString& name : {lowerFile, upperFile, dir.filePath(leftoverName)})
            setFileReadOnly(name, true);

        // The scratch is written in every row, so recovery always has a leftover to judge.
        const TRecoveryReport report = recoverInterruptedSaves(dir.path());

        QCOMPARE(readFile(lowerFile), expectedLower);
        QCOMPARE(readFile(upperFile), expectedUpper);
        QCOMPARE(int(report.exchangesUndone.size()), undone ? 1 : 0);
        if (undone) {
            // The report gives the scratch, upper and lower paths of each undone exchange.
            QCOMPARE(report.exchangesUndone.front().leftover, dir.filePath(leftoverName));
            QCOMPARE(report.exchangesUndone.front().upper, upperFile);
            QCOMPARE(report.exchangesUndone.front().lower, lowerFile);
            // After an undo both files must be writable again, so the undo clears the read-only
            // marks it finds.
            QVERIFY(!isFileReadOnly(lowerFile) && !isFileReadOnly(upperFile));
        }
        QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        left.removeAll("01-20-Category.nbw");
        left.removeAll("02-01-Category.nbw");
        // Without a kept prefix, only the two data files may remain and report.kept must be empty.
        // Otherwise exactly one more file must exist, starting with the row's prefix, and its path
        // must be the only entry in report.kept.
        if (kept.isEmpty()) {
            QCOMPARE(left, QStringList());
            QCOMPARE(report.kept, QStringList());
        } else {
            QCOMPARE(left.size(), 1);
            QVERIFY2(left.first().startsWith(kept), qPrintable(left.first()));
            QCOMPARE(report.kept, QStringList{dir.filePath(left.first())});
        }
        QVERIFY(recoverInterruptedSaves(dir.path()).isEmpty());
    }

    // A flock on the scratch marks the exchange as running. Recovery then neither reports nor
    // moves it, and the upper name stays free. After unlocking, the exchange is undone and the
    // upper file gets the scratch's bytes.
    void aRunningExchangeIsLeftAlone()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString leftover = dir.filePath(QStringLiteral("02-01-Category.nbw_Rename_") + kGuid1 + ".tmp");
        writeFile(dir.filePath("01-20-Category.nbw"), kOld);
        writeFile(leftover, kNew);
        const int fd = ::open(QFile::encodeName(leftover).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        QVERIFY(recoverInterruptedSaves(dir.path()).isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("02-01-Category.nbw")));
        ::close(fd);
        QCOMPARE(recoverInterruptedSaves(dir.path()).exchangesUndone.size(), size_t(1));
        QCOMPARE(readFile(dir.filePath("02-01-Category.nbw")), kNew);
    }

    // Any root is accepted as long as the end tag closes that same root, with whitespace allowed
    // after it. A mismatched end tag, a cut body or empty input is never complete.
    void completeContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        QTest::newRow("category") << kOld << true;
        QTest::newRow("trailing blank lines") << kNew << true;
        QTest::newRow("cut off") << kCut << false;
        QTest::newRow("other root") << QByteArray("<?xml?>\r\n<FolivoColumn>\r\nx\r\n</FolivoColumn>") << true;
        QTest::newRow("wrong end tag") << QByteArray("<?xml?>\r\n<FolivoColumn>\r\nx\r\n</FolivoUser>") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void completeContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QCOMPARE(holdsCompleteContent(bytes), complete);
    }
};

QTEST_GUILESS_MAIN(SaveRecoveryTest)
#include "SaveRecoveryTest.moc"
