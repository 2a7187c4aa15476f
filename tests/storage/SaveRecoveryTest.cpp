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

const QByteArray kOld = "<?xml?>\r\n<FolivoCategory>\r\nold notes\r\n</FolivoCategory>\r\n";
const QByteArray kNew = "<?xml?>\r\n<FolivoCategory>\r\nnew notes\r\n</FolivoCategory>\r\n \r\n";
const QByteArray kCut = "<?xml?>\r\n<FolivoCategory>\r\nnew no";
const char* const kGuid1 = "{11111111-1111-1111-1111-111111111111}";
const char* const kGuid2 = "{22222222-2222-2222-2222-222222222222}";

void writeFile(const QString& name, const QByteArray& bytes, int ageSeconds = 0)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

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

        QTest::newRow("killed between the two renames") << QByteArray() << kOld << QByteArray() << kOld << 0
                                                        << QByteArray();
        QTest::newRow("killed between the renames, new file complete")
            << QByteArray() << kOld << kNew << kNew << 1 << kOld;
        QTest::newRow("killed between the renames, new file cut off")
            << QByteArray() << kOld << kCut << kOld << 1 << kCut;
        QTest::newRow("only a complete new file left") << QByteArray() << QByteArray() << kNew << kNew << 0
                                                       << QByteArray();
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
        if (!data.isEmpty())
            writeFile(dataFile, data, 30);
        if (!backup.isEmpty())
            writeFile(dataFile + "_ds_" + kGuid1 + ".tmp", backup, 60);
        if (!temp.isEmpty())
            writeFile(dataFile + "_nw_" + kGuid2 + ".tmp", temp, 10);
        writeFile(dir.filePath("01-02-Category.nbw"), kOld);

        const TRecoveryReport report = recoverInterruptedSaves(dir.path());
        QCOMPARE(readFile(dataFile), expectedData);
        QCOMPARE(int(report.restored.size()), data.isEmpty() ? 1 : 0);
        QCOMPARE(report.kept.size(), expectedKept);
        if (expectedKept) {
            QVERIFY(QFileInfo(report.kept[0]).fileName().startsWith("01-01-Category.nbw_kept_{"));
            QCOMPARE(readFile(report.kept[0]), keptContent);
        }
        QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        left.removeAll("01-01-Category.nbw");
        left.removeAll("01-02-Category.nbw");
        QCOMPARE(left.size(), expectedKept);

        // Told once: a second start finds nothing more to do.
        QVERIFY(recoverInterruptedSaves(dir.path()).isEmpty());
    }

    void aSaveInProgressIsLeftAlone()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString dataFile = dir.filePath("Column1.xml");
        const QString temp = dataFile + "_nw_" + kGuid1 + ".tmp";
        writeFile(dataFile, kOld);
        writeFile(temp, kCut);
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
