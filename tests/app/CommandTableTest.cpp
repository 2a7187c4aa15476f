// The command table: every window command's name, text, keys and when it
// may run; the key texts the menus show, each run by exactly that key; and the
// one dispatcher that turns a key pressed anywhere in the window into its command.

#include "FormRun.h"
#include "commands/CommandTable.h"
#include "commands/WindowCommands.h"
#include "pages/FreeformMode.h"
#include "pages/PageElements.h"
#include "pages/Search.h"
#include "shell/ShellMenus.h"
#include "workspace/CategoryManagement.h"
#include "workspace/PageTabs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextEdit>

namespace {

QList<QKeySequence> keyList(const QString& portable)
{
    QList<QKeySequence> keys;
    for (const QString& key : portable.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        keys << QKeySequence::fromString(key, QKeySequence::PortableText);
    return keys;
}

// The key text of a menu item: what follows its tab.
QString shownKey(const QAction* action)
{
    const QString text = action->text();
    const int tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : text.mid(tab + 1);
}

}  // namespace

class CommandTableTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TRun> m_run;

    TForm1& form() { return *m_run->form; }
    TCommandTable& table() { return form().commands(); }
    QTextEdit* firstField() { return firstFieldOfShownPage(form()); }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_run = startOnTutorialFolder(*m_folder);
        QVERIFY(form().unsetHooks().isEmpty());
        m_run->context.scripted.clear();
    }

    void cleanup()
    {
        if (m_run && m_run->endings.isEmpty())
            form().ExitNoSaveClick();
        m_run.reset();
    }

    void rows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("enabledInFreeform");
        QTest::newRow("stay on top") << "mnuStayOnTop" << "Stay On &Top\tAlt+T" << "Alt+T|Ctrl+T" << true << true;
        QTest::newRow("help") << "mnuHelp" << "&Help\tF1" << "F1" << true << true;
        QTest::newRow("about") << "mnuAbout" << "&About" << "" << true << true;
        QTest::newRow("find") << "mnuFind" << "&Find\tF4" << "F4" << true << false;
        QTest::newRow("find next, box empty") << "mnuFindNext" << "Find &Next\tF3" << "F3|Alt+F" << false << false;
        QTest::newRow("show menu") << "mnuShowMenu" << "&Show Menu\tCtrl+F2" << "Ctrl+F2|Alt+F2" << true << false;
        QTest::newRow("hide menu") << "mnuHideMenu" << "H&ide Menu\tCtrl+F2" << "Ctrl+F2|Alt+F2" << true << false;
        QTest::newRow("configuration") << "mnuConfiguration" << "&Configuration\tF10" << "F10" << true << false;
        QTest::newRow("print preview waits for printing") << "mnuPrintPreview" << "&Print Preview" << "" << false
                                                          << false;
        QTest::newRow("backup") << "mnuBackupNow" << "&Backup Now\tF9" << "F9" << true << false;
        QTest::newRow("minimize") << "mnuMinimize" << "&Minimize\tF12" << "F12" << true << true;
        QTest::newRow("exit") << "mnuExit" << "E&xit\tAlt+F4" << "Alt+F4|Ctrl+F4" << true << true;
        QTest::newRow("symbol: stay on top") << "mnuSymbolStayOnTop" << "Stay On &Top\tAlt+T" << "Alt+T" << true
                                             << true;
        QTest::newRow("symbol: plug-ins") << "mnuConfigurePlugins" << "Configure Pl&ugins" << "" << true << false;
        QTest::newRow("symbol: skin") << "mnuSkin" << "&Skin..." << "" << true << false;
        QTest::newRow("symbol: new date") << "mnuNewDate" << "&New Date" << "" << true << true;
        QTest::newRow("symbol: restore") << "mnuRestore" << "&Restore" << "" << true << true;
        QTest::newRow("symbol: minimize") << "mnuSymbolMinimize" << "&Minimize\tF12" << "F12" << true << true;
        QTest::newRow("symbol: exit") << "mnuSymbolExit" << "E&xit\tEsc" << "Esc" << true << true;
        QTest::newRow("save") << "keySave" << "&Save\tCtrl+S" << "Ctrl+S|Alt+S" << true << true;
        QTest::newRow("reminder") << "keyReminder" << "&Reminder\tF8" << "F8" << true << true;
        QTest::newRow("calendar") << "keyCalendar" << "&Calendar\tF7" << "F7" << true << true;
        QTest::newRow("column 2") << "keyColumn2" << "Column &2\tCtrl+2" << "Ctrl+2|Alt+2" << true << false;
        QTest::newRow("previous category") << "keyPreviousCategory" << "&Previous category\tCtrl+Up"
                                           << "Ctrl+Up|Alt+Up" << true << false;
        QTest::newRow("next page") << "keyNextPage" << "Ne&xt page\tAlt+Right" << "Alt+Right" << true << false;
        QTest::newRow("pages: rename") << "mnuRenamePage" << "Re&name" << "" << true << false;
        QTest::newRow("pages: move left, first tab") << "mnuMovePageLeft" << "Move &Left" << "Ctrl+Alt+Left" << false
                                                     << false;
        QTest::newRow("pages: move right") << "mnuMovePageRight" << "Move &Right" << "Ctrl+Alt+Right" << true
                                           << false;
        QTest::newRow("pages: design") << "mnuPageDesign" << "Page &Design..." << "" << true << false;
        QTest::newRow("pages: delete") << "mnuDeletePage" << "&Delete Page" << "Ctrl+W|Alt+W" << true << false;
        QTest::newRow("pages: insert") << "mnuInsertPage" << "&Insert New Page" << "Alt+E" << true << false;
        QTest::newRow("rename") << "keyRename" << "Re&name\tF2" << "F2|Shift+F2" << true << true;
        QTest::newRow("move category") << "keyMoveCategoryUp" << "Move category &up\tCtrl+Alt+Up" << "Ctrl+Alt+Up"
                                       << true << true;
        QTest::newRow("freeform") << "keyFreeform" << "&Freeform Design\tF5" << "F5" << true << true;
        QTest::newRow("freeform: ok") << "keyFreeformOkay" << "Ok" << "Return|Enter" << false << true;
        QTest::newRow("freeform: delete field") << "keyFreeformDeleteField" << "Delete field\tDel"
                                                << "Del|Backspace" << false << true;
        QTest::newRow("maximize") << "keyMaximize" << "Ma&ximize\tAlt+Return" << "Alt+Return|Alt+Enter" << true
                                  << true;
    }

    void rows()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QFETCH(bool, enabled);
        QFETCH(bool, enabledInFreeform);
        QAction* action = table().action(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), text);
        QCOMPARE(table().keys(action), keyList(keys));
        QCOMPARE(table().enabledNow(action), enabled);
        form().freeformMode().DisplayFreeformPanel();
        QVERIFY(form().freeformMode().freeformModeOn());
        QCOMPARE(table().enabledNow(action), enabledInFreeform);
        form().freeformMode().leaveSpecialModes();
    }

    // Every key a menu item shows is one of its keys, and pressed in the
    // window it runs that item's command whenever the item may run.
    void menuKeyTextsRunTheirCommand()
    {
        // The state in which an item's key means that item: its key is shared.
        form().search().toolbarBox()->setText(QStringLiteral("word"));
        form().user().userClosingWithESC = true;
        QStringList checked;
        for (QMenu* menu : {form().shellMenus().mainMenu(), form().shellMenus().symbolMenu()}) {
            for (QAction* action : menu->actions()) {
                const QString key = shownKey(action);
                if (key.isEmpty())
                    continue;
                const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
                QVERIFY2(!sequence.isEmpty() && table().keys(action).contains(sequence), qPrintable(action->text()));
                form().user().userMenuBarVisible = action->objectName() != "mnuShowMenu";
                QAction* runs = table().commandForKey(sequence[0]);
                QVERIFY2(runs, qPrintable(action->text()));
                // The symbol menu's copies run the window menu's item of the same command.
                QCOMPARE(runs->text(), action->text());
                checked << action->objectName();
            }
        }
        form().user().userMenuBarVisible = true;
        for (const char* name : {"mnuHelp", "mnuFindNext", "mnuShowMenu", "mnuHideMenu", "mnuSymbolExit"})
            QVERIFY2(checked.contains(name), name);
    }

    void exitWithoutSavingOnlyWithSomethingToLose()
    {
        QAction* exitNoSave = table().action("mnuExitNoSave");
        QCOMPARE(exitNoSave->text(), QStringLiteral("Exit (N&o! Save)"));
        QVERIFY(!table().enabledNow(exitNoSave));
        QTest::keyClicks(firstField(), "changed");
        QVERIFY(table().enabledNow(exitNoSave));
    }

    // Escape is one command or another by the setting, cancels freeform
    // mode, and is left to a rename box while one is open.
    void escapeIsDecidedByTheRules()
    {
        const QKeyCombination escape(Qt::Key_Escape);
        form().user().userClosingWithESC = false;
        QCOMPARE(table().commandForKey(escape)->objectName(), QStringLiteral("keyMinimizeByEscape"));
        form().user().userClosingWithESC = true;
        QCOMPARE(table().commandForKey(escape)->objectName(), QStringLiteral("mnuSymbolExit"));
        form().freeformMode().DisplayFreeformPanel();
        QCOMPARE(table().commandForKey(escape)->objectName(), QStringLiteral("keyFreeformCancel"));
        form().freeformMode().leaveSpecialModes();
        form().pageTabs().renamePage();
        QVERIFY(!table().commandForKey(escape));
    }

    // F2 renames the page after a click on its tab, else the category.
    void f2RenamesWhatWasChosenLast()
    {
        QTextEdit* field = firstField();
        QTest::keyClick(field, Qt::Key_F2);
        QVERIFY(form().categoryManagement().isRenaming());
        QVERIFY(!form().pageTabs().isRenaming());
        QTest::keyClick(form().categoryManagement().renameBox(), Qt::Key_Escape);
        QVERIFY(!form().categoryManagement().isRenaming());

        form().pageElements().tabs()->setCurrentIndex(1);
        QVERIFY(form().pageTabs().lastNavigationByTab());
        const QString name = form().pageElements().tabs()->tabText(1);
        QTest::keyClick(firstField(), Qt::Key_F2);
        QVERIFY(form().pageTabs().isRenaming());
        QVERIFY(!form().categoryManagement().isRenaming());
        // Escape in the rename box gives the name back and closes it.
        QLineEdit* box = form().pageTabs().renameBox();
        QVERIFY(box->width() >= form().pageElements().tabs()->tabRect(1).width());
        QTest::keyClicks(box, "typed over");
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!form().pageTabs().isRenaming());
        QCOMPARE(form().pageElements().tabs()->tabText(1), name);
    }

    // Keys pressed in a page element reach the table first; the element
    // keeps the keys the table does not know.
    void keysPressedInTheWindowRunTheirCommands()
    {
        QTextEdit* field = firstField();
        QVERIFY(field);
        const int pages = form().pageTabs().pageCount();
        QVERIFY(pages >= 2);
        QSignalSpy next(table().action("keyNextPage"), &QAction::triggered);
        QSignalSpy calendar(table().action("keyCalendar"), &QAction::triggered);
        QTest::keyClick(field, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(next.size(), 1);
        QCOMPARE(form().pageTabs().selectedTab(), 1);
        QTest::keyClick(firstField(), Qt::Key_F7);
        QCOMPARE(calendar.size(), 1);
        const QString before = firstField()->toPlainText();
        QTest::keyClicks(firstField(), "x");
        QVERIFY(firstField()->toPlainText() != before);
        // In freeform mode the page keys belong to the layout.
        form().freeformMode().DisplayFreeformPanel();
        QTest::keyClick(firstField(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(next.size(), 1);
        form().freeformMode().leaveSpecialModes();
    }

    // The items the symbol menu shows do something or say why they cannot.
    void everyMenuItemDoesSomethingOrSaysWhy()
    {
        form().shellMenus().pmnMainMenuOnPopup();
        form().shellMenus().pmnSymbolMenuOnPopup();
        for (QMenu* menu : {form().shellMenus().mainMenu(), form().shellMenus().symbolMenu()}) {
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible() || action->objectName().startsWith("mnuPlugin"))
                    continue;
                QVERIFY2(table().actions().contains(action), qPrintable(action->objectName()));
                if (!action->isEnabled() && action->objectName() != "mnuExitNoSave")
                    QVERIFY2(!action->toolTip().isEmpty(), qPrintable(action->objectName()));
            }
        }
        QVERIFY(!table().action("mnuPrintPreview")->isEnabled());
        QVERIFY(table().action("mnuPrintPreview")->toolTip().contains("not available yet"));
    }
};

QTEST_MAIN(CommandTableTest)
#include "CommandTableTest.moc"
