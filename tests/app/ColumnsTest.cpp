/*
 * Tests the column store and the plugin settings against a temporary folder or a fixed path. One
 * group checks how a selection of column and row maps to the neighbouring category files and to
 * the name and colour shown. Another checks that a missing column file is created and that two
 * stores on one folder merge their saves. The last checks a failing save and a damaged plugin
 * file. Each test builds a TTestContext first, whose recorded dialogs, queued answers, sleeps and
 * emergency exits the assertions read. The TRunState given to a store holds the dirty and
 * save-error flags that the test sets and checks.
 */
#include "LoadSaveColumn.h"
#include "RunState.h"
#include "TestContext.h"
#include "shell/PluginSettings.h"
#include "workspace/Columns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ColumnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Column 1 row 20 is the last row of its column, so the category below continues at column 2
    // row 1, while the one above stays in column 1.
    void neighboursCrossColumnsAndStopAtTheEnds()
    {
        TTestContext context;
        TRunState state;
        TColumns columns("/data", state);
        columns.setSelection(1, 20);
        QCOMPARE(columns.getCategoryBelow(), QStringLiteral("02-01-Category.nbw"));
        QCOMPARE(columns.getCategoryAbove(), QStringLiteral("01-19-Category.nbw"));
        QCOMPARE(columns.getCategoryFileAndPath(), QStringLiteral("/data/01-20-Category.nbw"));
        // While the selection and its neighbours are in range, no message box is shown.
        QVERIFY(context.scripted.boxes().isEmpty());

        columns.setSelection(1, 1);
        // Row 1 of column 1 has no category above it, so a fixed placeholder comes back instead of
        // a file name.
        QCOMPARE(columns.getCategoryAbove(), QStringLiteral("Not Available"));
        columns.setSelection(3, 20);
        // Column 3 row 20 is the last index, 60, so there is nothing below it.
        QCOMPARE(columns.getActualCategoryIndex1to60(), 60);
        QCOMPARE(columns.getCategoryBelow(), QStringLiteral("Not Available"));
        // Each of the two out-of-range lookups reports the same error once, which gives exactly
        // two texts.
        QCOMPARE(context.scripted.texts(TScriptedTalk::TKind::Error),
                 QStringList(2, "Exception in getCategoryFilenameFromIndex1to60!"));
    }

    void nameAndColourOfTheSelection()
    {
        TTestContext context;
        TRunState state;
        TColumns columns("/data", state);
        // Puts the default content into column 2 in memory, so no file is read.
        columns.column(2) = defaultColumn(2);
        columns.setSelection(2, 1);
        QCOMPARE(columns.getCategoryName(), QStringLiteral("Column two"));
        QCOMPARE(columns.getCategoryColorAsString(), QStringLiteral("GREEN"));
        // 77 matches no colour the store names, so the colour text falls back to "NORMAL".
        columns.column(2).category(1).categoryColor = 77;
        QCOMPARE(columns.getCategoryColorAsString(), QStringLiteral("NORMAL"));
        // Column 4 is out of range: the name comes back empty and an error is reported, which is
        // checked only by its opening words.
        columns.setSelection(4, 1);
        QCOMPARE(columns.getCategoryName(), QString());
        QVERIFY(context.scripted.texts(TScriptedTalk::TKind::Error)
                    .value(0)
                    .startsWith("Error in getCategoryName! Folivo Category Name not found!"));
    }

    void missingColumnFileIsCreatedWithNumberedNames()
    {
        TTestContext context;
        QTemporaryDir dir;
        TRunState state;
        TColumns columns(dir.path(), state);
        // The fresh temporary folder has no Column2.xml, so loading writes one in which each
        // category is named after its row number.
        columns.loadColumn2();
        // The file was just written, so the column is not marked as still to be saved.
        QVERIFY(!state.dirty.column2);
        QCOMPARE(columns.column(2).category(7).categoryName, QStringLiteral("7"));
        QCOMPARE(readColumnFile(dir.filePath("Column2.xml")).category(20).categoryName, QStringLiteral("20"));
        QVERIFY(columns.timestamp(2) > 0);
        // Only the column file appears in the folder, with no backup or temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Column2.xml"}));
    }

    // Two windows on one folder, the second saving from the copy it read before
    // the first one's save: nothing of the first is written over, and where both
    // changed one category the user is told.
    void saveFromAnOlderCopyMergesTheOtherSave()
    {
        TTestContext context;
        QTemporaryDir dir;
        QVERIFY(writeColumnFile(defaultColumn(1), dir.filePath("Column1.xml"), false));
        TRunState firstState;
        TRunState secondState;
        TColumns first(dir.path(), firstState);
        TColumns second(dir.path(), secondState);
        // Both stores load before either one saves, so the second store's copy is older than the
        // first store's save.
        first.loadColumn(1);
        second.loadColumn(1);

        first.column(1).category(2).categoryName = "First";
        first.column(1).category(4).categoryName = "First four";
        firstState.dirty.column1 = true;
        first.saveColumn(1);
        QVERIFY(!firstState.dirty.column1);

        second.column(1).category(3).categoryName = "Second";
        second.column(1).category(4).categoryName = "Second four";
        second.column(1).category(5).categoryColor = CATEGORYRED;
        secondState.dirty.column1 = true;
        // The file has changed since the second store read it. Its changes are merged with the
        // first store's changes, and on category 4, which both stores changed, the second store's
        // value wins.
        second.saveColumn(1);
        QVERIFY(!secondState.dirty.column1);

        const TColumn saved = readColumnFile(dir.filePath("Column1.xml"));
        QCOMPARE(saved.category(2).categoryName, QStringLiteral("First"));
        QCOMPARE(saved.category(3).categoryName, QStringLiteral("Second"));
        QCOMPARE(saved.category(4).categoryName, QStringLiteral("Second four"));
        QCOMPARE(saved.category(5).categoryColor, uint8_t(CATEGORYRED));
        // The merge also updates the second store's memory with the first store's change to
        // category 2.
        QCOMPARE(second.column(1).category(2).categoryName, QStringLiteral("First"));
        QCOMPARE(context.scripted.texts(TScriptedTalk::TKind::Error),
                 QStringList{"Another Folivo window changed the categories First four at the same time. Your "
                             "change replaces theirs."});

        // The first one's next save starts from the merged file in turn.
        first.column(1).category(6).categoryName = "First six";
        firstState.dirty.column1 = true;
        first.saveColumn(1);
        const TColumn again = readColumnFile(dir.filePath("Column1.xml"));
        QCOMPARE(again.category(3).categoryName, QStringLiteral("Second"));
        QCOMPARE(again.category(6).categoryName, QStringLiteral("First six"));
        // Since its last save the first store changed only category 6, so there is no new conflict
        // and still only one error text.
        QCOMPARE(context.scripted.texts(TScriptedTalk::TKind::Error).size(), 1);
    }

    void failedColumnSaveAsksOnceAndKeepsTheRecord()
    {
        TTestContext context;
        QTemporaryDir dir;
        TRunState state;
        // The folder "gone" does not exist inside the temporary folder, so every write fails.
        TColumns columns(dir.filePath("gone"), state);
        columns.column(1) = defaultColumn(1);
        state.dirty.column1 = true;
        // The one queued Yes answer makes the store retry once. The retry fails too and is asked
        // about again, which gives two questions and two recorded waits.
        context.scripted.queueAnswer(TAnswer::Yes);  // try again once
        columns.saveColumn1();
        QVERIFY(state.SaveErrorShown);
        // After a failed save, exiting without saving becomes available.
        QVERIFY(state.exitNoSaveEnabled);
        QVERIFY(state.dirty.column1);  // still to be saved, at the latest on the way out
        QCOMPARE(context.scripted.texts(TScriptedTalk::TKind::Question).size(), 2);
        QCOMPARE(context.sleeps, QList<int>({10000, 10000}));

        // Later failures of the same streak neither wait nor ask.
        context.scripted.clear();
        context.sleeps.clear();
        state.dirty.column1 = true;
        columns.saveColumn1();
        QVERIFY(context.scripted.boxes().isEmpty());
        QVERIFY(context.sleeps.isEmpty());
        // Failed saves leave the column in memory unchanged.
        QCOMPARE(columns.column(1).category(1).categoryName, QStringLiteral("Tutorial"));
    }

    void declinedPluginRepairIsNeverSaved()
    {
        TTestContext context;
        QTemporaryDir dir;
        TRunState state;
        const QString file = dir.filePath("Plugins.xml");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The Plugin element is never closed, so the file loads as damaged.
        out.write("<?xml?>\r\n<!-- -->\r\n<FolivoPlugins>\r\n    <Plugin id = \"1\" >\r\n"
                  "        <PluginName>     = \"Calculator\" </PluginName>\r\n</FolivoPlugins>\r\n");
        out.close();
        TPluginSettings plugins(dir.path(), state);
        plugins.loadPlugins();  // damaged; the scripted user declines twice
        // Declining the repair does not force an emergency exit.
        QCOMPARE(context.emergencyExits, 0);
        QVERIFY(plugins.isFileDamaged());
        state.dirty.plugins = true;
        // Even with the dirty flag set, saving leaves the damaged file as it is, so the plugin's
        // entry is still there.
        plugins.savePlugins();
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.readAll().contains("Calculator"));

        TRunState fresh;
        TPluginSettings created(dir.filePath("new"), fresh);
        // The folder is created after the store is built but before it loads.
        QDir().mkpath(dir.filePath("new"));
        created.loadPlugins();
        QVERIFY(QFile::exists(dir.filePath("new/Plugins.xml")));
        // A newly created plugin file counts as saved.
        QVERIFY(!fresh.dirty.plugins);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(ColumnsTest)
#include "ColumnsTest.moc"
