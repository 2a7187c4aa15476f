#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "SafeSave.h"
#include "TestContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class FileOperationsTest : public QObject
{
    Q_OBJECT

private:
    static void writeText(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readText(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void guidAndTemporaryNames()
    {
        const QRegularExpression guid("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
        const QString a = createGuidString();
        QVERIFY(guid.match(a).hasMatch());
        QVERIFY(a != createGuidString());

        QTemporaryDir dir;
        const QString name = getTempFileName(dir.path(), "Column");
        QVERIFY(name.startsWith(dir.path() + "/Column_{"));
        QVERIFY(name.endsWith("}.tmp"));
        QVERIFY(!QFile::exists(name));
        QVERIFY(getTempFileName(dir.path() + '/', "x").startsWith(dir.path() + "/x_{"));

        const QString created = createFolivoTempFile(dir.path());
        QVERIFY(created.startsWith(dir.path() + "/FolivoTempFile_{"));
        QCOMPARE(QFileInfo(created).size(), 0);
        QCOMPARE(createTempFile(dir.filePath("missing/folder"), "x"), QStringLiteral("ERROR"));
    }

    void formatTextFillsInOrder()
    {
        QCOMPARE(formatText("a %s b %s", {"1", "2"}), QStringLiteral("a 1 b 2"));
        QCOMPARE(formatText("%s and %s", {"only"}), QStringLiteral("only and %s"));
        QCOMPARE(formatText("100%", {"x"}), QStringLiteral("100%"));
    }

    void readOnlyMark()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("01-01-Category.nbw");
        QVERIFY(!setFileReadOnly(file, true));
        writeText(file, "x");
        QVERIFY(!isFileReadOnly(file));
        QVERIFY(setFileReadOnly(file, true));
        QVERIFY(isFileReadOnly(file));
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
        QCOMPARE(getFileTimestamp(file), -1.0);
        writeText(file, "x");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2024, 1, 2), QTime(12, 0)), QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(getFileTimestamp(file), 45293.5);
    }

    void checksums()
    {
        QTemporaryDir dir;
        writeText(dir.filePath("a"), "abc");
        writeText(dir.filePath("b"), "abc");
        QCOMPARE(getFileChecksum(dir.filePath("a")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        QCOMPARE(getFileChecksum(dir.filePath("a")), getFileChecksum(dir.filePath("b")));
        writeText(dir.filePath("b"), "abd");
        QVERIFY(getFileChecksum(dir.filePath("a")) != getFileChecksum(dir.filePath("b")));
        QCOMPARE(getFileChecksum(dir.filePath("missing")), QString());
    }

    void writeAccess()
    {
        QTemporaryDir dir;
        QCOMPARE(testWriteAccess(dir.path()), TWriteAccess::Usable);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(testWriteAccess(dir.filePath("no/such/folder")), TWriteAccess::CannotCreate);
    }

    void safeSaveReplacesAndCleansUp()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString data = dir.filePath("Column1.xml");
        writeText(data, "old");
        setFileReadOnly(data, true);  // this instance's own lock
        const QString temp = dir.filePath("Column_x.tmp");
        writeText(temp, "new");

        const TSafeSaveResult result = safeSaveFile(data, temp);
        QVERIFY(result.ok());
        QCOMPARE(readText(data), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Column1.xml"}));
        QVERIFY(result.timestamp > 0);
        QVERIFY(!isFileReadOnly(data));
    }

    void safeSaveWithoutOldFileLeavesNoBackup()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString temp = dir.filePath("t.tmp");
        writeText(temp, "new");
        const TSafeSaveResult result = safeSaveFile(dir.filePath("Column2.xml"), temp);
        QVERIFY(result.ok());
        QCOMPARE(context.renameCalls, 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Column2.xml"}));
    }

    // Each rename of the sequence fails in turn; the old and the new content
    // must both survive under the names the result gives.
    void safeSaveRenameFailures_data()
    {
        QTest::addColumn<QList<int>>("failingCalls");
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("underDataName");
        QTest::newRow("setting the old file aside") << QList<int>{1} << int(TSafeSaveResult::TStep::RenameOriginal)
                                                    << QByteArray("old");
        QTest::newRow("moving the new file in") << QList<int>{2} << int(TSafeSaveResult::TStep::RenameTemp)
                                                << QByteArray("old");
        QTest::newRow("moving in and restoring") << QList<int>{2, 3}
                                                 << int(TSafeSaveResult::TStep::RestoreOriginal)
                                                 << QByteArray("<missing>");
    }
    void safeSaveRenameFailures()
    {
        QFETCH(QList<int>, failingCalls);
        QFETCH(int, step);
        QFETCH(QByteArray, underDataName);
        TTestContext context;
        context.failRename = [failingCalls](int call, const QString&, const QString&) {
            return failingCalls.contains(call);
        };
        QTemporaryDir dir;
        const QString data = dir.filePath("01-01-Category.nbw");
        writeText(data, "old");
        const QString temp = createFolivoTempFile(dir.path());
        writeText(temp, "new");

        const TSafeSaveResult result = safeSaveFile(data, temp);
        QCOMPARE(int(result.failedStep), step);
        QCOMPARE(readText(data), underDataName);
        QCOMPARE(result.tempFile, temp);
        QCOMPARE(readText(result.tempFile), QByteArray("new"));
        if (underDataName != "old")
            QCOMPARE(readText(result.backupFile), QByteArray("old"));
        else
            QVERIFY(result.backupFile.isEmpty());
    }

    void atomicReplaceNeverLeavesTemporaryFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("User.xml");
        writeText(file, "old");
        setFileReadOnly(file, true);
        QVERIFY(replaceFileAtomically(file, "new"));
        QCOMPARE(readText(file), QByteArray("new"));
        QVERIFY(!isFileReadOnly(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"User.xml"}));
        QVERIFY(!replaceFileAtomically(dir.filePath("no/folder/User.xml"), "x"));
    }

    void explorerAndSystemOpen()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("01-01-Category.nbw");
        writeText(file, "x");

        context.runExitCode = 0;
        openExplorerAtFile(file, true);
        QCOMPARE(context.started.size(), 1);
        QCOMPARE(context.started[0].first, QStringLiteral("dbus-send"));
        QVERIFY(context.started[0].second.last(2).first().endsWith("/01-01-Category.nbw"));

        // No file manager service: the folder opens instead.
        context.started.clear();
        context.runExitCode = 1;
        openExplorerAtFile(file, true);
        QCOMPARE(context.started.last().first, QStringLiteral("xdg-open"));
        QCOMPARE(context.started.last().second, QStringList({dir.path() + '/'}));

        // A path that does not exist opens its folder without selecting anything.
        context.started.clear();
        openExplorerAtFile(dir.filePath("gone.nbw"), true);
        QCOMPARE(context.started.size(), 1);
        QCOMPARE(context.started[0].second, QStringList({dir.path() + '/'}));
        QVERIFY(!context.busyChanges.isEmpty() && context.busyChanges.last() == false);

        context.started.clear();
        openWithSystem("https://example.org/a b;rm -rf");
        QCOMPARE(context.started[0].second, QStringList({"https://example.org/a b;rm -rf"}));
    }

    void manualIsTheFirstFoundOrOnline()
    {
        TTestContext context;
        QTemporaryDir dir;
        openManual(dir.path(), "Main");
        QCOMPARE(context.started.last().second, QStringList({onlineManualAddress()}));
        QVERIFY(onlineManualAddress().endsWith("/files/en/manual/"));
        writeText(dir.filePath("Manual.pdf"), "%PDF");
        writeText(dir.filePath("Anleitung.pdf"), "%PDF");
        openManual(dir.path(), "Main");
        QCOMPARE(context.started.last().second, QStringList({dir.path() + "/Anleitung.pdf"}));
    }
};

QTEST_GUILESS_MAIN(FileOperationsTest)
#include "FileOperationsTest.moc"
