// Category designs: which design the pages on display make, and the category
// menu's "&Design" in a running main window.
#include "CategoryFile.h"
#include "CategoryFixtures.h"
#include "FileOperations.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "pages/CategoryDesigns.h"
#include "pages/FreeformMode.h"
#include "pages/PageElements.h"
#include "workspace/CategoryDesignCommand.h"
#include "workspace/CategoryLock.h"
#include "workspace/CategoryStore.h"
#include "workspace/Columns.h"
#include "workspace/Navigation.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>

#include <optional>

namespace {

using TKind = TScriptedTalk::TKind;

// Returns the marker "<missing>" when the file can't be opened, so a before/after comparison still
// has bytes to compare.
QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Designs of the pages in tab order, and the captions of the tabs.
struct TShownCategory
{
    QList<int> designs;
    QStringList captions;
};

// Captions are read from the tab bar for the first pageCount() tabs, so this assumes the bar has
// at least that many tabs.
TShownCategory shownCategory(TPageElements& elements)
{
    TShownCategory shown;
    shown.designs = pageDesignsInTabOrder(elements);
    for (int tab = 0; tab < elements.pageCount(); ++tab)
        shown.captions << elements.tabs()->tabText(tab);
    return shown;
}

}  // namespace

// Tests how the shown pages are recognised as a category design, and the category menu's design
// command. Each test starts from init with a fresh folder, a running window showing category 1 and
// a command whose picker is scripted; cleanup ends the run.
class CategoryDesignsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    // Rebuilt by init for every test and released by cleanup, so no test sees another's window.
    std::unique_ptr<TRun> m_run;
    std::unique_ptr<TCategoryDesignCommand> m_command;
    // What the picker gives back, and the current designs it was opened with.
    std::optional<int> m_pickerAnswer;
    // Each entry is the current design the picker hook received. Tests expect {6}, the design that
    // pages 11 and 2 make, and a single entry shows the picker was opened once.
    QList<int> m_pickerCalls;

    auto& form() { return *m_run->form; }
    TPageElements& elements() { return form().pageElements(); }
    TScriptedTalk& talk() { return m_run->context.scripted; }
    QString categoryFile() { return form().columns().getCategoryFileAndPath(); }
    // pageOfTab counts from 0 while titleLine and textField take page numbers from 1, hence the
    // +1.
    int shownPage() { return elements().pageOfTab(elements().tabs()->currentIndex()) + 1; }

    // The command as the window's category menu runs it, with a scripted picker.
    void choose(std::optional<int> answer)
    {
        // The hook reads m_pickerAnswer during the click, so the answer must be set first.
        m_pickerAnswer = answer;
        m_command->mnuCategoryDesignClick();
    }

private Q_SLOTS:
    // With the C locale as default, locale-dependent formatting is the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Category 1 of column 1 is "Projects": a page of four square fields
    // captioned "Ideas" and a page of one large field, text in both.
    void init()
    {
        // Replacing the previous QTemporaryDir deletes the earlier test's folder.
        m_folder = std::make_unique<QTemporaryDir>();
        putTutorial(m_folder->path());
        startedFolder(*m_folder);
        const QString columnFile = m_folder->filePath(QStringLiteral("Column1.xml"));
        TColumn column = readColumnFile(columnFile);
        column.category(1).categoryName = QStringLiteral("Projects");
        QVERIFY(writeColumnFile(column, columnFile, false));
        TCategoryRecord record;
        record.empty = false;
        record.name = QStringLiteral("Projects");
        // Only the first of the four fields holds text ("alpha"). choicesThatChangeNothing checks
        // this text to show the page was left as it was.
        record.pages.push_back(CategoryFixtures::page(QStringLiteral("Ideas"), QStringLiteral("plans"),
                                                      "FOUR_FIELDS_SQUARES",
                                                      {CategoryFixtures::field(QStringLiteral("first"), "alpha"),
                                                       CategoryFixtures::field(QString(), ""),
                                                       CategoryFixtures::field(QString(), ""),
                                                       CategoryFixtures::field(QString(), "")}));
        record.pages.push_back(CategoryFixtures::page(QStringLiteral("-"), QString(), "ONE_FIELD",
                                                      {CategoryFixtures::field(QString(), "beta")}));
        // Written before the run starts, so startup reads this fixture rather than the tutorial's
        // category.
        QFile file(m_folder->filePath(getCategoryFilenameFromIndex1to60(1)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(writeCategoryFile(record));
        file.close();

        m_run = std::make_unique<TRun>();
        m_run->start(m_folder->path());
        m_run->runStartUpStages();
        // An emergency state after startup means the folder could not be used, and every later
        // check would be meaningless.
        QVERIFY(!form().runState().emergency);
        // Showing category 1 and finding the caption "Ideas" confirms the fixture file was the one
        // read.
        form().navigation().btnCategoryClick(1);
        QCOMPARE(form().columns().getActualCategoryIndex1to60(), 1);
        QCOMPARE(elements().tabs()->tabText(0), QStringLiteral("Ideas"));
        m_pickerAnswer.reset();
        m_pickerCalls.clear();
        // The first hook records what the picker was opened with and returns the scripted answer.
        // The second leaves the freeform mode's special modes when the command asks for it.
        m_command = std::make_unique<TCategoryDesignCommand>(
            TCategoryDesignCommand::TParts{form().runState(), form().columns(), form().categoryLock(),
                                           form().categoryStore(), elements(), form().pageTabs(),
                                           form().saveIndication()},
            TCategoryDesignCommand::THooks{[this](int current) {
                                               m_pickerCalls << current;
                                               return m_pickerAnswer;
                                           },
                                           [this]() { form().freeformMode().leaveSpecialModes(); }});
        // Cleared so messages from startup don't count in the tests' texts().
        talk().clear();
    }

    void cleanup()
    {
        // The command is released before the form it was built from.
        m_command.reset();
        // A failed QVERIFY in init returns early, so the run or its form may not exist here.
        if (m_run && m_run->form)
            form().ExitFolivo(true);
        m_run.reset();
    }

    // Page designs of notebook pages 1.. and the notebook pages (from 0) the
    // tabs show: the category design they make.
    void recognition_data()
    {
        // Each design as built, with tabs in notebook order, must be recognised as itself.
        QTest::addColumn<QList<int>>("notebook");
        QTest::addColumn<QList<int>>("tabs");
        QTest::addColumn<int>("expected");
        for (int design = 1; design <= kCategoryDesignCount; ++design) {
            const QList<int> pages = pageDesignsOfCategoryDesign(design);
            QList<int> order;
            for (int i = 0; i < pages.size(); ++i)
                order << i;
            QTest::addRow("design %d as built", design) << pages << order << design;
        }
        // This is how "Projects" is built in init, which is why the picker is opened with 6.
        QTest::newRow("four square fields, one large field") << QList<int>{11, 2} << QList<int>{0, 1} << 6;
        // Designs 2 and 3 are still recognised with their pages in another order.
        QTest::newRow("design 2's pages in another order")
            << QList<int>{2, 16, 9, 18, 21, 20} << QList<int>{0, 1, 2, 3, 4, 5} << 2;
        QTest::newRow("design 3's pages moved") << QList<int>{11, 2, 3, 5, 22, 6} << QList<int>{5, 4, 3, 2, 1, 0} << 3;
        QTest::newRow("three pages 11, 2, 2") << QList<int>{11, 2, 2} << QList<int>{0, 1, 2} << 11;
        // The same pages as design 11 in another order give 0, so for this set the order decides.
        QTest::newRow("design 11's pages in another order") << QList<int>{2, 11, 2} << QList<int>{0, 1, 2} << 0;
        QTest::newRow("four pages") << QList<int>{11, 2, 2, 2} << QList<int>{0, 1, 2, 3} << 0;
        QTest::newRow("no page") << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("six large fields but one") << QList<int>{2, 2, 2, 2, 2, 3} << QList<int>{0, 1, 2, 3, 4, 5} << 0;
        // Pages 11 and 2, the first deleted: the tab shows notebook page 2,
        // while notebook page 1 keeps design 11 until the category is read again.
        QTest::newRow("first of 11, 2 deleted") << QList<int>{11, 2} << QList<int>{1} << 4;
        QTest::newRow("pages 11, 2 swapped") << QList<int>{11, 2} << QList<int>{1, 0} << 6;
        // In tab order this is 8 then 11, which gives design 10.
        QTest::newRow("pages 8, 11 swapped") << QList<int>{11, 8} << QList<int>{1, 0} << 10;
    }
    void recognition()
    {
        QFETCH(QList<int>, notebook);
        QFETCH(QList<int>, tabs);
        QFETCH(int, expected);
        QList<int> inTabOrder;
        // Maps tabs to notebook designs: tabs {1, 0} over notebook {11, 2} give {2, 11}.
        for (int page : tabs)
            inTabOrder << notebook[page];
        // First the list overload, then the same case built in a real TPageElements.
        QCOMPARE(getCategoryDesign(inTabOrder), expected);
        if (tabs.isEmpty())
            return;  // a notebook keeps one tab at least

        QStackedWidget notebookWidget;
        QTabBar tabBar;
        TPageElements pages(&notebookWidget, &tabBar);
        // Pages are created from number 1, with each page's design taken from notebook[p - 1].
        for (int p = 1; p <= notebook.size(); ++p) {
            pages.createPage(p);
            pages.layout(p).design = uint8_t(notebook[p - 1]);
        }
        pages.setPageCount(int(notebook.size()));
        // The full notebook starts in identity order before any tab is moved.
        pages.resetPageOrder();
        // Tabs moved one by one, as a drag does it, until each shows its page.
        for (int tab = 0; tab < tabs.size(); ++tab) {
            int from = tab;
            while (pages.pageOfTab(from) != tabs[tab])
                ++from;
            pages.movePageOrder(from, tab);
        }
        // Dropping the trailing tabs stands for deleted pages. With tabs {1}, notebook page 0
        // (design 11) remains but is no longer shown.
        pages.setPageCount(int(tabs.size()));
        QCOMPARE(pageDesignsInTabOrder(pages), inTabOrder);
        QCOMPARE(getCategoryDesign(pages), expected);
    }

    // Each design built on the window: recognised at once, its pages empty
    // and unnamed, the first tab shown.
    void everyDesignIsRecognisedOnceBuilt()
    {
        // Each build replaces the previous one on the same window.
        for (int design = 1; design <= kCategoryDesignCount; ++design) {
            form().categoryStore().makeCategoryDesign(design);
            QCOMPARE(getCategoryDesign(elements()), design);
            const TShownCategory shown = shownCategory(elements());
            QCOMPARE(shown.designs, pageDesignsOfCategoryDesign(design));
            QCOMPARE(shown.captions, QStringList(shown.designs.size(), QStringLiteral("-")));
            QCOMPARE(elements().tabs()->currentIndex(), 0);
            QCOMPARE(shownPage(), 1);
            // Only page 1 is checked for emptiness.
            QVERIFY(elements().checkIfPageIsEmpty(1, QString()));
        }
        // Ids without a design change nothing.
        for (int other : {0, 12, 255}) {
            form().categoryStore().makeCategoryDesign(other);
            QCOMPARE(getCategoryDesign(elements()), kCategoryDesignCount);
        }
    }

    // Design 9 for "Projects": two empty pages, the first captioned and titled
    // with the category's name; saved and read again, the file says the same.
    void chosenDesignRebuildsTheCategory()
    {
        // The question is asked during the click, so the answer is queued before it.
        talk().queueAnswer(TAnswer::Yes);
        choose(9);
        // One picker call with 6 and one question naming the category show the command asked once.
        QCOMPARE(m_pickerCalls, QList<int>{6});
        QCOMPARE(talk().texts(TKind::Question), QStringList{categoryDesignQuestion(QStringLiteral("Projects"))});
        const TShownCategory shown = shownCategory(elements());
        // Design 9 is built as pages 19 and 24, recognised again as 9 just below.
        QCOMPARE(shown.designs, (QList<int>{19, 24}));
        QCOMPARE(shown.captions, (QStringList{QStringLiteral("Projects"), QStringLiteral("-")}));
        QCOMPARE(elements().titleLine(shownPage())->text(), QStringLiteral("Projects"));
        QCOMPARE(getCategoryDesign(elements()), 9);
        QVERIFY(form().runState().dirty.category);
        // Each tab is shown before its page's fields are checked.
        for (int tab = 0; tab < elements().pageCount(); ++tab) {
            form().categoryStore().showTab(tab);
            const int page = elements().pageOfTab(tab) + 1;
            QVERIFY2(elements().checkIfFieldsEmptyOnPageBeginningWith(page, 1, 64), qPrintable(QString::number(tab)));
        }

        // Taking the category left its file read-only (see answeringNoKeepsTheCategory). Saving
        // clears the changes and makes the file writable again.
        form().SaveCategory();
        QVERIFY(!form().runState().dirty.category);
        QVERIFY(!isFileReadOnly(categoryFile()));
        TCategoryRecord record;
        // Read straight from disk, so the saved file itself is checked, not the window.
        QCOMPARE(loadCategoryFile(categoryFile(), record), RESULT_LOADSAVEOKAY);
        QCOMPARE(record.name, QStringLiteral("Projects"));
        QCOMPARE(int(record.pages.size()), 2);
        QCOMPARE(record.pages[0].design, 19);
        QCOMPARE(record.pages[1].design, 24);
        QCOMPARE(record.pages[0].name, QStringLiteral("Projects"));
        QCOMPARE(record.pages[0].titleText, QStringLiteral("Projects"));
        for (const TCategoryPage& page : record.pages) {
            for (const TCategoryField& field : page.fields)
                QVERIFY(field.empty);
        }

        // Reading the saved category again must give the same pages, captions and title.
        form().LoadCategory();
        const TShownCategory again = shownCategory(elements());
        QCOMPARE(again.designs, shown.designs);
        QCOMPARE(again.captions, shown.captions);
        QCOMPARE(elements().titleLine(shownPage())->text(), QStringLiteral("Projects"));
    }

    // Nothing asked, nothing taken, nothing changed.
    void choicesThatChangeNothing_data()
    {
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<QString>("error");
        // 6 is the current design, so choosing it asks nothing. 0 and no answer mean nothing was
        // chosen. 12 has no design here and is refused with an error.
        QTest::newRow("the design already shown") << std::optional<int>(6) << QString();
        QTest::newRow("nothing chosen") << std::optional<int>(0) << QString();
        QTest::newRow("picker not shown") << std::optional<int>() << QString();
        QTest::newRow("an id from a newer library") << std::optional<int>(12) << unsupportedCategoryDesignMessage();
    }
    void choicesThatChangeNothing()
    {
        QFETCH(std::optional<int>, answer);
        QFETCH(QString, error);
        // Compared at the end to prove the category file was not rewritten.
        const QByteArray before = readBytes(categoryFile());
        choose(answer);
        QCOMPARE(m_pickerCalls, QList<int>{6});
        QVERIFY(talk().texts(TKind::Question).isEmpty());
        QCOMPARE(talk().texts(TKind::Error), error.isEmpty() ? QStringList() : QStringList{error});
        // Captions and the first field's "alpha" show that the fixture's pages are still on
        // display.
        QCOMPARE(shownCategory(elements()).captions, (QStringList{QStringLiteral("Ideas"), QStringLiteral("-")}));
        QCOMPARE(elements().textField(shownPage(), 1)->toPlainText(), QStringLiteral("alpha"));
        QVERIFY(!form().runState().dirty.category);
        QVERIFY(!isFileReadOnly(categoryFile()));
        QCOMPARE(readBytes(categoryFile()), before);
    }

    // No to the question: the pages stay, and the category is taken only if
    // it was before.
    void answeringNoKeepsTheCategory_data()
    {
        QTest::addColumn<bool>("changedBefore");
        QTest::newRow("unchanged category") << false;
        QTest::newRow("category with changes") << true;
    }
    void answeringNoKeepsTheCategory()
    {
        QFETCH(bool, changedBefore);
        // Taking the category and editing a field gives it unsaved changes and a read-only file.
        if (changedBefore) {
            QVERIFY(form().categoryLock().lockActualCategory());
            elements().textField(shownPage(), 1)->setPlainText(QStringLiteral("gamma"));
        }
        talk().queueAnswer(TAnswer::No);
        // 11 differs from the current 6, so the question is asked.
        choose(11);
        QCOMPARE(talk().texts(TKind::Question).size(), 1);
        QCOMPARE(shownCategory(elements()).designs, (QList<int>{11, 2}));
        QCOMPARE(elements().textField(shownPage(), 1)->toPlainText(),
                 changedBefore ? QStringLiteral("gamma") : QStringLiteral("alpha"));
        // Answering No must keep both the changes and the lock when they existed. It must leave
        // neither behind when they didn't.
        QCOMPARE(form().runState().dirty.category, changedBefore);
        QCOMPARE(isFileReadOnly(categoryFile()), changedBefore);
    }

    // Another instance renamed the category and saved it meanwhile: taking it
    // reads both files again, and the question is about what they now hold.
    void questionComesAfterTheLockReadTheFileAgain()
    {
        // Renames the category in the column file, as another instance would.
        const QString columnFile = m_folder->filePath(QStringLiteral("Column1.xml"));
        TColumn column = readColumnFile(columnFile);
        column.category(1).categoryName = QStringLiteral("Renamed");
        QVERIFY(writeColumnFile(column, columnFile, false));
        QFile columnBytes(columnFile);
        QVERIFY(columnBytes.open(QIODevice::ReadWrite));
        // Moving the times 5 seconds ahead makes the files look newer than what the run read at
        // startup.
        QVERIFY(columnBytes.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        columnBytes.close();
        TCategoryRecord record;
        QCOMPARE(loadCategoryFile(categoryFile(), record), RESULT_LOADSAVEOKAY);
        // The first page's new caption shows whether the category file was read again.
        record.pages[0].name = QStringLiteral("Elsewhere");
        QFile file(categoryFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(writeCategoryFile(record));
        file.close();
        // A later time than the one read, as another save gives it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();

        talk().queueAnswer(TAnswer::No);
        // Answering No keeps the category's pages, so the only change comes from reading the files
        // again.
        choose(4);
        // The question names "Renamed": the name was read after the category was taken.
        QCOMPARE(talk().texts(TKind::Question), QStringList{categoryDesignQuestion(QStringLiteral("Renamed"))});
        // The caption from the rewritten file is shown even though the answer was No.
        QCOMPARE(elements().tabs()->tabText(0), QStringLiteral("Elsewhere"));
        // Neither changes nor a lock remain after No, since none existed before.
        QVERIFY(!form().runState().dirty.category);
        QVERIFY(!isFileReadOnly(categoryFile()));
    }

    // An emptied category, like a new one, gets the default design through
    // the same builder: four square fields, then one large field, tabs "-".
    void emptiedCategoryGetsTheDefaultDesign()
    {
        // The empty category shows only "-" captions and no text in the first field.
        form().categoryStore().showEmptyForm();
        const TShownCategory shown = shownCategory(elements());
        QCOMPARE(getCategoryDesign(elements()), kDefaultCategoryDesign);
        QCOMPARE(shown.designs, pageDesignsOfCategoryDesign(kDefaultCategoryDesign));
        QCOMPARE(shown.captions, (QStringList{QStringLiteral("-"), QStringLiteral("-")}));
        QVERIFY(elements().textField(shownPage(), 1)->toPlainText().isEmpty());

        // A category never used is read from its empty file the same way.
        form().navigation().btnCategoryClick(20);
        QCOMPARE(form().columns().getActualCategoryIndex1to60(), 20);
        QVERIFY(readBytes(categoryFile()).contains("<FolivoCategoryIsEmpty> = \"TRUE\""));
        QCOMPARE(getCategoryDesign(elements()), kDefaultCategoryDesign);
        QCOMPARE(shownCategory(elements()).captions, (QStringList{QStringLiteral("-"), QStringLiteral("-")}));
    }

    // A picture for a person to look at: the window after design 11 was chosen.
    void screenshot()
    {
        // Runs only when the variable names a folder, so ordinary test runs write no picture.
        const QString folder = qEnvironmentVariable("FV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("FV_SCREENSHOT_DIR names no folder");
        QVERIFY(QDir().mkpath(folder));
        form().show();
        // Waiting for exposure lets the window paint before grab() copies it.
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        talk().queueAnswer(TAnswer::Yes);
        choose(11);
        // Design 11 is built as pages 11, 2, 2, as the recognition data expects.
        QCOMPARE(shownCategory(elements()).designs, (QList<int>{11, 2, 2}));
        QVERIFY(form().grab().save(QDir(folder).filePath(QStringLiteral("category-design-11.png"))));
    }
};

// Provides main(). Including the moc output is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(CategoryDesignsTest)
#include "CategoryDesignsTest.moc"
