// The main window as a borderless shell, in-process on the offscreen platform:
// frame, layout, shape, stay on top, minimise and restore, keys, menus and drops.

#include "MainWindow.h"
#include "FormRun.h"
#include "LoadSaveUser.h"
#include "TestContext.h"
#include "pages/PageElements.h"
#include "shell/FileDrops.h"
#include "shell/LayoutCoordinator.h"
#include "shell/ShellFrame.h"
#include "shell/ShellMenus.h"
#include "shell/WindowShell.h"
#include "workspace/CategoryButtons.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>

namespace {

// Loads User.xml from the temporary folder into a fresh TUser, lets the caller change fields, and
// writes the file back, so the next TRun::start reads the changed settings. The QVERIFY aborts
// this helper, and fails the calling test, when saving fails.
void setUser(const QTemporaryDir& dir, const std::function<void(TUser&)>& change)
{
    TUser user;
    loadUserFile(dir.filePath("User.xml"), dir.path(), user);
    change(user);
    QVERIFY(saveUserFile(user, dir.filePath("User.xml"), true));
}

// Gives the rich text field with the given page and field number from the window's page elements.
// The tests use page 1, field 1 as the first field the user types into.
QTextEdit* field(TMainWindow& form, int page, int number)
{
    return form.pageElements().textField(page, number);
}

}  // namespace

// Each test gets its own temporary directory, prepares a started data folder in it and starts a
// TRun on that path. Each test that starts a TRun ends with ExitFolivo(true), so no window carries
// over into the next test.
class WindowShellTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The start-up stages run before the checks, so the frameless flag, minimum size, caption and
    // icon are the values after start-up and not only after construction.
    void windowIsBorderlessWithItsMinimumAndCaption()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(run.form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(run.form->minimumSize(), QSize(400, 345));
        QCOMPARE(run.form->windowTitle(), QStringLiteral("Folivo 1.9.6"));
        QVERIFY(!run.form->windowIcon().isNull());
        run.form->ExitFolivo(true);
    }

    void elementsFollowTheZoomMetrics()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        run.form->resize(1600, 900);
        // The rescale is called straight after the resize, so the geometries below already reflect
        // 1600 x 900 when they are read.
        run.form->layoutCoordinator().rescaleLayout();
        // W 1600, H 900, large class, tool bar shown: PW 1390, PH 726.
        QCOMPARE(run.form->findChild<QStackedWidget*>("nbkPages")->geometry(), QRect(30, 102, 1390, 726));
        // The exit icon ends three pixels short of the right edge: 1578 + 19 = 1597 of 1600.
        QCOMPARE(run.form->findChild<QWidget*>("imgExitIcon")->geometry(), QRect(1578, 5, 19, 19));
        QCOMPARE(run.form->findChild<QToolBar*>("tlbEdit")->geometry(), QRect(30, 30, 1384, 44));
        // The shape follows each size: cut corners, full edges between them.
        QVERIFY(!run.form->mask().contains(QPoint(0, 0)));
        QVERIFY(run.form->mask().contains(QPoint(800, 0)));
        QVERIFY(run.form->mask().contains(QPoint(800, 899)));
        // Large class: category buttons at round(12 x F) points, F = 0.88 for a height of 900.
        QCOMPARE(run.form->categoryButtons().button(3)->font().pointSize(), 11);
        // The page's lines by the same factor: title round(19 x F), descriptions round(18 x F);
        // the save button one point above the search box's 9.
        QCOMPARE(run.form->pageElements().titleLine(1)->font().pointSize(), 17);
        QCOMPARE(run.form->pageElements().descriptionLine(1, 1)->font().pointSize(), 16);
        QCOMPARE(run.form->findChild<QWidget*>("cbtSaveButton")->font().pointSize(), 10);
        // No explicit rescale follows this resize, yet the mask still matches the new size: row
        // 499 of the 500-pixel height is inside, and row 520 is outside.
        run.form->resize(700, 500);
        QVERIFY(run.form->mask().contains(QPoint(350, 499)));
        QVERIFY(!run.form->mask().contains(QPoint(350, 520)));
        // Hiding the tool bar gives its band to the pages and shows the small search box.
        run.form->layoutCoordinator().hideToolbar();
        // Hiding the tool bar also clears the stored user setting, not just the widget's
        // visibility.
        QVERIFY(!run.form->user().userMenuBarVisible);
        QVERIFY(run.form->findChild<QToolBar*>("tlbEdit")->isHidden());
        QVERIFY(!run.form->findChild<QWidget*>("pnlTopSearch")->isHidden());
        // With the band given to the pages, they start at y 30 instead of 102.
        QCOMPARE(run.form->findChild<QStackedWidget*>("nbkPages")->y(), 30);
        run.form->ExitFolivo(true);
    }

    // The stored left position and zoom sizes lie far beyond any screen. Only start() runs, so
    // start alone must correct the placement: the left edge moves to 20 pixels from the screen's
    // left, the size fits the available area, and the user settings are marked dirty so the
    // corrected values get saved.
    void placementComesBackOnScreen()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        setUser(dir, [](TUser& user) {
            user.userFormPositionLeft = 5000;
            user.userZoomWindowHorizontal = 100000;
            user.userZoomWindowVertical = 100000;
        });
        TRun run;
        run.start(dir.path());
        const QRect available = run.form->screen()->availableGeometry();
        QCOMPARE(run.form->x(), run.form->screen()->geometry().x() + 20);
        QVERIFY(run.form->width() <= available.width());
        QVERIFY(run.form->height() <= available.height());
        QVERIFY(run.form->runState().dirty.user);
        run.form->ExitFolivo(true);
    }

    // Ctrl+T switches stay on top on, and the menu action switches it off again. Each time the
    // setting, the window handle's flag and the marker image agree, the window stays visible and
    // the native handle is unchanged.
    void stayOnTopChangesTheFlagWithoutHidingTheWindow()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(QTest::qWaitForWindowExposed(run.form.get()));
        // The handle is read before the toggles. An equal WId afterwards shows that the native
        // window was not recreated.
        const WId id = run.form->winId();
        QTest::keyClick(run.form.get(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(run.form->user().userWindowStayOnTop);
        QVERIFY(run.form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(run.form->isVisible());
        QCOMPARE(run.form->winId(), id);
        QVERIFY(run.form->findChild<QWidget*>("imgStayOnTopMarker")->isVisible());
        run.form->shellMenus().action("mnuStayOnTop")->trigger();
        QVERIFY(!run.form->user().userWindowStayOnTop);
        QVERIFY(!run.form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(run.form->isVisible());
        QCOMPARE(run.form->winId(), id);
        QVERIFY(run.form->findChild<QWidget*>("imgStayOnTopMarker")->isHidden());
        run.form->ExitFolivo(true);
    }

    // One row for each value of userClosingWithESC. False makes Escape minimise the window; true
    // makes it end the program.
    void escapeMinimisesOrExitsBySetting_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("minimise") << false;
        QTest::newRow("exit") << true;
    }
    void escapeMinimisesOrExitsBySetting()
    {
        QFETCH(bool, closing);
        QTemporaryDir dir;
        startedFolder(dir);
        setUser(dir, [closing](TUser& user) { user.userClosingWithESC = closing; });
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(QTest::qWaitForWindowExposed(run.form.get()));
        QTest::keyClick(run.form.get(), Qt::Key_Escape);
        // hasEnded answers at once. Minimising is awaited with QTRY_VERIFY because the window
        // state can change after the key event returns.
        QCOMPARE(run.form->hasEnded(), closing);
        if (!closing) {
            QTRY_VERIFY(run.form->isMinimized());
            run.form->ExitFolivo(true);
        }
        // Both rows record exactly one ending, with code 0. In the exit row it comes from Escape;
        // in the minimise row it comes from the explicit ExitFolivo.
        QCOMPARE(run.endings, QList<int>({0}));
    }

    void keysForToolbarAndMinimise()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(QTest::qWaitForWindowExposed(run.form.get()));
        // The start value is read rather than assumed. Ctrl+F2 and Alt+F2 each flip the setting,
        // so two presses bring it back to this value.
        const bool shown = run.form->user().userMenuBarVisible;
        QTest::keyClick(run.form.get(), Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(run.form->user().userMenuBarVisible, !shown);
        QTest::keyClick(run.form.get(), Qt::Key_F2, Qt::AltModifier);
        QCOMPARE(run.form->user().userMenuBarVisible, shown);
        QTest::keyClick(run.form.get(), Qt::Key_F12);
        QTRY_VERIFY(run.form->isMinimized());
        // The minimise command stores the position in User.xml at once.
        TUser saved;
        loadUserFile(dir.filePath("User.xml"), dir.path(), saved);
        QCOMPARE(saved.userMenuBarVisible, shown);
        run.form->ExitFolivo(true);
    }

    void menuSymbolAndMenuRules()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(QTest::qWaitForWindowExposed(run.form.get()));
        QMenu* main = run.form->shellMenus().mainMenu();
        QTest::mouseClick(run.form->findChild<QWidget*>("pnlImageMainMenu"), Qt::LeftButton);
        QTRY_VERIFY(main->isVisible());
        // Show Menu and Hide Menu come as a pair: while the tool bar is visible, only Hide Menu is
        // visible.
        QVERIFY(run.form->shellMenus().action("mnuHideMenu")->isVisible());
        QVERIFY(!run.form->shellMenus().action("mnuShowMenu")->isVisible());
        QVERIFY(!run.form->shellMenus().action("mnuFindNext")->isEnabled());
        main->close();
        run.form->layoutCoordinator().hideToolbar();
        // The popup handler is called directly, so the entries are refreshed without opening the
        // menu a second time.
        run.form->shellMenus().pmnMainMenuOnPopup();
        QVERIFY(run.form->shellMenus().action("mnuShowMenu")->isVisible());
        QVERIFY(!run.form->shellMenus().action("mnuHideMenu")->isVisible());
        // "Exit (No! Save)" only while something is unsaved.
        QAction* exitNoSave = run.form->shellMenus().action("mnuExitNoSave");
        QVERIFY(!exitNoSave->isEnabled());
        field(*run.form, 1, 1)->insertPlainText(QStringLiteral("unsaved"));
        run.form->shellMenus().pmnMainMenuOnPopup();
        QVERIFY(exitNoSave->isEnabled());
        // Saving the category clears the unsaved state, so the next refresh disables the entry
        // again.
        run.form->SaveCategory();
        run.form->shellMenus().pmnMainMenuOnPopup();
        QVERIFY(!exitNoSave->isEnabled());
        // While the window is shown normally, the symbol menu offers minimise and hides restore.
        run.form->shellMenus().pmnSymbolMenuOnPopup();
        QVERIFY(!run.form->shellMenus().action("mnuRestore")->isVisible());
        QVERIFY(run.form->shellMenus().action("mnuSymbolMinimize")->isVisible());
        run.form->ExitFolivo(true);
    }

    void hotkeyMinimisesAndRestoresAtTheSavedPlace()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        // The window is moved to a known place and activated first. The first hot key then stores
        // 120 as the left position, and the second brings the window back to (120, 80).
        run.form->move(120, 80);
        run.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.form.get()));
        // WMHotkey toggles: the first call minimises the active window, the second restores it.
        run.form->shell().WMHotkey();
        QTRY_VERIFY(run.form->isMinimized());
        QCOMPARE(run.form->user().userFormPositionLeft, 120);
        run.form->shell().WMHotkey();
        QTRY_VERIFY(!run.form->isMinimized());
        QCOMPARE(run.form->pos(), QPoint(120, 80));
        run.form->ExitFolivo(true);
    }

    void hotkeyAfterAHiddenStartFocusesTheFirstField()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        // The "-m" argument starts the window minimised and marked as started hidden. The first
        // hot key shows it, clears that mark and gives focus to the first field of page 1.
        run.start(dir.path(), {"-m"});
        run.runStartUpStages();
        QVERIFY(run.form->isMinimized());
        QVERIFY(run.form->shell().startedHidden());
        run.form->shell().WMHotkey();
        QTRY_VERIFY(run.form->isVisible() && !run.form->isMinimized());
        QVERIFY(!run.form->shell().startedHidden());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field(*run.form, 1, 1)));
        run.form->ExitFolivo(true);
    }

    // After a hidden start the hot key brings the window up where it was left.
    void hotkeyAfterAHiddenStartRestoresTheSavedPlace()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        setUser(dir, [](TUser& user) {
            user.userFormPositionLeft = 150;
            user.userFormPositionTop = 90;
        });
        TRun run;
        run.start(dir.path(), {"-m"});
        run.runStartUpStages();
        QVERIFY(run.form->shell().startedHidden());
        // Moving the window to the origin means a restore at (150, 90) can only come from the
        // stored position, not from where the window happened to be.
        run.form->move(0, 0);
        run.form->shell().WMHotkey();
        QTRY_VERIFY(run.form->isVisible() && !run.form->isMinimized());
        QCOMPARE(run.form->pos(), QPoint(150, 90));
        run.form->ExitFolivo(true);
    }

    void trayWithoutATrayMinimisesToTheTaskBarAndSaysWhyOnce()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        setUser(dir, [](TUser& user) { user.userShowInstance = TRAYSYMBOL; });
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        // With no tray to use, the tray setting does not give the window the Tool flag.
        QVERIFY(!run.form->windowFlags().testFlag(Qt::Tool));  // the offscreen platform has no tray
        // Earlier scripted messages are cleared, so only those from the two minimises below are
        // counted.
        run.context.scripted.clear();
        run.form->minimizeFolivo();
        QTRY_VERIFY(run.form->isMinimized());
        run.form->shell().restoreFolivo(true);
        // The second minimise follows a restore. A single information text afterwards shows the
        // explanation is given only once.
        run.form->minimizeFolivo();
        const QStringList told = run.context.scripted.texts(TScriptedTalk::TKind::Information);
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains("task bar"));
        run.form->ExitFolivo(true);
    }

    // Five local file URLs with mixed case and with names that look like HTML or RTF markup. After
    // the drop, the names stand as plain lines in the order shown, each ended by a newline, in
    // front of the existing "head". The markup in the names is inserted literally, not
    // interpreted.
    void droppedFilesBecomeSortedPlainLines()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(QTest::qWaitForWindowExposed(run.form.get()));
        QTextEdit* target = field(*run.form, 1, 1);
        QVERIFY(target);
        target->setPlainText(QStringLiteral("head"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/d/c.txt"), QUrl::fromLocalFile("/d/A.txt"),
                      QUrl::fromLocalFile("/d/b.txt"), QUrl::fromLocalFile("/d/<b>x</b>.txt"),
                      QUrl::fromLocalFile("/d/{\\rtf1 x}.txt")});
        // Dragged in and dropped at the start of the field (its first character).
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &enter);
        // The enter event must be accepted, as a real drag needs before any drop is delivered.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &drop);
        QCOMPARE(target->toPlainText(),
                 QStringLiteral("/d/<b>x</b>.txt\n/d/A.txt\n/d/b.txt\n/d/c.txt\n/d/{\\rtf1 x}.txt\nhead"));
        // The drop marks the category as changed.
        QVERIFY(run.form->runState().dirty.category);
        run.form->ExitFolivo(true);
    }

    void categoryButtonHintIsBuiltWhenShown()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(QTest::qWaitForWindowExposed(run.form.get()));
        QPushButton* site = run.form->categoryButtons().button(2);
        // The tool tip request is sent straight to category button 2, so the button builds its
        // hint on demand. The hint has CRLF line breaks, the category number, the file name in
        // brackets and a last-modified line.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), site->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(site, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().startsWith(QStringLiteral("Category No. 2\r\n(")), qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().contains(QStringLiteral("01-02-Category.nbw)\r\n\r\nLast modified: ")));
        QToolTip::hideText();
        run.form->ExitFolivo(true);
    }

    void dropWithoutLockOrTargetInsertsNothing()
    {
        // TFileDrops is tested alone, on a bare window with no TRun, through hooks injected in
        // place of the main window's.
        QWidget window;
        QTextEdit edit(&window);
        edit.setObjectName("page1rich1");
        TTestContext context;
        TFileDrops drops(&window);
        TFileDrops::THooks hooks;
        hooks.lockActualCategory = []() { return false; };
        QStringList errors;
        hooks.tellError = [&errors](const QString& text) { errors << text; };
        drops.setHooks(hooks);
        // A refused lock leaves the field empty and reports nothing. The only error text comes
        // from the null target below.
        QVERIFY(!drops.dropFiles(&edit, QPoint(1, 1), {"/d/a.txt"}));
        QCOMPARE(edit.toPlainText(), QString());
        QVERIFY(!drops.dropFiles(nullptr, QPoint(), {"/d/a.txt"}));
        QCOMPARE(errors, QStringList{"Problem with Drag&Drop: No Drop Target found!"});
        // A drag of text or of a web address is not ours.
        QMimeData web;
        web.setUrls({QUrl("https://example.org/x")});
        // Only local files count. A web address yields an empty list.
        QVERIFY(TFileDrops::localFiles(&web).isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // The QApplication is created before the test object because the tests build widgets.
    QApplication app(argc, argv);
    WindowShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowShellTest.moc"
