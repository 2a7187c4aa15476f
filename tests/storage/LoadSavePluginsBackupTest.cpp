/*
 * Checks how the plug-in list and the backup settings are saved and read. Default data must match
 * reference files byte for byte, and plug-in entries must survive a round trip. Damaged input sets
 * a load state while what could be read, or the defaults, are kept. Plug-in files are edited as
 * decoded lines: three header lines, then five lines per plug-in. Backup files are edited by
 * replacing their quoted values in the text.
 */
#include "TestFiles.h"
#include "CodePage1252.h"
#include "LoadSaveBackup.h"
#include "LoadSavePlugins.h"
#include "TestContext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class LoadSavePluginsBackupTest : public QObject
{
    Q_OBJECT

private:
    // A failed QVERIFY returns only from this helper; the caller goes on and fails on its own
    // checks.
    static void writeAll(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void goldenFiles()
    {
        TTestContext context;
        QTemporaryDir dir;
        TPluginList plugins;
        // A cleared list must write exactly the empty reference file.
        clearPluginList(plugins);
        QVERIFY(savePluginFile(plugins, dir.filePath("Plugins.xml"), false));
        QCOMPARE(readAll(dir.filePath("Plugins.xml")), readAll(FV_TEST_DATA "/Plugins-empty.xml"));

        TBackupInfo backup;
        // The base folder "/data" gives the default path "/data/Backup/", which appears in the
        // reference file.
        setBackupDefaults("/data", backup);
        QVERIFY(saveBackupFile(backup, dir.filePath("Backup.xml"), false));
        QCOMPARE(readAll(dir.filePath("Backup.xml")), readAll(FV_TEST_DATA "/Backup-default.xml"));
    }

    void pluginsRoundTripAndMissingValues()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Plugins.xml");
        TPluginList plugins;
        // Slot fields are name, path and option, in that order, as the reads below show.
        plugins.slot(1) = {"Calculator", "/usr/bin/gnome-calculator", ""};
        plugins.slot(10) = {"Folivo - Homepage", "https://www.folivo.org/", "0"};
        QVERIFY(savePluginFile(plugins, file, true));
        TPluginList read;
        loadPluginFile(file, read);
        QCOMPARE(read.pluginsInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(read.slot(1).pluginPath, QStringLiteral("/usr/bin/gnome-calculator"));
        QCOMPARE(read.slot(10).pluginOption, QStringLiteral("0"));

        QStringList lines = CodePage1252::splitLines(CodePage1252::decode(readAll(file)));
        lines[3 + 2 * 5 + 1] = "        <PluginName> lost its value";  // plug-in 3
        writeAll(file, CodePage1252::joinLines(lines));
        loadPluginFile(file, read);
        QCOMPARE(read.pluginsInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(read.slot(3).pluginName, QStringLiteral("3"));

        // Cut after plug-in 7: the rest stays empty and the file counts as damaged.
        writeAll(file, CodePage1252::joinLines(lines.mid(0, 3 + 7 * 5) << "</FolivoPlugins>"));
        loadPluginFile(file, read);
        // A cut file gives RESULT_ERRORPARSE, but plug-ins read before the cut keep their values.
        QCOMPARE(read.pluginsInternalLoadSaveState, RESULT_ERRORPARSE);
        QCOMPARE(read.slot(1).pluginName, QStringLiteral("Calculator"));
        QCOMPARE(read.slot(9).pluginName, QString());
    }

    void backupValues_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("expectedTerm");
        QTest::addColumn<int>("expectedYear");
        QTest::addColumn<QString>("writtenTerm");
        // Term words are matched exactly: unknown or lower-case words read as BACKUPWEEK and are
        // written as "WEEK". Years are clamped into 1900..3000, so 1899 gives 1900 and 4000 gives
        // 3000.
        QTest::newRow("hour") << "HOUR" << "2026" << int(BACKUPHOUR) << 2026 << "HOUR";
        QTest::newRow("unknown word reads as week") << "MONTH" << "1899" << int(BACKUPWEEK) << 1900 << "WEEK";
        QTest::newRow("lower case reads as week") << "day" << "4000" << int(BACKUPWEEK) << 3000 << "WEEK";
    }
    void backupValues()
    {
        QFETCH(QString, term);
        QFETCH(QString, year);
        QFETCH(int, expectedTerm);
        QFETCH(int, expectedYear);
        QFETCH(QString, writtenTerm);
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Backup.xml");
        QString text = CodePage1252::decode(readAll(FV_TEST_DATA "/Backup-default.xml"));
        // The reference file holds "NONE" as the term and "1900" as the year, so these
        // replacements hit exactly those values.
        text.replace("\"NONE\"", '"' + term + '"').replace("\"1900\"", '"' + year + '"');
        // A path with backslashes must be kept verbatim, not rewritten for this system.
        text.replace("/data/Backup/", "C:\\Folivo\\Backup\\");  // written on another system
        writeAll(file, CodePage1252::encode(text));

        TBackupInfo info;
        // Defaults are set first because loading keeps them for anything the file does not supply.
        setBackupDefaults(dir.path(), info);
        loadBackupFile(file, info);
        QCOMPARE(info.backupInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(int(info.backupRepetitionTerm), expectedTerm);
        QCOMPARE(info.backupLastYear, expectedYear);
        QCOMPARE(info.backupPath, QStringLiteral("C:\\Folivo\\Backup\\"));
        // backupFileLines gives the lines a save would write, so this checks the term word written
        // back.
        QVERIFY(backupFileLines(info).join('\n').contains("= \"" + writtenTerm + "\" </RepetitionTerm>"));
    }

    void shortBackupFileKeepsDefaults()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Backup.xml");
        // The file holds only the header, the root tags and a path line; even that path is not
        // applied, since the file is too short.
        writeAll(file, "<?xml?>\r\n<!-- -->\r\n<FolivoBackup>\r\n    <BackupPath>       = \"/x/\" </BackupPath>\r\n</FolivoBackup>\r\n");
        TBackupInfo info;
        setBackupDefaults(dir.path(), info);
        loadBackupFile(file, info);
        QCOMPARE(info.backupInternalLoadSaveState, RESULT_ERRORPARSE);
        QCOMPARE(info.backupPath, dir.path() + "/Backup/");
        // "-/-" is the default last backup path, kept from setBackupDefaults.
        QCOMPARE(info.backupLastPath, QStringLiteral("-/-"));
    }
};

QTEST_GUILESS_MAIN(LoadSavePluginsBackupTest)
#include "LoadSavePluginsBackupTest.moc"
