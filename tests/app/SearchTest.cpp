/*
 * Tests the full-text search over all category files in a complete program run. Each test starts a
 * TRun on a fresh temporary folder holding the tutorial and one fixture category at column 2,
 * category 5. It then drives the search through setSearchText and StartSearchClick, keys, mouse
 * presses and context menus. Results are read from the search state (idle or found), the number of
 * visited categories, the selected column and category, the current tab and the selection in the
 * shown text field. Input posted from a zero-delay single-shot timer arrives while the search is
 * still running. That is how the tests check stopping with Escape, closing the window, and that
 * other commands wait.
 */
#include "CategoryFile.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "pages/FreeformMode.h"
#include "pages/FreeformShape.h"
#include "pages/PageElements.h"
#include "pages/Search.h"
#include "shell/LayoutCoordinator.h"
#include "workspace/CategoryButtons.h"
#include "workspace/Columns.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"
#include <QProgressBar>

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The body is inserted as raw RTF, so it may hold groups such as {\b quo}kka. Its plain text then
// reads "quokka" across two differently formatted runs.
QByteArray fieldRtf(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs20 " +
           body + "\\par\r\n}\r\n";
}

// Each page has one field in design 1. An empty body marks the field empty and gives it no RTF.
TCategoryPage page(const QString& name, const QByteArray& body, bool titleShown = true, const QString& title = {},
                   bool descriptionShown = true, const QString& description = {})
{
    TCategoryPage p;
    p.name = name;
    p.titleShown = titleShown;
    p.titleText = title;
    p.design = 1;
    TCategoryField field;
    field.descriptionShown = descriptionShown;
    field.descriptionText = description;
    field.empty = body.isEmpty();
    field.rtf = body.isEmpty() ? QByteArray() : fieldRtf(body);
    p.fields = {field};
    return p;
}

}  // namespace

class SearchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TRun> m_run;

    TMainWindow& form() { return *m_run->form; }
    TSearch& search() { return form().search(); }
    QTabBar* tabs() { return form().pageElements().tabs(); }
    // For column 2, category 5 the tests expect the name "02-05-Category.nbw".
    QString categoryFile(int column, int category) { return m_folder->filePath(categoryFileName(column, category)); }
    QTextEdit* shownField(int field = 1)
    {
        // pageOfTab's result plus one is the page number that textField and the other element
        // getters take, as in the shape test below.
        return form().pageElements().textField(form().pageElements().pageOfTab(tabs()->currentIndex()) + 1, field);
    }
    int column() { return form().columns().selectedColumn(); }
    int category() { return form().columns().selectedCategory(); }
    // Overwrites the whole file on disk. A category the running program has not loaded is read
    // from this file when the search reaches it.
    void writeCategory(int column, int category, std::vector<TCategoryPage> pages)
    {
        TCategoryRecord record;
        record.empty = false;
        record.name = "Fixture";
        record.pages = std::move(pages);
        QFile file(categoryFile(column, category));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(writeCategoryFile(record));
    }
    void runSearch(const QString& text)
    {
        search().setSearchText(text);
        search().StartSearchClick();
    }
    // The window on screen with its focus, so that keys take their way through it.
    void showWindow()
    {
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }
    // The folder and everything in it handed to an unprivileged user, for a
    // process that runs as root and would otherwise read any file.
    static bool handFolderTo(const QString& folder, uid_t user, gid_t group)
    {
        // The folder itself changes owner first, then every entry below it. The first failure
        // stops the walk with false.
        if (::chown(QFile::encodeName(folder).constData(), user, group) != 0)
            return false;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (::chown(QFile::encodeName(it.next()).constData(), user, group) != 0)
                return false;
        }
        return true;
    }

private Q_SLOTS:
    // Fixes the locale for every test, so the results do not depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        putTutorial(m_folder->path());
        startedFolder(*m_folder);
        // "Alpha" holds quokka twice, the second split by a bold group. "Third" hides a title and
        // a description whose words appear nowhere else in the folder.
        writeCategory(2, 5,
                      {page("Alpha", "one quokka, two {\\b quo}kka"), page("Gammapage", "nothing"),
                       page("Third", "plain", false, "hiddentitleword", false, "hiddendescword")});
        m_run = std::make_unique<TRun>();
        m_run->start(m_folder->path());
        m_run->runStartUpStages();
        // A start-up that ended in an emergency would make every check meaningless.
        QVERIFY(!form().runState().emergency);
    }

    void cleanup()
    {
        // Restores the real user when a root test changed the effective one, so the program can
        // end and write its files.
        if (::geteuid() != ::getuid())
            QVERIFY(::seteuid(::getuid()) == 0);
        if (!form().hasEnded())
            form().ExitFolivo(true);
        m_run.reset();
    }

    // "qqzzxqq" occurs in no file, so the search makes a full round. That visits kCategoryCount -
    // 1 categories and returns to the start column, category and tab.
    void textFoundNowhereVisitsEveryCategoryOnceAndEndsAtTheStart()
    {
        QCOMPARE(search().searchState(), int(kSearchIdle));
        form().pageTabs().showPage(1);
        const int startColumn = column();
        const int startCategory = category();
        runSearch("qqzzxqq");
        QCOMPARE(search().searchState(), int(kSearchIdle));
        QCOMPARE(search().visitedCategories(), kCategoryCount - 1);
        QCOMPARE(column(), startColumn);
        QCOMPARE(category(), startCategory);
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(search().topBox()->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(search().toolbarBox()->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(search().progressBar()->isHidden());
        // The next start begins a new search, again a full round.
        search().StartSearchClick();
        QCOMPARE(search().visitedCategories(), kCategoryCount - 1);
        QVERIFY(!form().runState().dirty.category);
    }

    void twoHitsInOneFieldAreShownOneAfterTheOther()
    {
        // Upper case still finds "quokka", so matching ignores case. The first hit starts at 4,
        // after "one ".
        runSearch("QUOKKA");
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(column(), 2);
        QCOMPARE(category(), 5);
        QCOMPARE(tabs()->currentIndex(), 0);
        QTextCursor cursor = shownField()->textCursor();
        QCOMPARE(cursor.selectedText(), QStringLiteral("quokka"));
        QCOMPARE(cursor.selectionStart(), 4);
        QCOMPARE(search().topBox()->palette().color(QPalette::Text), QColor(Qt::darkGreen));
        search().StartSearchClick();
        QCOMPARE(search().searchState(), int(kSearchFound));
        cursor = shownField()->textCursor();
        QCOMPARE(cursor.selectedText(), QStringLiteral("quokka"));
        // 16 = "one quokka, two " (3 + 1 + 6 + 1 + 1 + 3 + 1). The bold group does not break the
        // match.
        QCOMPARE(cursor.selectionStart(), 16);
        QVERIFY(!form().runState().dirty.category);
    }

    void freeformModeEndsThePauseOnAHit()
    {
        runSearch("quokka");
        QCOMPARE(search().searchState(), int(kSearchFound));
        form().freeformMode().DisplayFreeformPanel();
        QVERIFY(form().freeformMode().freeformModeOn());
        // Entering freeform mode ends the paused search.
        QCOMPARE(search().searchState(), int(kSearchIdle));
    }

    // Pages of the loaded category that cannot hold the text are never turned
    // into widgets; a page shown before is searched in its widgets, with what was typed there.
    void onlyPagesThatMayHoldTheTextAreShown()
    {
        QVERIFY(form().navigation().goToCategory(2, 5, 0));
        // Going to page 0 turns only that page into widgets.
        QCOMPARE(form().categoryStore().realizedPageCount(), 1);
        runSearch("plain");
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(tabs()->currentIndex(), 2);
        QCOMPARE(form().categoryStore().realizedPageCount(), 2);  // Gammapage was passed over as read

        // " wombat" is typed into the Gammapage field and exists only in its widgets, not in the
        // file.
        form().pageTabs().showPage(1);
        QTextCursor typing(shownField()->document());
        typing.movePosition(QTextCursor::End);
        typing.insertText(" wombat");
        form().pageTabs().showPage(0);
        runSearch("wombat");
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), QStringLiteral("Gammapage"));
        QCOMPARE(shownField()->textCursor().selectedText(), QStringLiteral("wombat"));
    }

    void pageNameHitStopsOnThePageWithNothingSelected()
    {
        // "mmapag" occurs only inside the page name "Gammapage".
        runSearch("mmapag");
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(category(), 5);
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), QStringLiteral("Gammapage"));
        QVERIFY(!shownField()->textCursor().hasSelection());
    }

    void hiddenTitleAndDescriptionLinesAreNotSearched_data()
    {
        QTest::addColumn<bool>("fromLoadedCategory");
        QTest::addColumn<bool>("pageShownBefore");
        QTest::newRow("file scan") << false << false;
        QTest::newRow("loaded category, page as read") << true << false;
        QTest::newRow("loaded category, page shown as widgets") << true << true;
    }
    void hiddenTitleAndDescriptionLinesAreNotSearched()
    {
        QFETCH(bool, fromLoadedCategory);
        QFETCH(bool, pageShownBefore);
        if (fromLoadedCategory)
            QVERIFY(form().navigation().goToCategory(2, 5, pageShownBefore ? 2 : 0));
        // Each word is a prefix of a hidden title or description. In all three ways of reading the
        // page, a hit would stop the full round.
        for (const QString word : {"hiddentitle", "hiddendesc"}) {
            runSearch(word);
            QCOMPARE(search().searchState(), int(kSearchIdle));
            QCOMPARE(search().visitedCategories(), kCategoryCount - 1);
        }
    }

    void escapeStopsAtOnce()
    {
        // Posted now, the Escape arrives only once the running search lets events through. The
        // round must then stop early without ending the program.
        QTimer::singleShot(0, &form(), [this]() { QTest::keyClick(&form(), Qt::Key_Escape); });
        runSearch("qqzzxqq");
        QCOMPARE(search().searchState(), int(kSearchIdle));
        QVERIFY(search().searchStopRequested());
        QVERIFY(search().visitedCategories() < kCategoryCount - 1);
        QVERIFY(search().progressBar()->isHidden());
        QVERIFY(!form().hasEnded());
    }

    void otherInputWaitsWhileTheSearchRuns()
    {
        const int startCategory = category();
        QTimer::singleShot(0, &form(), [this]() {
            // A category button click and Alt+Right, both posted to arrive during the search.
            // Neither may move the view.
            QTest::mouseClick(form().categoryButtons().button(7), Qt::LeftButton);
            QTest::keyClick(&form(), Qt::Key_Right, Qt::AltModifier);
        });
        runSearch("qqzzxqq");
        QCOMPARE(search().visitedCategories(), kCategoryCount - 1);
        QCOMPARE(category(), startCategory);
        QCOMPARE(tabs()->currentIndex(), 0);
    }

    void closingStopsTheSearchAndExitsNormally()
    {
        // Closing during the search stops it and ends the run with a single ending code of 0.
        QTimer::singleShot(0, &form(), [this]() { form().close(); });
        runSearch("qqzzxqq");
        QCOMPARE(search().searchState(), int(kSearchIdle));
        QVERIFY(form().hasEnded());
        QCOMPARE(m_run->endings, QList<int>{0});
    }

    void contextMenuSearchShowsTheNextOccurrence()
    {
        QVERIFY(form().navigation().goToCategory(2, 5, 0));
        QTextEdit* field = shownField();
        QTextCursor cursor = field->textCursor();
        // Positions 4 to 10 select the first "quokka", which becomes the search text.
        cursor.setPosition(4);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        field->setTextCursor(cursor);
        search().mnuSearchShortClick(field);
        QCOMPARE(search().topBox()->text(), QStringLiteral("quokka"));
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(field->textCursor().selectionStart(), 16);
        // From the last one the search goes round and ends back at it.
        search().mnuSearchShortClick(field);
        QCOMPARE(search().searchState(), int(kSearchIdle));
        QCOMPARE(category(), 5);
        QCOMPARE(field->textCursor().selectionStart(), 16);
        QCOMPARE(field->textCursor().selectedText(), QStringLiteral("quokka"));
    }

    // A right press inside a field, on the tabs or on the page belongs to their
    // own menu; only the window's bare surface opens the window menu.
    void rightPressOpensTheWindowMenuOnlyOnTheBareSurface()
    {
        QVERIFY(form().navigation().goToCategory(2, 5, 0));
        showWindow();
        QWidget* surface = form().findChild<QWidget*>(QStringLiteral("pnlWorkspace"));
        QVERIFY(surface);
        QMenu* windowMenu = form().findChild<QMenu*>(QStringLiteral("pmnSymbolMenu"));
        QVERIFY(windowMenu);
        // Scans a 4-pixel grid for a point on the surface with no child widget under it.
        QPoint bare(-1, -1);
        for (int y = 2; y < surface->height() && bare.x() < 0; y += 4) {
            for (int x = 2; x < surface->width(); x += 4) {
                if (!surface->childAt(x, y)) {
                    bare = QPoint(x, y);
                    break;
                }
            }
        }
        QVERIFY(bare.x() >= 0);
        QTextEdit* field = shownField();
        const struct
        {
            const char* name;
            QWidget* target;
            QPoint at;
            bool windowMenuOpens;
        } cases[] = {
            {"field", field->viewport(), field->viewport()->rect().center(), false},
            {"tabs", tabs(), tabs()->tabRect(0).center(), false},
            {"page", form().pageElements().notebook(), QPoint(5, 5), false},
            {"bare surface", surface, bare, true},
        };
        for (const auto& c : cases) {
            // Events are processed so an opening menu becomes visible. Every popup is then closed
            // before the next case, and QVERIFY2 names the case that failed.
            QTest::mousePress(c.target, Qt::RightButton, {}, c.at);
            QCoreApplication::processEvents();
            const bool opened = windowMenu->isVisible();
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QVERIFY2(opened == c.windowMenuOpens, c.name);
        }
    }

    void keysStartAndFocus()
    {
        // The small search box in the top strip shows while the tool bar is hidden.
        form().layoutCoordinator().hideToolbar();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        const auto focused = [this]() -> QWidget* {
            return QApplication::focusWidget() ? QApplication::focusWidget() : &form();
        };
        QTest::keyClick(focused(), Qt::Key_F4);
        QCOMPARE(QApplication::focusWidget(), search().topBox());
        // The top box gets a highlighted base colour while it has focus.
        QCOMPARE(search().topBox()->palette().color(QPalette::Base), QColor(0xA6, 0xCA, 0xF0));
        search().setSearchText("quokka");
        QTest::keyClick(focused(), Qt::Key_F3);
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(category(), 5);
        // Return in the element with the hit continues the search.
        QTest::keyClick(shownField(), Qt::Key_Return);
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(shownField()->textCursor().selectionStart(), 16);
        QVERIFY(!shownField()->toPlainText().contains(QChar(0x2029)));
        // Any other key there makes the next start a new search.
        QTest::keyClick(shownField(), Qt::Key_Right);
        QCOMPARE(search().searchState(), int(kSearchIdle));
        // In the box, Down goes to the page and Return starts the search.
        QTest::keyClick(focused(), Qt::Key_F4);
        QCOMPARE(QApplication::focusWidget(), search().topBox());
        // Down leaves the box for an element on a page: getPageNumberOfFolivoElement gives a page
        // number above 0.
        QTest::keyClick(search().topBox(), Qt::Key_Down);
        QVERIFY(QApplication::focusWidget() != search().topBox());
        QVERIFY(TPageElements::getPageNumberOfFolivoElement(QApplication::focusWidget()) > 0);
        search().topBox()->setFocus();
        QTest::keyClick(search().topBox(), Qt::Key_Return);
        QCOMPARE(search().searchState(), int(kSearchFound));
    }

    // A category file that exists but cannot be read.
    // The answer "nowhere" is the red text itself: nothing selected over it,
    // the caret at its end, ready for the word to be corrected.
    void textFoundNowhereShowsRedUnselectedText()
    {
        showWindow();
        search().setSearchText(QStringLiteral("qqzzxqq"));
        // mnuFindClick puts the focus into a search box. The Return sent to the focused widget
        // then starts the search.
        search().mnuFindClick();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(search().searchState(), int(kSearchIdle));
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(box == search().topBox() || box == search().toolbarBox());
        QCOMPARE(box->text(), QStringLiteral("qqzzxqq"));
        QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(!box->hasSelectedText());
        // 7 is the length of "qqzzxqq", so the caret sits at the end of the text.
        QCOMPARE(box->cursorPosition(), 7);
    }

    void unreadableCategoryIsNamedOnceAndSkipped()
    {
        // Every read of 02-05-Category.nbw fails from now on, and only that file's reads do.
        m_run->context.failRead = [](const QString& fileName) {
            return QFileInfo(fileName).fileName() == QLatin1String("02-05-Category.nbw");
        };
        // A second quokka in 2,6, reachable only past the unreadable category.
        writeCategory(2, 6, {page("Other", "a quokka here")});
        runSearch("qqzzxqq");
        QCOMPARE(search().searchState(), int(kSearchIdle));
        QCOMPARE(search().visitedCategories(), kCategoryCount - 1);
        const QStringList errors = m_run->context.scripted.texts(TScriptedTalk::TKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("02-05-Category.nbw"));
        QVERIFY(!form().hasEnded());
        // The full round ends back at the start, category 1.
        QCOMPARE(category(), 1);
        // Named once per search, and the search goes on past it.
        m_run->context.scripted.clear();
        runSearch("quokka");
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(category(), 6);
        // The second search names the file once more, exactly once, and then goes on to find the
        // quokka in 2,6.
        QCOMPARE(m_run->context.scripted.texts(TScriptedTalk::TKind::Error).size(), 1);
    }

    // While a hit is shown, a key that reaches the element ends the pause; the
    // window's own commands and a lone modifier leave it for the next start.
    void keysInAnElementWhileAHitIsShown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("staysFound");
        QTest::addColumn<int>("nextHitAt");  // where the next start selects "quokka"
        // Typing replaces the selected hit: the new search finds the second one, moved up.
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false << 11;
        // A fresh search from the start finds the first hit at 4 again.
        QTest::newRow("arrow") << int(Qt::Key_Right) << int(Qt::NoModifier) << false << 4;
        QTest::newRow("Ctrl+B formats the field") << int(Qt::Key_B) << int(Qt::ControlModifier) << false << 4;
        // A kept pause goes on to the second hit at 16.
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << true << 16;
        QTest::newRow("Ctrl+S saves, a window command") << int(Qt::Key_S) << int(Qt::ControlModifier) << true << 16;
        QTest::newRow("Ctrl+I is taken by the window") << int(Qt::Key_I) << int(Qt::ControlModifier) << true << 16;
    }
    void keysInAnElementWhileAHitIsShown()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, staysFound);
        QFETCH(int, nextHitAt);
        showWindow();
        runSearch("quokka");
        QCOMPARE(search().searchState(), int(kSearchFound));
        QTextEdit* field = shownField();
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->textCursor().selectionStart(), 4);
        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(search().searchState(), int(staysFound ? kSearchFound : kSearchIdle));
        // A kept pause goes on to the second hit; otherwise the search starts anew.
        search().StartSearchClick();
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(category(), 5);
        QCOMPARE(shownField()->textCursor().selectionStart(), nextHitAt);
        QCOMPARE(shownField()->textCursor().selectedText(), QStringLiteral("quokka"));
    }

    void pressesWhileAHitIsShown_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("staysFound");
        QTest::newRow("title line") << "title" << false;
        QTest::newRow("description line") << "description" << false;
        QTest::newRow("freeform shape") << "shape" << false;
        QTest::newRow("text field") << "field" << true;
    }
    void pressesWhileAHitIsShown()
    {
        QFETCH(QString, target);
        QFETCH(bool, staysFound);
        // Rewritten before the search reads it, so page 1 shows a title line and a description
        // line that can be pressed.
        writeCategory(2, 5, {page("Alpha", "one quokka, two {\\b quo}kka", true, "Title", true, "Caption")});
        runSearch("quokka");
        QCOMPARE(search().searchState(), int(kSearchFound));
        TPageElements& elements = form().pageElements();
        const int shownPage = elements.pageOfTab(tabs()->currentIndex()) + 1;
        // A freeform shape of 40 by 40 at the page's corner. The press at (2, 2) lands inside it.
        TFreeformShape shape(1, elements.page(shownPage));
        shape.setGeometry(0, 0, 40, 40);
        QWidget* pressed = target == "title"         ? static_cast<QWidget*>(elements.titleLine(shownPage))
                           : target == "description" ? static_cast<QWidget*>(elements.descriptionLine(shownPage, 1))
                           : target == "shape"       ? static_cast<QWidget*>(&shape)
                                                     : shownField()->viewport();
        QVERIFY(pressed);
        // Only a press on the text field itself keeps the hit paused.
        QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(search().searchState(), int(staysFound ? kSearchFound : kSearchIdle));
    }

    // Commands other than the stop wait while the search runs: afterwards the
    // round is complete, nothing was pasted, no mode was entered and the start
    // category is shown whole.
    void commandsWaitWhileTheSearchRuns_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("page tab") << "tab";
        QTest::newRow("paste") << "Ctrl+V";
        QTest::newRow("page menu with freeform mode") << "menu";
    }
    void commandsWaitWhileTheSearchRuns()
    {
        QFETCH(QString, input);
        const int startCategory = category();
        QVERIFY(tabs()->count() >= 2);
        // A word that appears in no category, so a paste would show in the field and nowhere else.
        QApplication::clipboard()->setText("PASTEDWORD");
        QTextEdit* field = shownField();
        // Counts tab clicks that reached the tab bar during the search. Zero means the click was
        // held back.
        QSignalSpy tabClicks(tabs(), &QTabBar::tabBarClicked);
        // A menu that opened would wait for the user: close it, and remember it opened.
        bool menuOpened = false;
        QTimer menuCloser;
        // Polls every 10 ms, so a menu that opened during the search is seen and closed.
        menuCloser.setInterval(10);
        connect(&menuCloser, &QTimer::timeout, this, [&menuOpened]() {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuOpened = true;
                popup->close();
            }
        });
        menuCloser.start();
        QTimer::singleShot(0, &form(), [this, input, field]() {
            if (input == "tab") {
                QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(tabs()->count() - 1).center());
            } else if (input == "Ctrl+V") {
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            } else {
                QWidget* notebook = form().pageElements().notebook();
                // A context menu event at (5, 5) on the page notebook, sent directly rather than
                // through a mouse press.
                QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), notebook->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(notebook, &menu);
            }
        });
        runSearch("qqzzxqq");
        menuCloser.stop();
        QCOMPARE(search().searchState(), int(kSearchIdle));
        QCOMPARE(search().visitedCategories(), kCategoryCount - 1);
        QCOMPARE(category(), startCategory);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(tabClicks.count(), 0);
        QVERIFY(!menuOpened);
        QVERIFY(!form().freeformMode().freeformModeOn());
        // The paste must not have reached the field even after the search ended.
        QVERIFY(!field->toPlainText().contains("PASTEDWORD"));
        QVERIFY(!form().runState().dirty.category);
        QVERIFY(!form().hasEnded());
    }

    // A category the file system refuses to this user is named once and skipped;
    // the search goes on past it and nothing ends.
    void categoryWithoutReadRightsIsNamedOnceAndSkipped()
    {
        const QString blocked = categoryFile(2, 5);
        writeCategory(2, 6, {page("Other", "a quokka here")});
        // Root reads any file whatever its mode, so as root the folder is handed to user and group
        // 65534, the blocked file to root, and the effective user is switched after the chmod.
        if (::geteuid() == 0) {
            QVERIFY(handFolderTo(m_folder->path(), 65534, 65534));
            QVERIFY(::chown(QFile::encodeName(blocked).constData(), 0, 0) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(blocked).constData(), 0) == 0);
        if (::geteuid() == 0)
            QVERIFY(::seteuid(65534) == 0);
        QFile probe(blocked);
        // The probe makes sure the refusal is real for this user before the search runs.
        QVERIFY(!probe.open(QIODevice::ReadOnly));  // really refused to this user

        runSearch("qqzzxqq");
        QCOMPARE(search().searchState(), int(kSearchIdle));
        QCOMPARE(search().visitedCategories(), kCategoryCount - 1);
        QStringList errors = m_run->context.scripted.texts(TScriptedTalk::TKind::Error);
        // The refused file is named exactly once in the full round.
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("02-05-Category.nbw"));
        m_run->context.scripted.clear();
        runSearch("quokka");
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(column(), 2);
        QCOMPARE(category(), 6);
        errors = m_run->context.scripted.texts(TScriptedTalk::TKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("02-05-Category.nbw"));
        QVERIFY(!form().hasEnded());
        // Returns to the real user. On an early failure, cleanup does this instead.
        QVERIFY(::seteuid(::getuid()) == 0);
    }

    // A damaged category on the way takes the repair path when it is loaded,
    // and the search then goes on to the hit behind it.
    void damagedCategoryOnTheWayIsRepairedAndTheSearchGoesOn()
    {
        TCategoryRecord record;
        record.empty = false;
        record.name = "Broken";
        record.pages = {page("Torn", "wombat in a torn file")};
        QByteArray bytes = writeCategoryFile(record);
        // Cutting the file just before the first "</FieldContent>" leaves it torn.
        bytes.truncate(bytes.indexOf("</FieldContent>"));
        QFile file(categoryFile(2, 3));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        writeCategory(2, 6, {page("Behind", "the wombat behind it")});
        // The user lets the file be repaired, and does not want to see its folder.
        for (const TAnswer answer : TScriptedTalk::parseAnswers("yes,no"))
            m_run->context.scripted.queueAnswer(answer);

        runSearch("wombat");
        // Whatever the repair kept of the torn file, the search stops at a wombat
        // in a category it loaded whole, and then reaches the one behind it.
        while (search().searchState() == kSearchFound && !(column() == 2 && category() == 6))
            search().StartSearchClick();
        QCOMPARE(search().searchState(), int(kSearchFound));
        QCOMPARE(column(), 2);
        QCOMPARE(category(), 6);
        QCOMPARE(shownField()->textCursor().selectedText(), QStringLiteral("wombat"));
        const QStringList questions = m_run->context.scripted.texts(TScriptedTalk::TKind::Question);
        QVERIFY(!questions.isEmpty());
        // The first question asks to repair 02-03-Category.nbw.
        QVERIFY(questions[0].contains("repair the file \"02-03-Category.nbw\""));
        QVERIFY(!form().hasEnded());
        QVERIFY(m_run->endings.isEmpty());
        QVERIFY(!form().runState().emergency);
        // The torn file is readable again.
        TCategoryRecord repaired;
        // After the repair the torn file loads without error.
        QCOMPARE(loadCategoryFile(categoryFile(2, 3), repaired), RESULT_LOADSAVEOKAY);
    }
};

// The window is shown and receives real keys and mouse presses, so a full QApplication is needed,
// not a GUI-less one.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SearchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SearchTest.moc"
