// Naming, colouring, emptying and moving categories in a running main window
// on a folder of sixty categories that each tell where they started.

#include "CategoryFile.h"
#include "CategoryFixtures.h"
#include "CodePage1252.h"
#include "FileOperations.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "SwitchCategory.h"
#include "TestSeed.h"
#include "pages/FreeformMode.h"
#include "pages/LineTextLimits.h"
#include "pages/PageElements.h"
#include "workspace/CategoryButtons.h"
#include "workspace/CategoryManagement.h"
#include "workspace/Columns.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

namespace {

using TKind = TScriptedTalk::TKind;

// The sixty categories 9 and 10 of column 1 are empty and unnamed, byte for byte alike.
bool emptyAtStart(int index)
{
    // Only indices 9 and 10 start empty, and both sit in column 1; every other index starts named,
    // with one page of text.
    return index == 9 || index == 10;
}

QString startName(int index)
{
    // An empty category has an empty name, so its column entry must hold no name either. For index
    // 7 this gives "Cat 7".
    return emptyAtStart(index) ? QString() : QStringLiteral("Cat %1").arg(index);
}

QByteArray startBytes(int index)
{
    // As the program writes them, so a save of an unchanged category keeps its bytes.
    TCategoryRecord record;
    // The empty record is written with default fields only, so the files of 9 and 10 carry nothing
    // of their index.
    if (emptyAtStart(index))
        return writeCategoryFile(record);
    // Worked example for index 4: name "Cat 4", one page "Page 4" titled "title 4", whose single
    // field holds "text 4". All of it is put through writeCategoryFile, so the expected bytes are
    // exactly what the program writes.
    record.empty = false;
    record.name = startName(index);
    TCategoryField field = CategoryFixtures::field(QString(), "text " + QByteArray::number(index));
    field.descriptionShown = false;
    record.pages.push_back(CategoryFixtures::page(QStringLiteral("Page %1").arg(index),
                                                  QStringLiteral("title %1").arg(index), "ONE_FIELD", {field}));
    return writeCategoryFile(record);
}

// A file that cannot be opened yields the marker "<missing>" rather than an empty array, so it
// never matches an empty category's bytes by accident.
QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Exchanges fail on request; every exchange is counted.
class TFailingOperations : public TCategoryFileOperations
{
public:
    // Counts every exchange call, failed or not, from the last reset; the numbers in failExchanges
    // and unsupportedExchanges are positions in this count, starting at 1.
    int exchanges = 0;
    QList<int> failExchanges;        // these exchange calls fail outright
    QList<int> unsupportedExchanges; // these take the three renames...
    QList<int> failRenames;          // ...of which these rename calls fail
    // Counts every rename call, failed or not; failRenames holds positions in this count.
    int renames = 0;
    QString lockedMeanwhile;         // another instance locks this file right before the exchange tests it

    // The read-only flag is set on the real file just before the base check reads it. The check
    // that runs right after the move's own check then finds the lock, as if another instance had
    // taken it in between.
    bool isReadOnly(const QString& fileName) override
    {
        if (fileName == lockedMeanwhile)
            setFileReadOnly(fileName, true);
        return TCategoryFileOperations::isReadOnly(fileName);
    }

    // The counter rises before either list is consulted, so {1} means the first call. A number in
    // both lists fails outright, because Failed is tested first. Any other call does the real
    // exchange.
    TExchange exchange(const QString& first, const QString& second) override
    {
        ++exchanges;
        if (failExchanges.contains(exchanges))
            return TExchange::Failed;
        if (unsupportedExchanges.contains(exchanges))
            return TExchange::Unsupported;
        return TCategoryFileOperations::exchange(first, second);
    }
    // The pre-increment counts a rename even when it is made to fail. With failRenames = {2, 3},
    // the second and third renames return false.
    bool rename(const QString& from, const QString& to) override
    {
        if (failRenames.contains(++renames))
            return false;
        return TCategoryFileOperations::rename(from, to);
    }
};

}  // namespace

// An entry of a menu or of one of its submenus, by object name.
QAction* menuEntry(QMenu* menu, const char* name)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
        if (QMenu* sub = action->menu()) {
            if (QAction* found = menuEntry(sub, name))
                return found;
        }
    }
    return nullptr;
}

// Each test runs against a fresh folder and a fresh running window, both built by init. m_model
// follows the moves the test expects to have happened.
class CategoryManagementTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TRun> m_run;
    // Installed into the category management in init; its counters and lists are reset there
    // before each test.
    TFailingOperations m_operations;
    // The model: which starting category stands at each index 1..60.
    std::array<int, kCategoryCount + 1> m_model{};

    TMainWindow& form() { return *m_run->form; }
    TCategoryManagement& management() { return form().categoryManagement(); }
    QPushButton* button(int number) { return form().categoryButtons().button(number); }
    QString categoryFile(int index) { return m_folder->filePath(getCategoryFilenameFromIndex1to60(index)); }
    QString columnFile(int column) { return m_folder->filePath(QStringLiteral("Column%1.xml").arg(column)); }
    TScriptedTalk& talk() { return m_run->context.scripted; }
    // A number from 1 to 60 across all columns; for example, category 1 of column 2 gives 21.
    int selectedIndex() { return form().columns().getActualCategoryIndex1to60(); }

    // Gives 0..8, one per colour entry of the menu. For example, index 12 gives 3, which is the
    // fourth entry, mnuColorBlue.
    static int colorAtStart(int index) { return index % 9; }

    // The column is switched only when needed, then the category button is clicked; the final
    // check confirms that the click selected it.
    void select(int column, int category)
    {
        if (form().columns().selectedColumn() != column)
            form().navigation().selectColumn(column);
        form().navigation().btnCategoryClick(category);
        QCOMPARE(form().columns().selectedCategory(), category);
    }

    // The menu is built for button number and hidden at once, so no popup waits for input. Its
    // actions remain and are found by object name; a missing item fails with that name.
    void triggerMenu(int number, const char* item)
    {
        management().openCategoryMenu(number, QPoint(10, 10));
        management().menu()->hide();
        QAction* action = menuEntry(management().menu(), item);
        QVERIFY2(action, item);
        action->trigger();
    }

    // Names, colours and files on disk match the model, and no lock is left.
    void verifyAgainstModel()
    {
        // Indexed by column minus one.
        std::array<TColumn, kColumnCount> columns;
        for (int c = 1; c <= kColumnCount; ++c) {
            columns[size_t(c - 1)] = readColumnFile(columnFile(c));
            QVERIFY2(!isFileReadOnly(columnFile(c)), qPrintable(columnFile(c)));
            // No column may be left marked dirty; every change must already be written.
            QVERIFY(!form().runState().dirty.column(c));
        }
        for (int index = 1; index <= kCategoryCount; ++index) {
            const int was = m_model[size_t(index)];
            // Maps an index to its column file and row: index 21 gives column file 2, entry 1;
            // index 20 gives column file 1, entry 20.
            const TCategory& entry = columns[size_t((index - 1) / 20)].category((index - 1) % 20 + 1);
            QCOMPARE(entry.categoryName, startName(was));
            QCOMPARE(int(entry.categoryColor), colorAtStart(was));
            QVERIFY2(readBytes(categoryFile(index)) == startBytes(was),
                     qPrintable(QStringLiteral("file %1 should hold category %2").arg(index).arg(was)));
            QVERIFY2(!isFileReadOnly(categoryFile(index)), qPrintable(categoryFile(index)));
        }
    }

    // Calls the management's mouse handlers directly rather than through widget events: a press at
    // (50, 50), a move halfway, a move the full dy, then a release.
    void dragBy(int number, int dy)
    {
        management().btnCategoryMouseDown(number, Qt::LeftButton, QPoint(50, 50), false);
        management().btnCategoryMouseMove(number, QPoint(50, 50 + dy / 2));
        management().btnCategoryMouseMove(number, QPoint(50, 50 + dy));
        management().btnCategoryMouseUp(number);
    }

    // Uses the widget's geometry, so the result is in the button area's coordinates.
    int centre(QWidget* widget) { return CategoryDrag::centreOf(widget->geometry()); }

    // The mouse movement that drops the button of number n onto target t (0 and 21: the arrows).
    int dyForTarget(int n, int t)
    {
        // For a target between the arrows, the drop lands one pixel past the target's centre on
        // the side the button comes from. With centres at 110 for n and 50 for t, the result is 50
        // - 1 - 110 = -61.
        const int from = centre(button(n));
        // Onto an arrow: as far as the button goes, so it moved by more than its height.
        if (t == 0)
            return 1 - from;
        if (t == 21)
            return form().categoryButtons().height() - 1 - from;
        return t < n ? centre(button(t)) - 1 - from : centre(button(t)) + 1 - from;
    }

private Q_SLOTS:
    // Uses the C locale so number and text formatting do not depend on the machine running the
    // tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Order matters. The folder, column entries and category files are written before the program
    // starts, so start-up reads them. Counters are reset before the run, and the failing
    // operations are installed only after the start-up stages.
    void init()
    {
        // Replacing the pointer deletes the previous test's folder.
        m_folder = std::make_unique<QTemporaryDir>();
        putTutorial(m_folder->path());
        startedFolder(*m_folder);
        for (int c = 1; c <= kColumnCount; ++c) {
            TColumn column = readColumnFile(columnFile(c));
            for (int i = 1; i <= kCategoriesPerColumn; ++i) {
                const int index = categoryIndex1to60(c, i);
                // Each entry gets its starting name and its colour, index % 9.
                column.category(i) = {startName(index), uint8_t(colorAtStart(index))};
            }
            QVERIFY(writeColumnFile(column, columnFile(c), false));
        }
        for (int index = 1; index <= kCategoryCount; ++index) {
            QFile file(categoryFile(index));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(startBytes(index));
            // Sets the model to the identity: every category starts at its own index.
            m_model[size_t(index)] = index;
        }
        // Assignment resets the counters and lists but keeps the object's address, so the pointer
        // handed to the management stays valid.
        m_operations = TFailingOperations();
        m_run = std::make_unique<TRun>();
        m_run->start(m_folder->path());
        m_run->runStartUpStages();
        QVERIFY(!form().runState().emergency);
        management().setFileOperations(&m_operations);
        // Selects a known starting point; clearing the talk afterwards keeps start-up and
        // selection messages out of every test's counts.
        select(1, 1);
        talk().clear();
    }

    void cleanup()
    {
        // The window is closed only if the run got as far as creating it. The folder survives
        // until the next init replaces it.
        if (m_run && m_run->form)
            form().ExitFolivo(true);
        m_run.reset();
    }

    void menuRules_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("upShown");
        QTest::addColumn<bool>("downShown");
        // Up is hidden only at index 1 and Down only at index 60. The last of column 1 and the
        // first of column 3 show both, because moves cross column borders.
        QTest::newRow("first of column 1") << 1 << 1 << false << true;
        QTest::newRow("last of column 1") << 1 << 20 << true << true;
        QTest::newRow("first of column 3") << 3 << 1 << true << true;
        QTest::newRow("last of column 3") << 3 << 20 << true << false;
    }

    void menuRules()
    {
        QFETCH(int, column);
        QFETCH(int, category);
        QFETCH(bool, upShown);
        QFETCH(bool, downShown);
        // The menu state depends on the selected category, so it is selected before the menu
        // opens.
        select(column, category);
        management().openCategoryMenu(category, QPoint(10, 10));
        QMenu* menu = management().menu();
        menu->hide();
        const auto item = [menu](const char* name) { return menuEntry(menu, name); };
        QCOMPARE(item("mnuMoveUp")->isVisible(), upShown);
        QCOMPARE(item("mnuMoveDown")->isVisible(), downShown);
        // What a later version brings is there, disabled, and says so.
        for (const char* later : {"mnuCopyCategory", "mnuPasteCategory"})
            QVERIFY2(!item(later)->isEnabled() && !item(later)->toolTip().isEmpty(), later);
        // For example, column 3, category 20 is index 60, and 60 % 9 = 6 selects mnuColorGray;
        // column 1, category 20 gives 2, mnuColorGreen.
        const int color = colorAtStart(categoryIndex1to60(column, category));
        const char* const names[] = {"mnuColorNormal", "mnuColorRed",    "mnuColorGreen",
                                     "mnuColorBlue",   "mnuColorYellow", "mnuColorOrange",
                                     "mnuColorGray",   "mnuColorPurple", "mnuColorAqua"};
        QVERIFY(item(names[color])->isChecked());
        // Freeform mode leaves only what does not change the category.
        const TCategoryMenuState freeform = categoryMenuState(column, category, 12, true);
        QVERIFY(!freeform.editable);
        QCOMPARE(freeform.checkedColor, 0);
    }

    // A double click names an empty category: the name goes to the button, the
    // column file, the unnamed tab and the empty title line; then a rename to
    // the same name writes nothing.
    void renameEmptyCategoryByDoubleClick()
    {
        // Category 10 starts empty and unnamed.
        select(1, 10);
        QTest::mouseDClick(button(10), Qt::LeftButton);
        QLineEdit* box = management().renameBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
        // The box lies inside the button, inset by 3 pixels on the left and right, 4 at the top
        // and 3 at the bottom.
        QCOMPARE(box->geometry(), button(10)->geometry().adjusted(3, 4, -3, -3));
        // While the box is open, the column file is held read-only as a lock; pressing Return must
        // release it.
        QVERIFY(isFileReadOnly(columnFile(1)));
        QTest::keyClicks(box, "Recipes");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QCOMPARE(button(10)->text(), QStringLiteral("Recipes"));
        QCOMPARE(readColumnFile(columnFile(1)).category(10).categoryName, QStringLiteral("Recipes"));
        QVERIFY(!isFileReadOnly(columnFile(1)));
        // The first tab and the title line of its page take the new name because both were empty.
        QCOMPARE(form().pageElements().tabs()->tabText(0), QStringLiteral("Recipes"));
        QCOMPARE(form().pageElements().titleLine(form().pageElements().pageOfTab(0) + 1)->text(),
                 QStringLiteral("Recipes"));
        // The save carries the name into the category file; loading it back confirms it arrived.
        form().SaveCategory();
        TCategoryRecord record;
        QCOMPARE(loadCategoryFile(categoryFile(10), record), RESULT_LOADSAVEOKAY);
        QCOMPARE(record.name, QStringLiteral("Recipes"));

        // Content, modification time and the category file are all recorded. A rename to the same
        // name must write nothing at all, not even the same bytes again.
        const QByteArray columnBefore = readBytes(columnFile(1));
        const QDateTime timeBefore = QFileInfo(columnFile(1)).lastModified();
        const QByteArray categoryBefore = readBytes(categoryFile(10));
        triggerMenu(10, "mnuRenameCategory");
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Recipes"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(readBytes(columnFile(1)), columnBefore);
        QCOMPARE(QFileInfo(columnFile(1)).lastModified(), timeBefore);
        QCOMPARE(readBytes(categoryFile(10)), categoryBefore);
        QVERIFY(!isFileReadOnly(columnFile(1)));
        QVERIFY(!form().runState().dirty.column1);
        QCOMPARE(talk().boxes().size(), 0);
    }

    void renameRefusesWhatCannotBeStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Only the first 252 characters are kept.
        QTest::newRow("more than 252 characters") << QString(253, u'x') << QString(252, u'x');
        // The quote and blank are kept; the less-than sign is dropped.
        QTest::newRow("quote, blank, less-than") << "a\" <b" << "a\" b";
        // The third character lies outside code page 1252 and is dropped.
        QTest::newRow("outside code page 1252") << QStringLiteral("ab\u4E2D") << "ab";
        // Both characters exist in code page 1252, so nothing is refused.
        QTest::newRow("euro sign and umlauts") << QStringLiteral("\u20AC \u00E4") << QStringLiteral("\u20AC \u00E4");
    }

    void renameRefusesWhatCannotBeStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        select(1, 4);
        triggerMenu(4, "mnuRenameCategory");
        QLineEdit* box = management().renameBox();
        // The menu fills the box with the current name "Cat 4", which would otherwise prefix the
        // typed text.
        box->clear();
        // Typed one character at a time, each checked as a key would be.
        for (const QChar c : typed)
            box->insert(QString(c));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(readColumnFile(columnFile(1)).category(4).categoryName, stored);
        QVERIFY(!isFileReadOnly(columnFile(1)));
        // whyNotStorable returns an empty reason exactly when the typed name is stored unchanged;
        // otherwise its reason names the subject passed in.
        QVERIFY(LineTextLimits::whyNotStorable(typed, "a category name").isEmpty() == (typed == stored));
        if (typed != stored)
            QVERIFY(LineTextLimits::whyNotStorable(typed, "a category name").contains("category name"));
    }

    void colourGoesToEntryFileAndRenameBox()
    {
        select(1, 3);
        // Category 3 starts with colour 3, blue, so red is a real change.
        triggerMenu(3, "mnuColorRed");
        QCOMPARE(int(readColumnFile(columnFile(1)).category(3).categoryColor), int(CATEGORYRED));
        QVERIFY(!isFileReadOnly(columnFile(1)));
        QCOMPARE(button(3)->property("categoryColor").toInt(), int(CATEGORYRED));
        management().openCategoryMenu(3, QPoint(10, 10));
        management().menu()->hide();
        QVERIFY(menuEntry(management().menu(), "mnuColorRed")->isChecked());
        triggerMenu(3, "mnuRenameCategory");
        // The rename box takes the category's colour as its background.
        QCOMPARE(management().renameBox()->palette().color(QPalette::Base), QColor(255, 0, 0));
        QTest::keyClicks(management().renameBox(), "changed");
        // Escape discards the typed text: the name stays "Cat 3" and the lock is released all the
        // same.
        QTest::keyClick(management().renameBox(), Qt::Key_Escape);
        QCOMPARE(button(3)->text(), QStringLiteral("Cat 3"));
        QVERIFY(!isFileReadOnly(columnFile(1)));
    }

    void deleteCategory_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QList<TAnswer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("deleted");
        // Empty and unnamed: deleted without a question.
        QTest::newRow("empty and unnamed: no question") << 9 << QList<TAnswer>{} << 0 << true;
        QTest::newRow("named, no") << 4 << QList<TAnswer>{TAnswer::No} << 1 << false;
        QTest::newRow("named, yes") << 4 << QList<TAnswer>{TAnswer::Yes} << 1 << true;
    }

    void deleteCategory()
    {
        QFETCH(int, category);
        QFETCH(QList<TAnswer>, answers);
        QFETCH(int, questions);
        QFETCH(bool, deleted);
        // Answers are queued before the command, which takes them from the queue when it asks.
        for (const TAnswer answer : answers)
            talk().queueAnswer(answer);
        select(1, category);
        triggerMenu(category, "mnuDeleteCategory");
        const QStringList asked = talk().texts(TKind::Question);
        QCOMPARE(asked.size(), questions);
        if (questions > 0)
            QCOMPARE(asked.first(), QStringLiteral("Do you really want to delete the Category 'Cat %1' with all pages?")
                                        .arg(category));
        QVERIFY(!isFileReadOnly(columnFile(1)));
        QVERIFY(!form().runState().dirty.column1);
        // The in-memory category is saved first, so the file reflects the delete or its refusal.
        form().SaveCategory();
        TCategoryRecord record;
        QCOMPARE(loadCategoryFile(categoryFile(category), record), RESULT_LOADSAVEOKAY);
        // A deleted category's file still loads, as an empty record; it is not removed.
        QCOMPARE(record.empty, deleted);
        QCOMPARE(readColumnFile(columnFile(1)).category(category).categoryName,
                 deleted ? QString() : startName(category));
        QCOMPARE(button(category)->text(), deleted ? QString() : startName(category));
        QVERIFY(!isFileReadOnly(categoryFile(category)));
    }

    // Text on a page not shown since the category was read counts too: an
    // unnamed category holding some is not deleted without asking.
    void deletingAsksForTextOnPagesNotShown()
    {
        // The first page's field is empty, the second's holds text. Written over file 9, while
        // column entry 9 stays unnamed and empty-looking.
        TCategoryRecord record;
        record.empty = false;
        record.pages.push_back(CategoryFixtures::page("-", QString(), "ONE_FIELD",
                                                      {CategoryFixtures::field(QString(), QByteArray())}));
        record.pages.push_back(CategoryFixtures::page("-", QString(), "ONE_FIELD",
                                                      {CategoryFixtures::field(QString(), "kept text")}));
        QFile file(categoryFile(9));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(writeCategoryFile(record));
        file.close();
        // Answering No must leave the text on disk even after a save.
        talk().queueAnswer(TAnswer::No);
        select(1, 9);
        triggerMenu(9, "mnuDeleteCategory");
        QCOMPARE(talk().texts(TKind::Question).size(), 1);
        form().SaveCategory();
        QVERIFY(readBytes(categoryFile(9)).contains("kept text"));
    }

    // Another instance holds the column file: every command stops before it
    // changed anything, and leaves that lock and no lock of its own.
    void foreignColumnLockStopsEveryCommand_data()
    {
        QTest::addColumn<QString>("command");
        // Expected number of OK-or-Ignore boxes for the row.
        QTest::addColumn<bool>("asked");  // lockColumn asks OK or Ignore; lockAllColumns only beeps
        QTest::newRow("rename") << "rename" << true;
        QTest::newRow("colour") << "colour" << true;
        QTest::newRow("delete") << "delete" << true;
        QTest::newRow("move down") << "down" << true;
        QTest::newRow("move up into column 1") << "up-across" << false;
        QTest::newRow("drag") << "drag" << true;
    }

    void foreignColumnLockStopsEveryCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, asked);
        // "up-across" starts at index 21, the first of column 2, so its move reaches into column
        // 1. The other rows use category 6 of column 1.
        const int column = command == "up-across" ? 2 : 1;
        const int category = command == "up-across" ? 1 : 6;
        select(column, category);
        // Stands for another instance's lock on column file 1.
        QVERIFY(setFileReadOnly(columnFile(1), true));
        talk().queueAnswer(TAnswer::No);  // OK: the other instance keeps its lock
        if (command == "rename")
            triggerMenu(category, "mnuRenameCategory");
        else if (command == "colour")
            triggerMenu(category, "mnuColorGreen");
        else if (command == "delete")
            triggerMenu(category, "mnuDeleteCategory");
        else if (command == "down")
            triggerMenu(category, "mnuMoveDown");
        else if (command == "up-across")
            triggerMenu(category, "mnuMoveUp");
        else
            dragBy(category, dyForTarget(category, 9));
        QCOMPARE(talk().texts(TKind::OkIgnore).size(), asked ? 1 : 0);
        QVERIFY(!management().renameBox()->isVisible());
        // No command reached an exchange of files.
        QCOMPARE(m_operations.exchanges, 0);
        QVERIFY(isFileReadOnly(columnFile(1)));
        // The foreign lock is removed only now, so verifyAgainstModel, which requires no read-only
        // file, can pass.
        QVERIFY(setFileReadOnly(columnFile(1), false));
        verifyAgainstModel();
        QVERIFY(!form().runState().dirty.category);
        // The selection did not move.
        QCOMPARE(selectedIndex(), categoryIndex1to60(column, category));
    }

    void openFolderHereShowsTheCategoryFile()
    {
        // Column 2, category 5 is index 25.
        select(2, 5);
        triggerMenu(5, "mnuOpenFolder");
        // The run's context holds the files passed to the file manager; exactly the category's own
        // file is expected.
        QCOMPARE(m_run->context.shownInFileManager, QStringList{categoryFile(25)});
    }

    // Menu, key and menu again: down within column 1, across into column 2, back by Ctrl+Alt+Up.
    void movesByMenuAndKeys()
    {
        select(1, 19);
        triggerMenu(19, "mnuMoveDown");
        // Each successful move is mirrored in the model by swapping the same two positions.
        std::swap(m_model[19], m_model[20]);
        verifyAgainstModel();
        // The selection follows the moved category from 19 to 20.
        QCOMPARE(selectedIndex(), 20);

        // Index 20 moves to 21, the first of column 2, and the view follows into that column.
        triggerMenu(20, "mnuMoveDown");
        std::swap(m_model[20], m_model[21]);
        verifyAgainstModel();
        QCOMPARE(form().columns().selectedColumn(), 2);
        QCOMPARE(form().columns().selectedCategory(), 1);
        // m_model[21] is now 19, so the button and the tab show category 19's name and page.
        QCOMPARE(button(1)->text(), QStringLiteral("Cat 19"));
        QCOMPARE(button(1)->property("selected").toBool(), true);
        QCOMPARE(form().pageElements().tabs()->tabText(0), QStringLiteral("Page 19"));

        // Ctrl+Alt+Up on the tabs moves the category back across the border, from 21 to 20.
        QTest::keyClick(form().pageElements().tabs(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
        std::swap(m_model[20], m_model[21]);
        verifyAgainstModel();
        QCOMPARE(form().columns().selectedColumn(), 1);
        QCOMPARE(form().columns().selectedCategory(), 20);
        QCOMPARE(talk().boxes().size(), 0);

        // Two empty categories with the same bytes change places without a checksum error.
        select(1, 9);
        QTest::keyClick(form().pageElements().tabs(), Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
        std::swap(m_model[9], m_model[10]);
        verifyAgainstModel();
        QCOMPARE(selectedIndex(), 10);
        QCOMPARE(talk().boxes().size(), 0);

        // Nothing before the first category.
        select(1, 1);
        QTest::keyClick(form().pageElements().tabs(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
        verifyAgainstModel();
        QCOMPARE(selectedIndex(), 1);
        // Three moves above and the swap of the empty pair; the last key press made no exchange.
        QCOMPARE(m_operations.exchanges, 4);
    }

    void writeProtectedNeighbourStopsTheMove_data()
    {
        QTest::addColumn<bool>("meanwhile");
        QTest::newRow("locked before the move") << false;
        // Between the check of the move and the exchange: the exchange itself finds it.
        QTest::newRow("locked after the check") << true;
    }
    void writeProtectedNeighbourStopsTheMove()
    {
        QFETCH(bool, meanwhile);
        select(1, 5);
        // In the second row the lock appears only when the program checks the file.
        if (meanwhile)
            m_operations.lockedMeanwhile = categoryFile(6);
        else
            QVERIFY(setFileReadOnly(categoryFile(6), true));
        triggerMenu(5, "mnuMoveDown");
        // Cleared so that later checks by the program do not set the lock again.
        m_operations.lockedMeanwhile.clear();
        // Exactly one error, naming file 6 in native separators.
        QCOMPARE(talk().texts(TKind::Error),
                 QStringList{categoryWriteProtectedMessage(QDir::toNativeSeparators(categoryFile(6)))});
        // In both rows the lock is found before exchange is ever called.
        QCOMPARE(m_operations.exchanges, 0);
        QVERIFY(isFileReadOnly(categoryFile(6)));  // the other instance's lock stays
        QVERIFY(setFileReadOnly(categoryFile(6), false));
        verifyAgainstModel();
        QCOMPARE(selectedIndex(), 5);
    }

    // Dragged above the first button, category 3 becomes the first in two
    // exchanges with its neighbours; 1 and 2 become 2 and 3.
    void dragThreeAboveTheFirst()
    {
        select(1, 3);
        // The same distance as dyForTarget(3, 1): one pixel above button 1's centre.
        const int dy = centre(button(1)) - 1 - centre(button(3));
        const QPoint start = button(3)->rect().center();
        // Unlike dragBy, this goes through real mouse events on the button, with positions in the
        // button's own coordinates.
        QTest::mousePress(button(3), Qt::LeftButton, {}, start);
        QTest::mouseMove(button(3), start + QPoint(0, dy / 2));
        QTest::mouseMove(button(3), start + QPoint(0, dy));
        QTest::mouseRelease(button(3), Qt::LeftButton, {}, start + QPoint(0, dy));
        // Two neighbour exchanges: 3 with 2, then the result with 1.
        QCOMPARE(m_operations.exchanges, 2);
        // Position 1 now holds category 3, position 2 holds 1, and position 3 holds 2.
        m_model[1] = 3;
        m_model[2] = 1;
        m_model[3] = 2;
        verifyAgainstModel();
        QCOMPARE(selectedIndex(), 1);
        // Button 3 sits one spacing below button 2, so the buttons are back at regular intervals
        // after the drop.
        QCOMPARE(button(3)->geometry().top(), button(2)->geometry().top() + (button(2)->y() - button(1)->y()));
        QVERIFY(!management().isBusy());
    }

    void dropAtNearlyTheSameHeightChangesNothing()
    {
        select(1, 7);
        const QRect before = button(7)->geometry();
        const QDateTime columnTime = QFileInfo(columnFile(1)).lastModified();
        // The movement is less than one button height, so there is no target: the button goes
        // back, with no exchange and no column write.
        dragBy(7, before.height() - 2);
        QCOMPARE(button(7)->geometry(), before);
        QCOMPARE(m_operations.exchanges, 0);
        QCOMPARE(QFileInfo(columnFile(1)).lastModified(), columnTime);
        verifyAgainstModel();
        QCOMPARE(selectedIndex(), 7);
        QVERIFY(!management().isBusy());
    }

    void dragOntoTheArrowsCrossesTheBorder()
    {
        select(1, 19);
        // The drop on the lower arrow moves index 19 in two exchanges, 19 with 20 and then 20 with
        // 21, into the first place of column 2.
        dragBy(19, dyForTarget(19, 21));
        std::swap(m_model[19], m_model[20]);
        std::swap(m_model[20], m_model[21]);
        verifyAgainstModel();
        QCOMPARE(selectedIndex(), 21);
        // The view followed into column 2, so button 1 is index 21. A drop on the upper arrow
        // takes it back to 20.
        dragBy(1, dyForTarget(1, 0));
        std::swap(m_model[20], m_model[21]);
        verifyAgainstModel();
        QCOMPARE(selectedIndex(), 20);
    }

    // The exchange cannot put the neighbour back: its content stays in the
    // scratch file, which the message names and the exit does not delete.
    void failedExchangeKeepsEntriesAndScratchFile()
    {
        // The first exchange reports Unsupported, which sends the move through three renames; the
        // second and third of them fail.
        m_operations.unsupportedExchanges = {1};
        m_operations.failRenames = {2, 3};
        select(1, 5);
        triggerMenu(5, "mnuMoveDown");
        const QStringList errors = talk().texts(TKind::Error);
        QVERIFY(!errors.isEmpty());
        QVERIFY(errors.first().startsWith(couldNotMoveCategoryMessage(2)));
        const QStringList kept = form().scratchFiles().keptFiles();
        // Exactly one scratch file is kept.
        QCOMPARE(kept.size(), 1);
        QVERIFY(errors.first().contains(QDir::toNativeSeparators(kept.first())));
        // The kept file holds neighbour 6's unchanged content.
        QCOMPARE(readBytes(kept.first()), startBytes(6));
        // Neither the column entries nor the selection changed.
        QCOMPARE(selectedIndex(), 5);
        QCOMPARE(readColumnFile(columnFile(1)).category(5).categoryName, startName(5));
        QCOMPARE(readColumnFile(columnFile(1)).category(6).categoryName, startName(6));
        QVERIFY(!isFileReadOnly(columnFile(1)));
        // The exit must not delete the kept file or alter its bytes.
        form().ExitFolivo(true);
        QCOMPARE(readBytes(kept.first()), startBytes(6));
    }

    // B shows 01-04, A moves 01-03 down, B types: B reads the moved file before
    // it takes the lock, even though both files were saved in the same moment.
    void otherInstanceReadsTheExchangedFileFirst()
    {
        // Files 3 and 4 get the same modification time, an hour back, so their times cannot tell
        // them apart.
        const QDateTime sameMoment = QDateTime::currentDateTime().addSecs(-3600);
        for (const int index : {3, 4}) {
            QFile file(categoryFile(index));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(sameMoment, QFileDevice::FileModificationTime));
        }
        // A second window on the same folder and library. Its end callback does nothing, and
        // starting a new copy reports success.
        TMainWindow::TOptions options;
        options.dataFolder = m_folder->path();
        options.library = &m_run->library;
        options.endApplication = [](int) {};
        options.startNewCopy = []() { return true; };
        options.previousDatabaseCandidates = QStringList();
        auto second = std::make_unique<TMainWindow>(options);
        // The start-up timers are driven by hand if active, instead of waiting for the event loop.
        if (second->startup().startTimer()->isActive())
            second->startup().tmrStartUpTimer();
        if (second->startup().secondStartTimer()->isActive())
            second->startup().tmrSecondStartUpStageTimer();
        second->navigation().selectColumn(1);
        second->navigation().btnCategoryClick(4);
        TPageElements& shown = second->pageElements();
        // B shows category 4, titled "title 4".
        QCOMPARE(shown.titleLine(shown.pageOfTab(0) + 1)->text(), QStringLiteral("title 4"));

        select(1, 3);
        triggerMenu(3, "mnuMoveDown");
        std::swap(m_model[3], m_model[4]);
        verifyAgainstModel();

        // B types into the first field of the shown page after A's move.
        QTextEdit* field = shown.textField(shown.pageOfTab(0) + 1, 1);
        QVERIFY(field);
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, "x");
        // Typing made B reread the file, which after the exchange holds category 3, before it
        // locked the file.
        QCOMPARE(shown.titleLine(shown.pageOfTab(0) + 1)->text(), QStringLiteral("title 3"));
        // B saves and closes, so its changes reach the file now at index 4.
        second->cbtSaveButtonClick();
        second->ExitFolivo(true);
        TCategoryRecord record;
        QCOMPARE(loadCategoryFile(categoryFile(4), record), RESULT_LOADSAVEOKAY);
        QCOMPARE(record.name, QStringLiteral("Cat 3"));
        QCOMPARE(record.pages.front().titleText, QStringLiteral("title 3"));
        // File 3 still holds category 4's starting bytes; B wrote nothing there.
        QCOMPARE(readBytes(categoryFile(3)), startBytes(4));
        QCOMPARE(readColumnFile(columnFile(1)).category(4).categoryName, QStringLiteral("Cat 3"));
    }

    // Menu moves, key moves, drags and column switches in a random
    // order, with exchanges failing now and then: every category stays whole
    // and where a simple model of the moves puts it.
    void randomMovesKeepEveryCategoryWhole()
    {
        // The generator is seeded through testSeed, so the rounds are fixed for a given seed.
        QRandomGenerator random(testSeed(20261216));
        int failures = 0;
        int moves = 0;
        for (int round = 0; round < 60; ++round) {
            talk().clear();
            const int column = form().columns().selectedColumn();
            // 0 is a menu move, 1 a key move, 2 a drag, and 3 only switches the shown column.
            const int kind = random.bounded(4);
            if (kind == 3) {
                form().navigation().selectColumn(1 + random.bounded(3));
                continue;
            }
            // n is a button of the shown column; start is its index from 1 to 60.
            const int n = 1 + random.bounded(20);
            const int start = categoryIndex1to60(column, n);
            int steps = 1;
            int direction = random.bounded(2) ? 1 : -1;
            int target = n + direction;
            if (kind == 2) {
                // Arrow targets are allowed only where a column lies beyond them. In column 1 the
                // target runs from 1 to 21, and in column 3 from 0 to 20.
                const int low = column > 1 ? 0 : 1;
                const int high = column < 3 ? 21 : 20;
                target = low + random.bounded(high - low + 1);
                if (target == n)
                    continue;
                direction = target < n ? -1 : 1;
                // For example, n = 5 with target 21 in column 1 gives 16 steps down, from index 5
                // to 21.
                steps = qAbs(target - n);
            }
            // Skips a first step off either end, such as index 1 up or 60 down.
            if (start + direction < 1 || start + direction > kCategoryCount)
                continue;
            // Now and then one exchange of the move fails, in one of two ways.
            int failAt = 0;
            // About one move in five is made to fail at one of its exchanges.
            if (random.bounded(5) == 0) {
                // failAt is the step, from 1 to steps, whose exchange fails.
                failAt = 1 + random.bounded(steps);
                ++failures;
                if (random.bounded(2)) {
                    // The counters run on across rounds, so the failing call's number is offset by
                    // the current count.
                    m_operations.failExchanges = {m_operations.exchanges + failAt};
                } else {
                    m_operations.unsupportedExchanges = {m_operations.exchanges + failAt};
                    // After the unsupported exchange, the third rename of its three is the one
                    // that fails.
                    m_operations.failRenames = {m_operations.renames + 3};  // scratch to A, put back
                }
            }
            const char* what = kind == 0 ? "menu" : kind == 1 ? "key" : "drag";
            const QString step = QStringLiteral("round %1: %2 %3 by %4 x %5")
                                     .arg(round)
                                     .arg(QString::fromLatin1(what))
                                     .arg(start)
                                     .arg(direction)
                                     .arg(steps);
            if (kind == 0) {
                // The menu is opened on button n directly; the selection check below expects the
                // moved category to end selected.
                triggerMenu(n, direction < 0 ? "mnuMoveUp" : "mnuMoveDown");
            } else {
                select(column, n);
                if (kind == 1)
                    QTest::keyClick(form().pageElements().tabs(), direction < 0 ? Qt::Key_Up : Qt::Key_Down,
                                    Qt::ControlModifier | Qt::AltModifier);
                else
                    dragBy(n, dyForTarget(n, target));
            }
            ++moves;
            // The exchanges done before the failing one succeed. With steps = 4 and failAt = 3,
            // two swaps happen, and the category ends two places on.
            const int done = failAt ? failAt - 1 : steps;
            for (int s = 0; s < done; ++s)
                std::swap(m_model[size_t(start + s * direction)], m_model[size_t(start + (s + 1) * direction)]);
            // Cleared so the next round fails only if it chooses to.
            m_operations.failExchanges.clear();
            m_operations.unsupportedExchanges.clear();
            m_operations.failRenames.clear();
            verifyAgainstModel();
            QVERIFY2(selectedIndex() == start + done * direction, qPrintable(step));
            // An error message appears exactly when a failure was planned for this move.
            QVERIFY2((talk().texts(TKind::Error).isEmpty()) == (failAt == 0),
                     qPrintable(step + ": " + talk().texts(TKind::Error).join(" | ")));
            QVERIFY(!management().isBusy());
        }
        // At least 25 of the 60 rounds must have made a move, and at least one must have failed.
        QVERIFY(moves >= 25);
        QVERIFY(failures > 0);
        // None of these failures leaves a kept scratch file.
        QCOMPARE(form().scratchFiles().keptFiles(), QStringList());
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(CategoryManagementTest)
#include "CategoryManagementTest.moc"
