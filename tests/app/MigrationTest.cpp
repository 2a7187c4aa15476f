/*
 * Tests the conversion of an old database (a Config.zq8 file and numbered Site.ZQ8 category files)
 * into category files of the new format. Folders are built by writeSmallOldDatabase or by the
 * fixture's writers. Migration::migrationMode takes over the settings, while categoriesWaiting
 * says whether old category files remain. migrationModeCategories asks one question through the
 * scripted talk, converts, renames each source with the -deprecated- prefix and calls the
 * completion callback. Each test checks the outcome, the boxes shown and the files left on disk;
 * setting FV_WRITE_GOLDEN rewrites the golden files before comparing.
 */
#include "workspace/FirstStart.h"
#include "workspace/Migration.h"

#include "OldDatabaseFixture.h"
#include "Rtf.h"
#include "TestContext.h"

#include "LoadSaveColumn.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace OldDatabaseFixture;
using TKind = TScriptedTalk::TKind;

namespace {

// An unreadable or absent file reads as the marker (missing), so it never compares equal to an
// empty file.
QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Only files matching *.nbw, sorted by name, so lists compare in a fixed order.
QStringList categoryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.nbw")}, QDir::Files, QDir::Name);
}

// A small old database: three categories with text in the code page's own
// letters, an RTF block, a plain block of several lines and empty blocks.
void writeSmallOldDatabase(const QString& folder)
{
    // QVERIFY in this helper only leaves the helper; the calling test is still marked as failed.
    TOldConfigContent config;
    config.columnNames[0][0] = QStringLiteral("Rezepte f\u00fcr K\u00e4se");
    config.columnNames[0][1] = QStringLiteral("Stra\u00dfe");
    config.columnNames[1][0] = QStringLiteral("Kosten in \u20ac");
    QVERIFY(writeFile(folder + QStringLiteral("Config.zq8"), writeOldConfigFile(config)));

    TOldCategoryContent first;
    first.titles[0] = QStringLiteral("K\u00e4se");
    first.descriptions[0][0] = QStringLiteral("Zutaten f\u00fcr 4");
    first.captions[0] = QStringLiteral("\u00dcbersicht");
    // An RTF block of three lines whose escapes hold code page letters, next to a plain block of
    // two lines.
    first.blocks[0] = QStringList{QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}"),
                                  QStringLiteral("\\f0\\fs20 Gr\\'fc\\'dfe \\b fett\\b0\\par"), QStringLiteral("}")};
    first.blocks[1] = QStringList{QStringLiteral("Milch, Salz"), QStringLiteral("\u00c4pfel f\u00fcr 3 \u20ac")};
    QVERIFY(writeFile(folder + QStringLiteral("01 Site.ZQ8"), writeOldCategoryFile(first)));

    TOldCategoryContent second;
    // The second category differs in version mark, design code and tab order, and its block 5
    // holds backslashes.
    second.versionMark = QStringLiteral("1.2");
    second.designCode = QStringLiteral("1");
    second.titles[1] = QStringLiteral("Stra\u00dfe");
    second.blocks[5] = QStringList{QStringLiteral("\\\\server\\plan"), QStringLiteral("Gr\u00fc\u00dfe")};
    second.tabOrder = QStringList{"1", "0", "2", "3", "4", "7"};
    QVERIFY(writeFile(folder + QStringLiteral("02 Site.ZQ8"), writeOldCategoryFile(second)));

    TOldCategoryContent third;
    third.designCode = QStringLiteral("2");
    third.tabOrder = QStringList{"5", "4", "3", "2", "1", "0"};
    third.blocks[4] = QStringList{QStringLiteral("f\u00fcnftes Feld: 20 \u20ac")};
    third.blocks[23] = QStringList{QStringLiteral("Ende")};
    // The third file uses LF line ends and a lowercase name, so neither must stop it from being
    // found.
    third.lineEnd = "\n";
    QVERIFY(writeFile(folder + QStringLiteral("21 site.zq8"), writeOldCategoryFile(third)));
}

}  // namespace

class MigrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale::c()); }
    void turnsPlainTextIntoFieldRtf();
    void convertsSmallDatabaseToGoldenFiles();
    void decliningWritesNothingAndAsksAgain();
    void asksNothingWithoutOldCategories();
    void tellsWhereAStoppedRunStopped();
    void leavesTutorialOutWhereAnOldCategoryWaits();
};

// Plain text with braces, backslashes, an empty line and a euro sign survives the round trip
// through field RTF. A second call gives the same bytes.
void MigrationTest::turnsPlainTextIntoFieldRtf()
{
    const QString text = QStringLiteral("Gr\u00fc\u00dfe {x}\n\\\\server\n\nlast \u20ac");
    const QByteArray rtf = Migration::plainTextToFieldRtf(text, QStringLiteral("Arial"));
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.contains("Arial"));
    QCOMPARE(Rtf::rtfToPlainText(rtf), text);
    QCOMPARE(Migration::plainTextToFieldRtf(text, QStringLiteral("Arial")), rtf);
}

// Converting the small database gives files byte for byte equal to the golden files, renames the
// four old files and shows one question and one success box.
void MigrationTest::convertsSmallDatabaseToGoldenFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeSmallOldDatabase(folder);
    TTestContext context;
    context.scripted.queueAnswer(TAnswer::Yes);

    QVERIFY(Migration::migrationMode(folder, context.scripted));
    QVERIFY(Migration::categoriesWaiting(folder, QStringLiteral("Arial")));
    int completed = 0;
    const auto outcome = Migration::migrationModeCategories(folder, context.scripted, QStringLiteral("Arial"),
                                                            [&completed] { ++completed; });
    QCOMPARE(outcome, Migration::TCategoriesOutcome::Converted);
    QCOMPARE(completed, 1);
    QCOMPARE(context.scripted.texts(TKind::Question), QStringList{MigrationTexts::conversionQuestion()});
    const QStringList information = context.scripted.texts(TKind::Information);
    QCOMPARE(information.size(), 1);
    QVERIFY(information[0].startsWith(QStringLiteral("The conversion to the new database Folivo was successfull!")));
    QVERIFY(context.scripted.texts(TKind::Error).isEmpty());

    const QString golden = QStringLiteral(FV_TEST_DATA "/old-database/");
    for (const QString& name : {QStringLiteral("01-01-Category.nbw"), QStringLiteral("01-02-Category.nbw"),
                                QStringLiteral("02-01-Category.nbw")}) {
        // When FV_WRITE_GOLDEN is set, the new output becomes the golden file, so the comparison
        // after it always passes.
        if (qEnvironmentVariableIsSet("FV_WRITE_GOLDEN"))
            QVERIFY(writeFile(golden + name, readBytes(folder + name)));
        QCOMPARE(readBytes(folder + name), readBytes(golden + name));
    }
    // The lowercase source is also renamed with Site spelled as in the other names.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("-deprecated-*")}, QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("-deprecated-01 Site.ZQ8"), QStringLiteral("-deprecated-02 Site.ZQ8"),
                          QStringLiteral("-deprecated-21 Site.ZQ8"), QStringLiteral("-deprecated-Config.zq8")}));
    // A second start finds nothing to do and asks nothing.
    QVERIFY(!Migration::categoriesWaiting(folder, QStringLiteral("Arial")));
    QVERIFY(!Migration::migrationMode(folder, context.scripted));
    // Once everything is renamed, the outcome is NothingToDo and no second question is asked.
    QCOMPARE(Migration::migrationModeCategories(folder, context.scripted, QStringLiteral("Arial"), {}),
             Migration::TCategoriesOutcome::NothingToDo);
    QCOMPARE(context.scripted.texts(TKind::Question).size(), 1);
}

// Without Config.zq8, a refusal shows one box, writes no category, leaves every old file as it was
// and keeps the categories waiting for the next start.
void MigrationTest::decliningWritesNothingAndAsksAgain()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeSmallOldDatabase(folder);
    QFile::remove(folder + QStringLiteral("Config.zq8"));
    const QByteArray before = readBytes(folder + QStringLiteral("01 Site.ZQ8"));
    TTestContext context;
    context.scripted.queueAnswer(TAnswer::No);
    int completed = 0;
    QCOMPARE(Migration::migrationModeCategories(folder, context.scripted, QString(), [&completed] { ++completed; }),
             Migration::TCategoriesOutcome::Declined);
    QCOMPARE(context.scripted.texts(TKind::Information), QStringList{MigrationTexts::conversionDeclined()});
    QCOMPARE(completed, 0);
    QVERIFY(categoryFiles(folder).isEmpty());
    QCOMPARE(readBytes(folder + QStringLiteral("01 Site.ZQ8")), before);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("21 site.zq8")));
    QVERIFY(Migration::categoriesWaiting(folder, QString()));
}

// A file with the -deprecated- prefix is not an old category, so nothing is asked and no box is
// shown.
void MigrationTest::asksNothingWithoutOldCategories()
{
    QTemporaryDir dir;
    TTestContext context;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("-deprecated-01 Site.ZQ8")), "old"));
    QCOMPARE(Migration::migrationModeCategories(dir.path(), context.scripted, QString(), {}),
             Migration::TCategoriesOutcome::NothingToDo);
    QVERIFY(!Migration::migrationMode(dir.path(), context.scripted));
    QVERIFY(context.scripted.boxes().isEmpty());
}

// failRename makes the rename of 02 Site.ZQ8 fail. The run stops with one error naming the file
// and its new name, and with no success box.
void MigrationTest::tellsWhereAStoppedRunStopped()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeSmallOldDatabase(folder);
    TTestContext context;
    context.scripted.queueAnswer(TAnswer::Yes);
    context.failRename = [](int, const QString& from, const QString&) { return from.endsWith(QLatin1String("02 Site.ZQ8")); };
    QCOMPARE(Migration::migrationModeCategories(folder, context.scripted, QString(), {}),
             Migration::TCategoriesOutcome::Stopped);
    const QStringList errors = context.scripted.texts(TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QStringLiteral("02 Site.ZQ8")) &&
                 errors[0].contains(QStringLiteral("could not be renamed to -deprecated-02 Site.ZQ8")),
             qPrintable(errors[0]));
    QVERIFY(context.scripted.texts(TKind::Information).isEmpty());
}

// With old categories 02 and 03 waiting, only the first tutorial row is copied.
void MigrationTest::leavesTutorialOutWhereAnOldCategoryWaits()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QVERIFY(QDir().mkpath(folder + QStringLiteral("Tutorial")));
    for (int row = 1; row <= 3; ++row)
        QVERIFY(writeFile(folder + QStringLiteral("Tutorial/t01-0%1-Category.nbw").arg(row), "tutorial"));
    QVERIFY(writeFile(folder + QStringLiteral("02 site.zq8"), writeOldCategoryFile(labelledCategory(QStringLiteral("x")))));
    QVERIFY(writeFile(folder + QStringLiteral("03 Site.ZQ8"), writeOldCategoryFile(labelledCategory(QStringLiteral("y")))));
    FirstStart::copyTutorialFiles(folder);
    QCOMPARE(categoryFiles(folder), QStringList{QStringLiteral("01-01-Category.nbw")});
}

// QTEST_MAIN supplies main, which builds the application object and runs the slots.
QTEST_MAIN(MigrationTest)
#include "MigrationTest.moc"
