/*
 * Checks the migration of an old database folder. migrateOldConfig writes column, backup, plugin
 * and user files from Config.zq8 and then renames it with a "-deprecated-" prefix.
 * migrateOldCategories writes each numbered old category to its category file and renames the old
 * file, and needsCategoryMigration tells whether any old category still waits. Through
 * TTestContext's failRename hook, a test fails a chosen rename by call number or target name, then
 * runs the migration again to see it resume. Each test works in a fresh subfolder, and the
 * expected bytes come from the same readers and converter.
 */
#include "DatabaseFixture.h"
#include "OldDatabaseFixture.h"
#include "OldDatabaseMigration.h"
#include "TestContext.h"

#include "LoadSavePlugins.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace OldDatabaseFixture;

namespace {

QByteArray markedPlain(const QString& text)
{
    // The same converter goes to the migration and to expectedConversion, so their output bytes
    // can be compared directly.
    return "{\\rtf1 PLAIN " + CodePage1252::encode(text) + "}\r\n";
}

QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened yields a marker rather than empty bytes, so it never matches
    // expected content by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QString oldTag(int index)
{
    // The label for old category n, for example "Old5" for index 5, which its texts carry through
    // the conversion.
    return QStringLiteral("Old%1").arg(index);
}

void writeOldCategory(const QString& folder, int index, const QString& name = QString())
{
    // Without a name, the file gets the spelling from oldCategoryFileName. A name lets a test
    // write other spellings of the same index.
    QVERIFY(writeFile(folder + (name.isEmpty() ? oldCategoryFileName(index) : name),
                      writeOldCategoryFile(labelledCategory(oldTag(index)))));
}

// What the category file of an old category must hold after its conversion.
QByteArray expectedConversion(const QString& folder, int index)
{
    // Indexes run from 1 to 60, twenty per column. Index 45 reads Column3.xml, category (44 % 20)
    // + 1 = 5. The name stays empty when the column file does not load.
    const TColumn column = readColumnFile(folder + QStringLiteral("Column%1.xml").arg((index - 1) / 20 + 1));
    const QString name =
        column.columnInternalLoadSaveState == RESULT_LOADSAVEOKAY ? column.category((index - 1) % 20 + 1).categoryName
                                                                  : QString();
    return writeCategoryFile(
        oldCategoryToRecord(readOldCategoryFile(writeOldCategoryFile(labelledCategory(oldTag(index)))), name,
                            markedPlain));
}

QStringList entries(const QString& folder)
{
    // Hidden and system files are listed too, so leftovers cannot hide from the checks. Entries
    // are sorted by name.
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

TOldConfigContent namedConfig()
{
    TOldConfigContent content;
    for (int c = 0; c < 3; ++c) {
        for (int n = 0; n < 20; ++n)
            content.columnNames[size_t(c)][size_t(n)] = QStringLiteral("C%1 N%2 \u00df").arg(c + 1).arg(n + 1);
    }
    // Only plugins 1 and 10 are set, and the others stay empty.
    content.backupPath = QStringLiteral("/media/stick/Backup/");
    content.backupLastPath = QStringLiteral("/media/stick/Backup/");
    content.plugins[0] = {QStringLiteral("Editor"), QStringLiteral("-n"), QStringLiteral("/usr/bin/editor")};
    content.plugins[9] = {QStringLiteral("Last"), QString(), QStringLiteral("/usr/bin/last")};
    return content;
}

}  // namespace

class OldDatabaseMigrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsSettingsWhereTheirFilesAreMissing();
    void keepsExistingSettingsFiles();
    void keepsConfigUntilEverythingIsWritten_data();
    void keepsConfigUntilEverythingIsWritten();
    void convertsEachIndexToItsCategoryFile_data();
    void convertsEachIndexToItsCategoryFile();
    void resumesAfterAStopAtAnyStep_data();
    void resumesAfterAStopAtAnyStep();
    void resumesAfterAnUnreadableOldFile();
    void neverWritesOverAFilledCategory();
    void convertsOwnSpellingAndLeavesTheOther();
    void waitsWhileAnOldCategoryIsUnconverted_data();
    void waitsWhileAnOldCategoryIsUnconverted();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    // Counts the folders made, so each test gets db1/, db2/ and so on inside the one m_dir.
    int m_round = 0;

    void freshFolder()
    {
        m_folder = m_dir.filePath(QStringLiteral("db%1/").arg(++m_round));
        QVERIFY(QDir().mkpath(m_folder));
    }
};

void OldDatabaseMigrationTest::convertsSettingsWhereTheirFilesAreMissing()
{
    freshFolder();
    TTestContext context;
    QVERIFY(writeFile(m_folder + QStringLiteral("Config.zq8"), writeOldConfigFile(namedConfig())));
    const TConfigMigration run = migrateOldConfig(m_folder);
    QVERIFY(run.done());
    // The old file is kept under the prefixed name, not deleted.
    QCOMPARE(run.keptAs, QStringLiteral("-deprecated-Config.zq8"));
    // A finished run yields no message.
    QVERIFY(MigrationTexts::configResult(run).isEmpty());
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("Config.zq8")));
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("-deprecated-Config.zq8")));

    for (int c = 1; c <= 3; ++c) {
        const TColumn column = readColumnFile(m_folder + QStringLiteral("Column%1.xml").arg(c));
        QCOMPARE(column.columnInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        for (int n = 1; n <= 20; ++n) {
            QCOMPARE(column.category(n).categoryName, QStringLiteral("C%1 N%2 \u00df").arg(c).arg(n));
            QCOMPARE(column.category(n).categoryColor, uint8_t(CATEGORYNORMAL));
        }
    }
    TBackupInfo backup;
    // The defaults are set before the file is loaded, so the checks show values that came from the
    // file.
    setBackupDefaults(m_folder, backup);
    loadBackupFile(m_folder + QStringLiteral("Backup.xml"), backup);
    QCOMPARE(backup.backupPath, QStringLiteral("/media/stick/Backup/"));
    QCOMPARE(backup.backupLastPath, QStringLiteral("/media/stick/Backup/"));
    TPluginList plugins;
    loadPluginFile(m_folder + QStringLiteral("Plugins.xml"), plugins);
    // Plugin slots are 1-based: slot 1 holds plugins[0] and slot 10 holds plugins[9].
    QCOMPARE(plugins.slot(1).pluginName, QStringLiteral("Editor"));
    QCOMPARE(plugins.slot(1).pluginOption, QStringLiteral("-n"));
    QCOMPARE(plugins.slot(10).pluginPath, QStringLiteral("/usr/bin/last"));
    TUser user;
    loadUserFile(m_folder + QStringLiteral("User.xml"), m_folder, user);
    QCOMPARE(user.userInternalLoadSaveState, RESULT_LOADSAVEOKAY);
}

void OldDatabaseMigrationTest::keepsExistingSettingsFiles()
{
    freshFolder();
    TTestContext context;
    QVERIFY(DatabaseFixture::make(m_folder, QStringLiteral("Kept"), 20));
    // These files already exist and must keep their bytes. Column2.xml and Plugins.xml are
    // removed, so they alone must be written.
    const QStringList kept{QStringLiteral("Column1.xml"), QStringLiteral("User.xml"), QStringLiteral("Backup.xml")};
    QMap<QString, QByteArray> before;
    for (const QString& name : kept)
        before[name] = readBytes(m_folder + name);
    QFile::remove(m_folder + QStringLiteral("Column2.xml"));
    QFile::remove(m_folder + QStringLiteral("Plugins.xml"));
    // The config name is matched in any case, so this lowercase-and-uppercase spelling is still
    // converted and renamed.
    QVERIFY(writeFile(m_folder + QStringLiteral("config.ZQ8"), writeOldConfigFile(namedConfig())));

    const TConfigMigration run = migrateOldConfig(m_folder);
    QVERIFY(run.done());
    for (const QString& name : kept)
        QCOMPARE(readBytes(m_folder + name), before[name]);
    // run.written lists only the files that this run created.
    QVERIFY(!run.written.contains(QStringLiteral("Column1.xml")));
    QVERIFY(run.written.contains(QStringLiteral("Column2.xml")));
    QVERIFY(run.written.contains(QStringLiteral("Plugins.xml")));
    QCOMPARE(readColumnFile(m_folder + QStringLiteral("Column2.xml")).category(3).categoryName,
             QStringLiteral("C2 N3 \u00df"));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("config.ZQ8")));
}

void OldDatabaseMigrationTest::keepsConfigUntilEverythingIsWritten_data()
{
    // Each row names what makes a step fail. "Config.zq8" becomes a link to a file that does not
    // yet exist, so it cannot be read. Every other name fails the rename whose target ends with
    // it.
    QTest::addColumn<QString>("failing");
    QTest::newRow("unreadable") << QStringLiteral("Config.zq8");
    QTest::newRow("column file") << QStringLiteral("Column2.xml");
    QTest::newRow("user settings") << QStringLiteral("User.xml");
    QTest::newRow("rename") << QStringLiteral("-deprecated-Config.zq8");
}

void OldDatabaseMigrationTest::keepsConfigUntilEverythingIsWritten()
{
    QFETCH(QString, failing);
    freshFolder();
    TTestContext context;
    const QString config = m_folder + QStringLiteral("Config.zq8");
    const QByteArray bytes = writeOldConfigFile(namedConfig());
    if (failing == QLatin1String("Config.zq8"))
        QVERIFY(QFile::link(m_folder + QStringLiteral("elsewhere.zq8"), config));
    else
        QVERIFY(writeFile(config, bytes));
    // Failing the rename to Column2.xml or User.xml shows that these files are put in place by a
    // rename.
    context.failRename = [&failing](int, const QString&, const QString& to) { return to.endsWith(failing); };

    const TConfigMigration stopped = migrateOldConfig(m_folder);
    QVERIFY(stopped.found);
    QVERIFY(!stopped.done());
    const QString message = MigrationTexts::configResult(stopped);
    QVERIFY2(message.contains(failing) && message.contains(QStringLiteral("Config.zq8 is kept")), qPrintable(message));
    // QFileInfo::exists is false for a link whose target is missing, hence the isSymLink check.
    QVERIFY(QFileInfo(config).isSymLink() || QFileInfo::exists(config));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("-deprecated-Config.zq8")));

    // The next start finds the file again and finishes.
    context.failRename = nullptr;
    if (failing == QLatin1String("Config.zq8"))
        QVERIFY(writeFile(m_folder + QStringLiteral("elsewhere.zq8"), bytes));
    const TConfigMigration again = migrateOldConfig(m_folder);
    QVERIFY2(again.done(), qPrintable(again.failed.join(u';')));
    QCOMPARE(readColumnFile(m_folder + QStringLiteral("Column2.xml")).category(1).categoryName,
             QStringLiteral("C2 N1 \u00df"));
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("User.xml")));
}

void OldDatabaseMigrationTest::convertsEachIndexToItsCategoryFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("categoryFile");
    // Index 21 is column 2, category 1, and index 60 is column 3, category 20.
    QTest::newRow("05") << 5 << "01-05-Category.nbw";
    QTest::newRow("21") << 21 << "02-01-Category.nbw";
    QTest::newRow("45") << 45 << "03-05-Category.nbw";
    QTest::newRow("60") << 60 << "03-20-Category.nbw";
}

void OldDatabaseMigrationTest::convertsEachIndexToItsCategoryFile()
{
    QFETCH(int, index);
    QFETCH(QString, categoryFile);
    freshFolder();
    TTestContext context;
    QVERIFY(writeFile(m_folder + QStringLiteral("Config.zq8"), writeOldConfigFile(namedConfig())));
    // The config is migrated first, so the category gets its column name.
    QVERIFY(migrateOldConfig(m_folder).done());
    writeOldCategory(m_folder, index);

    const TCategoryMigration run = migrateOldCategories(m_folder, markedPlain);
    QVERIFY(!run.stopped());
    QCOMPARE(run.converted, QStringList{oldCategoryFileName(index)});
    const QString old = QStringLiteral("%1 Site.ZQ8").arg(index, 2, 10, QLatin1Char('0'));
    // Only the renamed old file remains among the "Site" files.
    QCOMPARE(entries(m_folder).filter(QStringLiteral("Site")), QStringList{QStringLiteral("-deprecated-") + old});
    QCOMPARE(readBytes(m_folder + categoryFile), expectedConversion(m_folder, index));
    TCategoryRecord record;
    QCOMPARE(loadCategoryFile(m_folder + categoryFile, record), RESULT_LOADSAVEOKAY);
    QCOMPARE(int(record.pages.size()), 6);
    QCOMPARE(record.name, QStringLiteral("C%1 N%2 \u00df").arg((index - 1) / 20 + 1).arg((index - 1) % 20 + 1));
    QVERIFY(MigrationTexts::categoriesResult(run).startsWith(QStringLiteral("The conversion to the new database")));
}

void OldDatabaseMigrationTest::resumesAfterAStopAtAnyStep_data()
{
    // Each category: its new file put in place, then its old file renamed.
    QTest::addColumn<int>("failingCall");
    // Three categories with two renames each give calls 1 to 6.
    for (int call = 1; call <= 6; ++call)
        QTest::addRow("call %d", call) << call;
}

void OldDatabaseMigrationTest::resumesAfterAStopAtAnyStep()
{
    QFETCH(int, failingCall);
    freshFolder();
    TTestContext context;
    const QList<int> indexes{1, 20, 60};
    for (const int index : indexes)
        writeOldCategory(m_folder, index);
    // A first start has made the empty category files already.
    DatabaseFixture::writeFile(m_folder + getCategoryFilenameFromIndex1to60(20),
                               CodePage1252::joinLines(emptyCategoryFileLines(true)));
    context.failRename = [failingCall](int call, const QString&, const QString&) { return call == failingCall; };

    const TCategoryMigration stopped = migrateOldCategories(m_folder, markedPlain);
    QVERIFY(stopped.stopped());
    QVERIFY(!stopped.stopReason.isEmpty());
    const QString message = MigrationTexts::categoriesResult(stopped);
    QVERIFY2(message.contains(stopped.stoppedAt) && message.contains(stopped.stopReason), qPrintable(message));
    QVERIFY(needsCategoryMigration(m_folder, markedPlain));

    context.failRename = nullptr;
    const TCategoryMigration resumed = migrateOldCategories(m_folder, markedPlain);
    QVERIFY2(!resumed.stopped(), qPrintable(resumed.stopReason));
    // Files written by the stopped run are recognised as its own conversions, not reported as
    // already filled.
    QVERIFY(resumed.alreadyFilled.isEmpty());
    // Together the two runs convert each of the three categories exactly once.
    QCOMPARE(stopped.converted.size() + resumed.converted.size(), 3);
    for (const int index : indexes) {
        QCOMPARE(readBytes(m_folder + getCategoryFilenameFromIndex1to60(index)), expectedConversion(m_folder, index));
        QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("-deprecated-") + oldCategoryFileName(index)));
    }
    // Nothing converted twice, nothing left over.
    const QStringList left = entries(m_folder);
    QCOMPARE(left.filter(QStringLiteral(" Site")).size(), 3);
    QVERIFY(left.filter(QStringLiteral("(2)")).isEmpty());
    QVERIFY2(left.filter(QStringLiteral(".tmp")).isEmpty(), qPrintable(left.join(u' ')));
    QVERIFY(!needsCategoryMigration(m_folder, markedPlain));
}

void OldDatabaseMigrationTest::resumesAfterAnUnreadableOldFile()
{
    freshFolder();
    TTestContext context;
    writeOldCategory(m_folder, 2);
    writeOldCategory(m_folder, 4);
    const QString target = m_dir.filePath(QStringLiteral("mounted-later-%1").arg(m_round));
    // The link points to a file that does not exist yet, so old category 3 cannot be read.
    QVERIFY(QFile::link(target, m_folder + oldCategoryFileName(3)));

    const TCategoryMigration stopped = migrateOldCategories(m_folder, markedPlain);
    QCOMPARE(stopped.stoppedAt, oldCategoryFileName(3));
    QVERIFY(stopped.stopReason.contains(QStringLiteral("could not be read")));
    QCOMPARE(stopped.converted, QStringList{oldCategoryFileName(2)});
    // The run goes in index order and stops at 3, so 4 is not reached.
    QVERIFY(!QFileInfo::exists(m_folder + getCategoryFilenameFromIndex1to60(4)));

    QVERIFY(writeFile(target, writeOldCategoryFile(labelledCategory(oldTag(3)))));
    const TCategoryMigration resumed = migrateOldCategories(m_folder, markedPlain);
    QVERIFY(!resumed.stopped());
    QCOMPARE(resumed.converted, (QStringList{oldCategoryFileName(3), oldCategoryFileName(4)}));
    for (const int index : {2, 3, 4})
        QCOMPARE(readBytes(m_folder + getCategoryFilenameFromIndex1to60(index)), expectedConversion(m_folder, index));
}

void OldDatabaseMigrationTest::neverWritesOverAFilledCategory()
{
    freshFolder();
    TTestContext context;
    const QString file = m_folder + getCategoryFilenameFromIndex1to60(7);
    const QByteArray filled = writeCategoryFile(DatabaseFixture::namedCategory(QStringLiteral("Mine")));
    QVERIFY(writeFile(file, filled));
    writeOldCategory(m_folder, 7);
    writeOldCategory(m_folder, 8);
    QVERIFY(needsCategoryMigration(m_folder, markedPlain));

    const TCategoryMigration run = migrateOldCategories(m_folder, markedPlain);
    QVERIFY(!run.stopped());
    QCOMPARE(readBytes(file), filled);
    // A user's category is kept, its old file is still renamed, and it is reported as "old name
    // (category file)".
    QCOMPARE(run.alreadyFilled, QStringList{QStringLiteral("07 Site.ZQ8 (01-07-Category.nbw)")});
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("-deprecated-07 Site.ZQ8")));
    QVERIFY(MigrationTexts::categoriesResult(run).contains(QStringLiteral("07 Site.ZQ8 (01-07-Category.nbw)")));
    QVERIFY(!needsCategoryMigration(m_folder, markedPlain));
}

void OldDatabaseMigrationTest::convertsOwnSpellingAndLeavesTheOther()
{
    freshFolder();
    TTestContext context;
    writeOldCategory(m_folder, 9);
    // A second spelling of index 9. Only the spelling from oldCategoryFileName is converted, and
    // the other is left in place and reported.
    QVERIFY(writeFile(m_folder + QStringLiteral("09 site.zq8"),
                      writeOldCategoryFile(labelledCategory(QStringLiteral("Other")))));
    writeOldCategory(m_folder, 11, QStringLiteral("11 SITE.zq8"));

    const TCategoryMigration run = migrateOldCategories(m_folder, markedPlain);
    QVERIFY(!run.stopped());
    QCOMPARE(run.converted, (QStringList{QStringLiteral("09 Site.ZQ8"), QStringLiteral("11 SITE.zq8")}));
    QCOMPARE(run.otherSpellings, QStringList{QStringLiteral("09 site.zq8")});
    QCOMPARE(readBytes(m_folder + getCategoryFilenameFromIndex1to60(9)), expectedConversion(m_folder, 9));
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("09 site.zq8")));
    // The only old file for 11 is converted and kept under the own spelling with the prefix.
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("-deprecated-11 Site.ZQ8")));
    QVERIFY(MigrationTexts::categoriesResult(run).contains(QStringLiteral("09 site.zq8")));
}

void OldDatabaseMigrationTest::waitsWhileAnOldCategoryIsUnconverted_data()
{
    // What stands at category file 33: nothing, an empty file, exactly its conversion, a user's
    // filled file, or no old file at all.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("waits");
    QTest::newRow("missing") << "missing" << true;
    QTest::newRow("empty") << "empty" << true;
    QTest::newRow("its conversion") << "conversion" << true;
    QTest::newRow("filled") << "filled" << false;
    QTest::newRow("no old file") << "none" << false;
}

void OldDatabaseMigrationTest::waitsWhileAnOldCategoryIsUnconverted()
{
    QFETCH(QString, target);
    QFETCH(bool, waits);
    freshFolder();
    TTestContext context;
    const QString file = m_folder + getCategoryFilenameFromIndex1to60(33);
    if (target != QLatin1String("none"))
        writeOldCategory(m_folder, 33);
    // A deprecated old file for index 34 is already converted, so it must not make the folder
    // wait.
    QVERIFY(writeFile(m_folder + QStringLiteral("-deprecated-34 Site.ZQ8"), "x"));
    if (target == QLatin1String("empty"))
        QVERIFY(writeFile(file, CodePage1252::joinLines(emptyCategoryFileLines(true))));
    else if (target == QLatin1String("conversion"))
        QVERIFY(writeFile(file, expectedConversion(m_folder, 33)));
    else if (target == QLatin1String("filled"))
        QVERIFY(writeFile(file, writeCategoryFile(DatabaseFixture::namedCategory(QStringLiteral("Mine")))));
    // A missing, empty or already converted category file waits while its old file is not renamed.
    // A filled file does not wait, and neither does a folder without the old file.
    QCOMPARE(needsCategoryMigration(m_folder, markedPlain), waits);
}

QTEST_GUILESS_MAIN(OldDatabaseMigrationTest)
#include "OldDatabaseMigrationTest.moc"
