/*
 * Drives the main window through its navigation and page tabs: switching categories and columns,
 * inserting, dragging, deleting and renaming pages. It then checks the bar and what lands in the
 * category files on disk. NavigationTest builds a full run on a fresh temporary folder in init and
 * ends it in cleanup, so every test starts from the same state. LeavingTest builds
 * TNavigationParts, a navigation with its collaborators but no window, and replaces its steps with
 * hooks that record calls. That lets the order of remember, save, reload and load be compared as a
 * list. main runs both test objects under one QApplication and combines their results into the
 * exit status.
 */
#include "CategoryFile.h"
#include "TestFiles.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "pages/PageElements.h"
#include "workspace/CategoryButtons.h"
#include "workspace/Columns.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"
#include "workspace/UserSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Collects the caption of every tab in index order, so a whole bar can be compared in one
// QCOMPARE.
QStringList tabCaptions(const QTabBar* tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    return captions;
}

// Reads a category file and lists its page names in stored order. Any result other than
// RESULT_LOADSAVEOKAY gives a single marker entry, so a comparison fails showing that marker
// instead of an empty list.
QStringList pageNames(const QString& file)
{
    TCategoryRecord record;
    if (loadCategoryFile(file, record) != RESULT_LOADSAVEOKAY)
        return {"<unreadable>"};
    QStringList names;
    for (const TCategoryPage& page : record.pages)
        names << page.name;
    return names;
}

}  // namespace

// Each test works on the running main window; m_folder and m_run are replaced in init and m_run is
// released in cleanup.
class NavigationTest : public QObject
{
    Q_OBJECT

private:
    // Owns the folder the run works in. cleanup only resets m_run, so the old folder is destroyed
    // when the next init assigns a new one.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TRun> m_run;

    // Valid only between init and cleanup, while m_run holds a started run.
    TMainWindow& form() { return *m_run->form; }
    QTabBar* tabs() { return form().pageElements().tabs(); }
    // Path of the file for the given column and category inside this test's folder.
    QString categoryFile(int column, int category)
    {
        return m_folder->filePath(categoryFileName(column, category));
    }

private Q_SLOTS:
    // Makes the C locale the default, so formatted text does not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Every test on a folder of its own that has been started once.
    void init()
    {
        // A new temporary folder per test, so files written by one test cannot reach the next.
        m_folder = std::make_unique<QTemporaryDir>();
        putTutorial(m_folder->path());
        startedFolder(*m_folder);
        m_run = std::make_unique<TRun>();
        m_run->start(m_folder->path());
        // The start-up stages must have run before the form is used. An emergency state here means
        // start-up failed, and the failed QVERIFY stops the test.
        m_run->runStartUpStages();
        QVERIFY(!form().runState().emergency);
    }

    void cleanup()
    {
        // The form exits first and the run is released after. form() dereferences m_run, so m_run
        // must still exist while ExitFolivo runs.
        form().ExitFolivo(true);
        m_run.reset();
    }

    // Leaving column 1 from category 2 on its second tab and coming back must restore both. Column
    // 2 opens at category 1, and returning lands on category 2 and tab index 1 again.
    void columnSwitchReturnsToCategoryAndTab()
    {
        TNavigation& navigation = form().navigation();
        navigation.btnCategoryClick(2);
        QCOMPARE(navigation.selectedCategory(), 2);
        QCOMPARE(tabs()->currentIndex(), 0);
        form().pageTabs().showPage(1);

        navigation.imgArrowDownClick();
        QCOMPARE(navigation.selectedColumn(), 2);
        QCOMPARE(navigation.selectedCategory(), 1);
        QCOMPARE(form().categoryButtons().button(1)->text(), QStringLiteral("Column two"));
        // In column 2 both arrows are shown, while on column 1 the up arrow is hidden.
        QVERIFY(form().categoryButtons().arrowUp()->isVisibleTo(&form()));
        QVERIFY(form().categoryButtons().arrowDown()->isVisibleTo(&form()));

        navigation.imgArrowUpClick();
        QCOMPARE(navigation.selectedColumn(), 1);
        QCOMPARE(navigation.selectedCategory(), 2);
        QCOMPARE(tabs()->currentIndex(), 1);
        QVERIFY(!form().categoryButtons().arrowUp()->isVisibleTo(&form()));
        QCOMPARE(form().categoryButtons().button(2)->text(), QStringLiteral("Examples"));
    }

    void rememberedPageBeyondTheCategoryOpensTheFirstTab()
    {
        // A remembered page of 9 lies past the tabs of the category, so selecting column 3 falls
        // back to tab 0. Column 3 shows no down arrow.
        form().user().userColumn3.columnLastSelectedPage = 9;
        form().navigation().selectColumn3();
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(!form().categoryButtons().arrowDown()->isVisibleTo(&form()));
    }

    void insertedPageStandsRightOfTheSelectedOne()
    {
        // At least five tabs are needed so the insert after index 2 lands inside the bar. With tab
        // 2 selected, the new tab, captioned "-", takes index 3 and becomes current.
        QVERIFY(tabs()->count() >= 5);
        const QStringList before = tabCaptions(tabs());
        form().pageTabs().showPage(2);
        form().pageTabs().InsertPage();
        QCOMPARE(tabs()->count(), before.size() + 1);
        QCOMPARE(tabs()->currentIndex(), 3);
        QStringList expected = before;
        expected.insert(3, "-");
        QCOMPARE(tabCaptions(tabs()), expected);
        // pageOfTab gives the page behind a tab; layout and textField are called with one added to
        // it, as everywhere in these tests.
        const int page = form().pageElements().pageOfTab(3) + 1;
        // The new page uses the ONE_FIELD design, and its single field is visible and empty.
        QCOMPARE(form().pageElements().layout(page).design, uint8_t(pageDesignFromName("ONE_FIELD")));
        QTextEdit* field = form().pageElements().textField(page, 1);
        QVERIFY(field && field->isVisibleTo(&form()) && field->toPlainText().isEmpty());

        form().SaveCategory();
        // The saved file must list the page names exactly as the bar shows them, the inserted page
        // included.
        QCOMPARE(pageNames(categoryFile(1, 1)), expected);
    }

    // Moving tab 1 to position 4 by dragging leaves the other pages in their
    // order, shifted left by one; each page keeps its own fields in the file.
    void draggedTabCarriesItsOwnPage()
    {
        const QString file = categoryFile(1, 1);
        TCategoryRecord before;
        QCOMPARE(loadCategoryFile(file, before), RESULT_LOADSAVEOKAY);
        QVERIFY(before.pages.size() >= 4);
        tabs()->moveTab(0, 3);  // what a drag does, with its tabMoved signal
        // The moved tab stays current at its new index 3 and marks the category dirty, so
        // SaveCategory writes the new order.
        QCOMPARE(tabs()->currentIndex(), 3);
        QVERIFY(form().runState().dirty.category);
        form().SaveCategory();

        TCategoryRecord after;
        QCOMPARE(loadCategoryFile(file, after), RESULT_LOADSAVEOKAY);
        QCOMPARE(after.pages.size(), before.pages.size());
        // order[i] is the old index of the page now at position i: old pages 1, 2 and 3 shift to
        // 0..2, and old page 0 lands at 3.
        const std::vector<size_t> order{1, 2, 3, 0};
        for (size_t i = 0; i < order.size(); ++i) {
            QCOMPARE(after.pages[i].name, before.pages[order[i]].name);
            QCOMPARE(after.pages[i].titleText, before.pages[order[i]].titleText);
            QCOMPARE(after.pages[i].fields, before.pages[order[i]].fields);
        }
        // Pages past the fourth are compared whole, since the move must not touch them.
        for (size_t i = 4; i < before.pages.size(); ++i)
            QCOMPARE(after.pages[i], before.pages[i]);

        // And read back in that order.
        form().LoadCategory();
        // After reloading, the old second page heads the bar and the old first page sits at index
        // 3.
        QCOMPARE(tabs()->tabText(0), before.pages[1].name);
        QCOMPARE(tabs()->tabText(3), before.pages[0].name);
    }

    // A drag with the mouse moves the caption step by step while the button is
    // down; the tab under the mouse stays the dragged one and, dropped two
    // places further, every caption still shows its own page.
    void mouseDragMovesOneTabOnly()
    {
        QTabBar* bar = tabs();
        QVERIFY(bar->count() >= 4);
        // The window must be shown and exposed, so the tab rectangles have real geometry for the
        // mouse events.
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        const QStringList before = tabCaptions(bar);
        TCategoryRecord onDisk;
        QCOMPARE(loadCategoryFile(categoryFile(1, 1), onDisk), RESULT_LOADSAVEOKAY);

        const QPoint start = bar->tabRect(0).center();
        // The end point is a quarter of a tab width right of the centre of tab 2; the expected
        // captions have entry 0 moved to index 2.
        const QPoint end = bar->tabRect(2).center() + QPoint(bar->tabRect(2).width() / 4, 0);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
        // Twelve moves, 5 ms apart, carry the mouse from start to end while the button stays down.
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(bar, start + (end - start) * step / 12, 5);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
        QStringList expected = before;
        expected.move(0, 2);
        // The bar slides the dropped tab into place before it moves it.
        QTRY_COMPARE_WITH_TIMEOUT(tabCaptions(bar), expected, 10000);
        form().SaveCategory();
        TCategoryRecord saved;
        QCOMPARE(loadCategoryFile(categoryFile(1, 1), saved), RESULT_LOADSAVEOKAY);
        // Old pages 1 and 2 move left by one, old page 0 takes index 2, and page 3 stays where it
        // was.
        const std::vector<size_t> order{1, 2, 0, 3};
        for (size_t i = 0; i < order.size(); ++i) {
            QCOMPARE(saved.pages[i].name, onDisk.pages[order[i]].name);
            QCOMPARE(saved.pages[i].fields, onDisk.pages[order[i]].fields);
        }
    }

    // An inserted empty page is deleted without a question. The next delete hits a page with
    // content: it asks once, with the caption in the text, and the queued No keeps the tab count.
    void deletingAsksOnlyForPagesWithContent()
    {
        TPageTabs& pageTabs = form().pageTabs();
        pageTabs.InsertPage();  // empty: goes without a question
        const int count = tabs()->count();
        pageTabs.mnuDeletePageClick();
        QCOMPARE(tabs()->count(), count - 1);
        // texts(Question) records each question shown, so an empty list means none was asked.
        QVERIFY(m_run->context.scripted.texts(TScriptedTalk::TKind::Question).isEmpty());

        const QString caption = tabs()->tabText(tabs()->currentIndex());
        // The scripted talk answers the next question with No, so the page must stay.
        m_run->context.scripted.queueAnswer(TAnswer::No);
        pageTabs.mnuDeletePageClick();
        QCOMPARE(m_run->context.scripted.texts(TScriptedTalk::TKind::Question),
                 QStringList({QStringLiteral("Do you really want to delete the Page '%1'?").arg(caption)}));
        QCOMPARE(tabs()->count(), count - 1);
    }

    void theLastPageCannotBeDeleted()
    {
        TPageTabs& pageTabs = form().pageTabs();
        // Pages are deleted with a queued Yes each time until one tab remains. After that the
        // delete icon is disabled with its tooltip, and a further delete leaves the count at 1.
        form().navigation().btnCategoryClick(5);  // an empty category: its default pages
        while (tabs()->count() > 1) {
            m_run->context.scripted.queueAnswer(TAnswer::Yes);
            pageTabs.mnuDeletePageClick();
        }
        auto* deleteIcon = form().findChild<QToolButton*>("imgDeleteTab");
        QVERIFY(!deleteIcon->isEnabled());
        QCOMPARE(deleteIcon->toolTip(), QStringLiteral("Delete Page not possible, one Page has to remain"));
        pageTabs.mnuDeletePageClick();
        QCOMPARE(tabs()->count(), 1);
        // pagesMenuState is called directly with values instead of the window's tabs; with the
        // arguments shown, each of the five actions must come out disabled.
        QVERIFY(!pagesMenuState(1, 0, false, false, false).deletePage);
        QVERIFY(!pagesMenuState(50, 3, false, false, true).insertPage);
        QVERIFY(!pagesMenuState(50, 3, false, false, true).paste);
        QVERIFY(!pagesMenuState(5, 4, false, false, false).moveRight);
        QVERIFY(!pagesMenuState(5, 0, false, false, false).moveLeft);
    }

    // The bar under the pages leads to tabs out of sight; while every tab fits it is hidden.
    void scrollBarOnlyWhileTheTabsDoNotFit()
    {
        TPageTabs& pageTabs = form().pageTabs();
        auto* bar = form().findChild<QScrollBar*>("ScrollBar");
        QVERIFY(bar);
        // fits compares the width the bar asks for with the width it has; the scroll bar's
        // visibility must follow it.
        auto fits = [this]() { return tabs()->sizeHint().width() <= tabs()->width(); };
        QVERIFY(fits());
        QVERIFY(!bar->isVisibleTo(&form()));
        // The limit of 50 inserts stops the loop if the tabs never overflow, and the next check
        // then fails.
        while (fits() && tabs()->count() < 50)
            pageTabs.InsertPage();
        QVERIFY(!fits());
        QVERIFY(bar->isVisibleTo(&form()));
        // Deleting stops at the first count that fits again, where the scroll bar must be hidden.
        while (!fits())
            pageTabs.mnuDeletePageClick();  // the new pages are empty: no question
        QVERIFY(!bar->isVisibleTo(&form()));
    }

    // Return in the rename box ends renaming and sets both the tab caption and the page's title
    // line. An empty name turns the caption into "-" while the title line keeps "Travel".
    void renamingAPage()
    {
        TPageTabs& pageTabs = form().pageTabs();
        pageTabs.InsertPage();
        const int page = form().pageElements().pageOfTab(tabs()->currentIndex()) + 1;
        pageTabs.renamePage();
        QVERIFY(pageTabs.isRenaming());
        pageTabs.renameBox()->setText("Travel");
        QTest::keyClick(pageTabs.renameBox(), Qt::Key_Return);
        QVERIFY(!pageTabs.isRenaming());
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), QStringLiteral("Travel"));
        QCOMPARE(form().pageElements().titleLine(page)->text(), QStringLiteral("Travel"));

        pageTabs.renamePage();
        pageTabs.renameBox()->clear();
        // RenameFinished is called directly here instead of a key press in the box.
        pageTabs.RenameFinished();
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), QStringLiteral("-"));
        QCOMPARE(form().pageElements().titleLine(page)->text(), QStringLiteral("Travel"));
    }

    void autoHideKeepsTheSelectedUnnamedCategory()
    {
        // Category 7 gets no name and auto-hide is on. While it is selected its button stays
        // visible; after switching to category 1 it is hidden, while named category 2 stays shown.
        form().columns().column(1).category(7).categoryName.clear();
        form().user().userCategoriesAutoHide = true;
        form().navigation().btnCategoryClick(7);
        TCategoryButtons& buttons = form().categoryButtons();
        QVERIFY(!buttons.button(7)->isHidden());
        form().navigation().btnCategoryClick(1);
        QVERIFY(buttons.button(7)->isHidden());
        QVERIFY(!buttons.button(2)->isHidden());
    }

    // Leaving a changed category, its save runs while the next one is read:
    // then its file holds the change, also when the next category had no file
    // yet. A save that fails brings the category left back with its text.
    void leavingSavesWhileTheNextCategoryIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("next one read") << "read";
        QTest::newRow("next one without a file") << "missing";
        QTest::newRow("save fails") << "fails";
    }
    void leavingSavesWhileTheNextCategoryIsShown()
    {
        QFETCH(QString, kind);
        form().show();
        TNavigation& navigation = form().navigation();
        const QString left = categoryFile(1, 1);
        const QString next = categoryFile(1, 4);
        // In the "missing" case the next category's file is removed before leaving, so there is
        // nothing to read for it.
        if (kind == "missing")
            QVERIFY(QFile::remove(next));
        // Returns field 1 of the page under the current tab. It is looked up again on each call,
        // since the shown page changes with every switch.
        const auto firstField = [this]() {
            return form().pageElements().textField(form().pageElements().pageOfTab(tabs()->currentIndex()) + 1, 1);
        };
        form().pageTabs().showPage(1);
        // Typing into the field marks the category dirty, which makes leaving it save.
        QTest::keyClicks(firstField(), "KEEP");
        QVERIFY(form().runState().dirty.category);
        if (kind == "fails")
            m_run->context.failRename = [](int, const QString&, const QString&) { return true; };
        navigation.btnCategoryClick(4);
        m_run->context.failRename = nullptr;

        if (kind == "fails") {
            // The program ends, showing the category left with its text.
            QVERIFY(form().runState().emergency);
            // One ending is recorded, and the typed text is still in the field but not in the
            // category file left.
            QCOMPARE(m_run->endings.size(), 1);
            QCOMPARE(navigation.selectedCategory(), 1);
            QCOMPARE(tabs()->currentIndex(), 1);
            QVERIFY(firstField()->toPlainText().contains("KEEP"));
            QVERIFY(!readAll(left).contains("KEEP"));
            const QString message = m_run->context.scripted.texts(TScriptedTalk::TKind::Error).value(0);
            // The error text holds a path inside the test folder. The part from the folder path up
            // to the first CR LF is taken as that file's path, and the file must hold the typed
            // text.
            const QString temp = message.mid(message.indexOf(m_folder->path())).section("\r\n", 0, 0);
            QVERIFY2(readAll(temp).contains("KEEP"), qPrintable(message));
            return;
        }
        QCOMPARE(navigation.selectedCategory(), 4);
        QVERIFY(!form().runState().dirty.category);
        QVERIFY(readAll(left).contains("KEEP"));
        TCategoryRecord shown;
        QCOMPARE(loadCategoryFile(next, shown), RESULT_LOADSAVEOKAY);
        // A category whose file is empty shows 2 tabs; otherwise there is one tab per stored page.
        QCOMPARE(tabs()->count(), shown.empty ? 2 : int(shown.pages.size()));
        navigation.btnCategoryClick(1);
        // Returning to category 1 opens tab 0. The typed text must have come back from the file.
        QCOMPARE(tabs()->currentIndex(), 0);
        form().pageTabs().showPage(1);
        QVERIFY(firstField()->toPlainText().contains("KEEP"));
    }

    void keyboardNavigation()
    {
        // Alt with Right or Left steps through the tabs. Alt+Down goes to the next category and
        // puts the window's focus on its first element. Ctrl+2 switches to column 2, and Ctrl+Up
        // from there ends in column 1 at category 20.
        form().show();
        QTabBar* tabBar = tabs();
        form().pageTabs().showPage(0);
        QWidget* target = form().pageElements().getFirstElementOfPage(form().pageElements().pageOfTab(0) + 1);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(tabBar->currentIndex(), 1);
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(tabBar->currentIndex(), 0);
        QTest::keyClick(target, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(form().navigation().selectedCategory(), 2);
        QWidget* first = form().pageElements().getFirstElementOfPage(form().pageElements().pageOfTab(0) + 1);
        QCOMPARE(form().focusWidget(), first);  // the window's focus, active or not
        QTest::keyClick(first, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(form().navigation().selectedColumn(), 2);
        QTest::keyClick(form().focusWidget(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(form().navigation().selectedColumn(), 1);
        QCOMPARE(form().navigation().selectedCategory(), 20);
    }
};

// The navigation with the parts it moves, on column 1, category 1, without a window.
struct TNavigationParts
{
    // Column 1 gets its default contents and the selection starts at column 1, category 1, before
    // any test changes it.
    TNavigationParts()
    {
        columns.column(1) = defaultColumn(1);
        columns.setSelection(1, 1);
    }
    // Members are built in declaration order. dir and state therefore exist before settings and
    // columns take them, and the page parts exist before pageTabs and navigation refer to them;
    // reordering would hand over unbuilt objects.
    TTestContext context;
    QTemporaryDir dir;
    TRunState state;
    TUserSettings settings{dir.path(), state};
    TColumns columns{dir.path(), state};
    TCategoryButtons buttons;
    QStackedWidget notebook;
    QTabBar tabBar;
    TPageElements elements{&notebook, &tabBar};
    TPageTabs pageTabs{elements, nullptr, nullptr, nullptr};
    TNavigation navigation{settings, columns, buttons, pageTabs};
};

// Leaving a category whose save fails keeps the user where they are.
class LeavingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedSaveKeepsTheCategory()
    {
        // Each save leaves the category unsaved, so none of the three attempts to leave (category
        // click, column switch, next category) may load or move. One save is tried per attempt,
        // three in all.
        TNavigationParts parts;
        TNavigation& navigation = parts.navigation;
        int saves = 0;
        int loads = 0;
        TNavigation::THooks hooks;
        hooks.SaveCategory = [&]() { ++saves; };
        hooks.categoryUnsaved = [&]() { return true; };
        hooks.LoadCategory = [&]() { ++loads; };
        navigation.setHooks(hooks);

        navigation.btnCategoryClick(3);
        navigation.selectColumn(2);
        navigation.selectNextCategory();
        QCOMPARE(saves, 3);
        QCOMPARE(loads, 0);
        QCOMPARE(navigation.selectedColumn(), 1);
        QCOMPARE(navigation.selectedCategory(), 1);
    }

    // Every way into another column leaves the shown one alike, and reads the
    // column files again only after the category left is saved, before the
    // other column is shown from them.
    void everyWayIntoAnotherColumnLeavesAlike_data()
    {
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<int>("fromCategory");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("toColumn");
        // Stepping next past category 20 or previous before category 1 crosses into the
        // neighbouring column, just like the arrows and the column key.
        QTest::newRow("arrow down") << 1 << 3 << "arrow down" << 2;
        QTest::newRow("arrow up") << 2 << 5 << "arrow up" << 1;
        QTest::newRow("column key") << 1 << 1 << "column key" << 3;
        QTest::newRow("next past category 20") << 1 << 20 << "next" << 2;
        QTest::newRow("previous before category 1") << 3 << 1 << "previous" << 2;
    }
    void everyWayIntoAnotherColumnLeavesAlike()
    {
        QFETCH(int, fromColumn);
        QFETCH(int, fromCategory);
        QFETCH(QString, way);
        QFETCH(int, toColumn);
        TNavigationParts parts;
        TNavigation& navigation = parts.navigation;
        parts.columns.setSelection(fromColumn, fromCategory);
        QStringList calls;
        TNavigation::THooks hooks;
        // Each hook appends its name, so calls records the order. The load entry carries the
        // column selected at that moment, which shows the column was switched before loading.
        hooks.rememberPosition = [&]() { calls << "remember"; };
        hooks.saveUserData = [&]() { calls << "save settings"; };
        hooks.leaveSpecialModes = [&]() { calls << "leave modes"; };
        hooks.SaveCategory = [&]() { calls << "save category"; };
        hooks.testColumnsTimestampAndReloadIfChanged = [&]() { calls << "test columns"; };
        hooks.LoadCategory = [&]() { calls << QStringLiteral("load %1").arg(navigation.selectedColumn()); };
        navigation.setHooks(hooks);

        if (way == "arrow down")
            navigation.imgArrowDownClick();
        else if (way == "arrow up")
            navigation.imgArrowUpClick();
        else if (way == "column key")
            navigation.columnKey(toColumn);
        else if (way == "next")
            navigation.selectNextCategory();
        else
            navigation.selectPreviousCategory();

        // The same six steps in this order for every way in: position and settings first, then
        // modes left, the save of the category left, the column files tested, and loading the new
        // column.
        const QStringList expected{"remember",      "save settings", "leave modes",
                                   "save category", "test columns",  QStringLiteral("load %1").arg(toColumn)};
        QCOMPARE(calls, expected);
        QCOMPARE(navigation.selectedColumn(), toColumn);
        // Crossing forward opens category 1, and crossing backward opens the last one,
        // kCategoriesPerColumn.
        if (way == "next")
            QCOMPARE(navigation.selectedCategory(), 1);
        if (way == "previous")
            QCOMPARE(navigation.selectedCategory(), kCategoriesPerColumn);
    }

    // A save that fails while the next category is shown: the category left is
    // selected again before it is taken back, and left after all only when its
    // save then goes through (the user's retry).
    void failedSaveWhileTheNextShowsTakesTheCategoryBack_data()
    {
        QTest::addColumn<bool>("retrySaves");
        QTest::newRow("still not saved") << false;
        QTest::newRow("saved on retry") << true;
    }
    void failedSaveWhileTheNextShowsTakesTheCategoryBack()
    {
        QFETCH(bool, retrySaves);
        TNavigationParts parts;
        TNavigation& navigation = parts.navigation;
        QStringList calls;
        // step records a hook name together with the category selected when it ran, so the trace
        // shows which category was current at each stage.
        const auto step = [&](const char* name) { calls << name + QString::number(navigation.selectedCategory()); };
        bool unsaved = true;
        TNavigation::THooks hooks;
        hooks.SaveCategory = [&]() { step("save "); };
        hooks.categoryUnsaved = [&]() { return unsaved; };
        hooks.LoadCategory = [&]() { step("load "); };
        // beginLeavingSave and showCategoryIfSound report success and finishLeavingSave reports
        // failure, which leads to takeBackLeftCategory.
        hooks.beginLeavingSave = [&]() {
            step("begin ");
            return true;
        };
        hooks.showCategoryIfSound = [&]() {
            step("show ");
            return true;
        };
        hooks.finishLeavingSave = [&]() {
            step("finish ");
            return false;
        };
        hooks.takeBackLeftCategory = [&]() {
            step("back ");
            // After the take-back the category stays unsaved unless the retry case is on; only
            // then is category 3 loaded and kept.
            unsaved = !retrySaves;
        };
        navigation.setHooks(hooks);

        navigation.btnCategoryClick(3);
        // The save begins on category 1, category 3 is shown and finished, and the take-back runs
        // with 1 selected again. So the selection returns before taking back.
        QStringList expected{"begin 1", "show 3", "finish 3", "back 1"};
        if (retrySaves)
            expected << "load 3";
        QCOMPARE(calls, expected);
        QCOMPARE(navigation.selectedCategory(), retrySaves ? 3 : 1);
    }
};

int main(int argc, char* argv[])
{
    // Runs both test objects in turn under one QApplication. Each lives in its own block, so it is
    // destroyed before the next runs, and the OR of the failure counts is non-zero if either had a
    // failure.
    QApplication app(argc, argv);
    int status = 0;
    {
        NavigationTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        LeavingTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "NavigationTest.moc"
