// The command table: every window command's name, text, keys and when it
// may run; the key texts the menus show, each run by exactly that key; and the
// one dispatcher that turns a key pressed anywhere in the window into its command.

#include "FormRun.h"
#include "commands/CommandTable.h"
#include "commands/WindowCommands.h"
#include "pages/EditCommands.h"
#include "pages/ElementKeys.h"
#include "pages/FreeformMode.h"
#include "pages/PageElements.h"
#include "pages/Search.h"
#include "shell/ShellFrame.h"
#include "shell/ShellMenus.h"
#include "workspace/CategoryManagement.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextEdit>

namespace {

// Turns a "|"-separated list of portable key texts into key sequences. An empty string gives an
// empty list, which is what rows that have no keys compare against.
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
    // An item without a tab shows no key, and the empty result tells callers to skip it.
    return tab < 0 ? QString() : text.mid(tab + 1);
}

// The keys a hint names at its end: "Bold [CTRL + B]", "Stop (ESC)",
// "Italic [ALT + I, CTRL + K]". parsed is false when the brackets look like a
// key and are none.
QList<QKeySequence> keysInHint(const QString& hint, bool* parsed)
{
    *parsed = true;
    // Matches only a bracket group at the very end of the hint, in square or round brackets with
    // none nested inside, and allows trailing blanks.
    static const QRegularExpression bracket(QStringLiteral(R"([\[(]([^\[\]()]*)[\])]\s*$)"));
    // The group's text must begin with a key-like word. "Paste (&Text only)" is therefore passed
    // over with parsed left true, not rejected.
    static const QRegularExpression keyLike(QStringLiteral(R"(^(F\d{1,2}|ESC|Esc|CTRL|Ctrl|ALT|Alt|SHIFT|Shift|STRG)\b)"));
    const QRegularExpressionMatch match = bracket.match(hint);
    if (!match.hasMatch() || !keyLike.match(match.captured(1).trimmed()).hasMatch())
        return {};
    QList<QKeySequence> keys;
    // A comma or the word "or" separates alternative keys, as in "ALT + I, CTRL + K".
    static const QRegularExpression alternatives(QStringLiteral(R"(,\s*|\s+or\s+)"));
    for (QString text : match.captured(1).split(alternatives, Qt::SkipEmptyParts)) {
        // Closes up the blanks around the plus signs. "CTRL + +" becomes "CTRL++" and "CTRL +Z"
        // becomes "CTRL+Z".
        text.replace(QStringLiteral(" + "), QStringLiteral("+")).replace(QStringLiteral(" +"), QStringLiteral("+"));
        QStringList parts = text.trimmed().split(QLatin1Char('+'));
        // "CTRL++" splits into "CTRL", "", "": the last key is the plus.
        if (text.endsWith(QStringLiteral("++")))
            parts = text.chopped(2).split(QLatin1Char('+')) << QStringLiteral("+");
        for (QString& part : parts) {
            static const QHash<QString, QString> names{{"CTRL", "Ctrl"}, {"STRG", "Ctrl"}, {"ALT", "Alt"},
                                                       {"SHIFT", "Shift"}, {"ESC", "Esc"},  {"TAB", "Tab"}};
            // Maps upper-case and German modifier names to the portable names. Any other part,
            // such as "F12" or "I", is only trimmed.
            part = names.value(part.trimmed(), part.trimmed());
        }
        const QKeySequence key = QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
        // Rejects an empty part, more than one chord, or a key Qt cannot read. For example, "CTRL
        // + " becomes "CTRL+", which splits into "CTRL" and "", so parsed is set to false.
        if (parts.contains(QString()) || key.count() != 1 || key[0].key() == Qt::Key_unknown) {
            *parsed = false;
            return {};
        }
        keys << key;
    }
    return keys;
}

}  // namespace

class CommandTableTest : public QObject
{
    Q_OBJECT

private:
    // A fresh folder and a fresh run are made in init for each test function and each data row.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TRun> m_run;

    TMainWindow& form() { return *m_run->form; }
    TCommandTable& table() { return form().commands(); }
    // Looked up again at each call, so it follows whichever page is shown.
    QTextEdit* firstField() { return firstFieldOfShownPage(form()); }

private Q_SLOTS:
    // Sets the C locale as the default for every test, so texts compared here do not depend on the
    // machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_run = startOnTutorialFolder(*m_folder);
        // The window must start with every hook connected.
        QVERIFY(form().unsetHooks().isEmpty());
        // Clears the dialogs recorded during start-up, so each test sees only its own.
        m_run->context.scripted.clear();
    }

    void cleanup()
    {
        // A run that has not already ended is closed without saving, so the test writes nothing
        // back before its folder is removed.
        if (m_run && m_run->endings.isEmpty())
            form().ExitNoSaveClick();
        m_run.reset();
    }

    // Each row gives a command's object name, its full menu text (with the key text after a tab),
    // its keys in order, and whether it may run normally and in freeform mode.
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
        // At start-up the search box is empty, so "find next" cannot run.
        QTest::newRow("find next, box empty") << "mnuFindNext" << "Find &Next\tF3" << "F3|Alt+F" << false << false;
        QTest::newRow("show menu") << "mnuShowMenu" << "&Show Menu\tCtrl+F2" << "Ctrl+F2|Alt+F2" << true << false;
        QTest::newRow("hide menu") << "mnuHideMenu" << "H&ide Menu\tCtrl+F2" << "Ctrl+F2|Alt+F2" << true << false;
        QTest::newRow("configuration") << "mnuConfiguration" << "&Configuration\tF10" << "F10" << true << false;
        QTest::newRow("print preview") << "mnuPrintPreview" << "&Print Preview\tF6" << "F6" << true << false;
        QTest::newRow("pages: print page") << "mnuPrintPageGreyscale" << "Print Page (&Greyscale)" << "" << true
                                           << false;
        QTest::newRow("category: design") << "mnuCategoryDesign" << "&Design" << "" << true << false;
        QTest::newRow("category: print preview") << "mnuPrintPreviewCategory" << "&Printpreview\tF6" << "F6" << true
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
        // The first tab is selected at start-up, so moving it left cannot run.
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
        // The freeform commands may run only while freeform mode is on.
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
        // The keys are compared as a list, so their order matters as well as which keys they are.
        QCOMPARE(table().keys(action), keyList(keys));
        QCOMPARE(table().enabledNow(action), enabled);
        // Switches freeform mode on for the second check and leaves it afterwards.
        form().freeformMode().DisplayFreeformPanel();
        QVERIFY(form().freeformMode().freeformModeOn());
        QCOMPARE(table().enabledNow(action), enabledInFreeform);
        form().freeformMode().leaveSpecialModes();
    }

    // Every key a menu item, a button's hint or a context menu entry names is
    // one of its command's keys, and pressed in the window it runs that
    // command whenever the command may run.
    void keyTextsAndHintsRunTheirCommand()
    {
        // The state in which a key means the command its texts name: some keys are shared.
        form().search().toolbarBox()->setText(QStringLiteral("word"));
        // With closing by Escape switched on, Esc means the symbol menu's exit, which is the
        // command that menu's text names.
        form().user().userClosingWithESC = true;
        QStringList checked;
        // Checks that each named key belongs to the command. While the command may run, it also
        // checks that dispatching the key reaches an action of the same command, which need not be
        // the same action.
        const auto check = [&](const QString& where, const QString& command, const QList<QKeySequence>& named) {
            QAction* action = table().action(command);
            QVERIFY2(action, qPrintable(where + ": no command " + command));
            // Commands that act on a page element are dispatched with the first text field as
            // their target; the others are dispatched with no target.
            QWidget* target = ElementKeys::commands().contains(command) ? firstField() : nullptr;
            for (const QKeySequence& key : named) {
                const QString what = where + " [" + key.toString() + "]";
                QVERIFY2(table().keys(action).contains(key), qPrintable(what + " is no key of " + command));
                // A command that may not run now is checked only for owning the key, not for
                // dispatch.
                if (!table().enabledNow(action))
                    continue;
                QAction* runs = table().commandForKey(key[0], target);
                QVERIFY2(runs, qPrintable(what + " runs nothing"));
                QVERIFY2(table().commandOf(runs) == table().commandOf(action),
                         qPrintable(what + " runs " + runs->objectName()));
            }
            // Records each place checked, for the coverage list at the end.
            checked << where;
        };

        for (QMenu* menu : {form().shellMenus().mainMenu(), form().shellMenus().symbolMenu(),
                            form().categoryManagement().menu()}) {
            for (QAction* action : menu->actions()) {
                const QString key = shownKey(action);
                if (key.isEmpty())
                    continue;
                const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
                QVERIFY2(!sequence.isEmpty(), qPrintable(action->text()));
                // Show and hide menu share their keys, so the menu bar is hidden only while
                // checking "show menu" and visible for every other item.
                form().user().userMenuBarVisible = action->objectName() != "mnuShowMenu";
                check(action->objectName(), action->objectName(), {sequence});
            }
        }
        form().user().userMenuBarVisible = true;
        // The toolbar is shown so that its buttons' hints are read in the state they are used in.
        form().shellFrame().showToolbar(true);

        // The context menu is owned here and deleted at the end of the test.
        std::unique_ptr<QMenu> elementMenu(form().editCommands().createContextMenu(firstField(), &form()));
        // findChildren also reaches the actions of submenus, not just the top-level entries.
        for (QAction* action : elementMenu->findChildren<QAction*>()) {
            const QString key = shownKey(action);
            if (key.isEmpty())
                continue;
            // Context menu entries and hinted widgets name their command in a "command" property,
            // because their own object names differ from the command's name.
            QVERIFY2(action->property("command").isValid(), qPrintable(action->objectName()));
            check(action->objectName(), action->property("command").toString(),
                  {QKeySequence::fromString(key, QKeySequence::PortableText)});
        }

        for (QWidget* widget : form().findChildren<QWidget*>()) {
            const QString hint = widget->toolTip();
            bool parsed = true;
            const QList<QKeySequence> named = keysInHint(hint, &parsed);
            // A hint whose brackets look like a key but cannot be read fails the test instead of
            // being skipped.
            QVERIFY2(parsed, qPrintable(widget->objectName() + ": " + hint));
            if (named.isEmpty())
                continue;
            QVERIFY2(widget->property("command").isValid(), qPrintable(widget->objectName() + ": " + hint));
            check(widget->objectName(), widget->property("command").toString(), named);
        }
        // These places must have been reached, so a scan that finds nothing cannot pass by
        // checking nothing.
        for (const char* name : {"mnuHelp", "mnuFindNext", "mnuShowMenu", "mnuHideMenu", "mnuSymbolExit", "mnuBold",
                                 "mnuUnindent", "tbnBold", "tbnItalic", "tbnSelectAll", "tbnPaste", "imgExitIcon",
                                 "pnlMenuAufZu", "tbnBackup", "tbnStayOnTop", "btnCalendar", "JvImageQuitSearch",
                                 "tbnPrintPreview", "mnuPrintPreviewCategory"}) {
            QVERIFY2(checked.contains(name), name);
        }
    }

    void hintsNameKeysAsUsersReadThem_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("parsed");
        QTest::newRow("none") << "Click to open main menu" << "" << true;
        QTest::newRow("F-key") << "Minimize [F12]" << "F12" << true;
        QTest::newRow("round") << "Backup Now (F9)" << "F9" << true;
        QTest::newRow("escape") << "Stop the running search (ESC)" << "Esc" << true;
        QTest::newRow("two") << "Italic [ALT + I, CTRL + K]" << "Alt+I|Ctrl+K" << true;
        QTest::newRow("plus") << "Increase font [CTRL + +]" << "Ctrl++" << true;
        QTest::newRow("tight") << "Undo changes [CTRL +Z]" << "Ctrl+Z" << true;
        QTest::newRow("three") << "Unindent [CTRL + SHIFT + TAB]" << "Ctrl+Shift+Tab" << true;
        QTest::newRow("German") << "Fett [STRG + F]" << "Ctrl+F" << true;
        // Round brackets that do not start with a key word yield no keys, and parsed stays true.
        QTest::newRow("not a key") << "Paste (&Text only)" << "" << true;
        // The bracket looks like a key, but its second part is empty, so parsed becomes false.
        QTest::newRow("unreadable key") << "Do it [CTRL + ]" << "" << false;
    }

    void hintsNameKeysAsUsersReadThem()
    {
        QFETCH(QString, hint);
        QFETCH(QString, keys);
        QFETCH(bool, parsed);
        bool ok = true;
        QCOMPARE(keysInHint(hint, &ok), keyList(keys));
        QCOMPARE(ok, parsed);
    }

    void exitWithoutSavingOnlyWithSomethingToLose()
    {
        QAction* exitNoSave = table().action("mnuExitNoSave");
        QCOMPARE(exitNoSave->text(), QStringLiteral("Exit (N&o! Save)"));
        // At start-up nothing has been changed, so there is nothing to lose and the command cannot
        // run.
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
        // With closing by Escape switched off, Esc minimizes the window.
        QCOMPARE(table().commandForKey(escape)->objectName(), QStringLiteral("keyMinimizeByEscape"));
        form().user().userClosingWithESC = true;
        QCOMPARE(table().commandForKey(escape)->objectName(), QStringLiteral("mnuSymbolExit"));
        form().freeformMode().DisplayFreeformPanel();
        // Freeform mode takes precedence over the Escape setting.
        QCOMPARE(table().commandForKey(escape)->objectName(), QStringLiteral("keyFreeformCancel"));
        form().freeformMode().leaveSpecialModes();
        form().pageTabs().renamePage();
        // While a page rename box is open, the table claims no command for Escape, so the box
        // receives the key.
        QVERIFY(!table().commandForKey(escape));
    }

    // F2 renames the page after a click on its tab, else the category.
    void f2RenamesWhatWasChosenLast()
    {
        QTextEdit* field = firstField();
        // At start-up no tab has been clicked, so F2 renames the category.
        QTest::keyClick(field, Qt::Key_F2);
        QVERIFY(form().categoryManagement().isRenaming());
        QVERIFY(!form().pageTabs().isRenaming());
        QTest::keyClick(form().categoryManagement().renameBox(), Qt::Key_Escape);
        QVERIFY(!form().categoryManagement().isRenaming());

        // Changing the current tab counts as navigating by tab, which makes the next F2 rename the
        // page.
        form().pageElements().tabs()->setCurrentIndex(1);
        QVERIFY(form().pageTabs().lastNavigationByTab());
        const QString name = form().pageElements().tabs()->tabText(1);
        QTest::keyClick(firstField(), Qt::Key_F2);
        QVERIFY(form().pageTabs().isRenaming());
        QVERIFY(!form().categoryManagement().isRenaming());
        // Escape in the rename box gives the name back and closes it.
        QLineEdit* box = form().pageTabs().renameBox();
        // The rename box is at least as wide as the tab it covers.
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
        // The spies count triggers of the table's own actions, which shows that the key went
        // through the table.
        QSignalSpy next(table().action("keyNextPage"), &QAction::triggered);
        QSignalSpy calendar(table().action("keyCalendar"), &QAction::triggered);
        QTest::keyClick(field, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(next.size(), 1);
        // Alt+Right moves from the first tab, index 0, to index 1.
        QCOMPARE(form().pageTabs().selectedTab(), 1);
        QTest::keyClick(firstField(), Qt::Key_F7);
        QCOMPARE(calendar.size(), 1);
        const QString before = firstField()->toPlainText();
        QTest::keyClicks(firstField(), "x");
        // A plain letter is no key of the table, so it reaches the field and changes its text.
        QVERIFY(firstField()->toPlainText() != before);
        // In freeform mode the page keys belong to the layout.
        form().freeformMode().DisplayFreeformPanel();
        QTest::keyClick(firstField(), Qt::Key_Right, Qt::AltModifier);
        // The trigger count stays at 1 because freeform mode keeps Alt+Right for the layout.
        QCOMPARE(next.size(), 1);
        form().freeformMode().leaveSpecialModes();
    }

    // The items the symbol menu shows do something or say why they cannot.
    void everyMenuItemDoesSomethingOrSaysWhy()
    {
        // Running the popup handlers and opening and hiding the category menu puts each menu's
        // items into the state they have when shown.
        form().shellMenus().pmnMainMenuOnPopup();
        form().shellMenus().pmnSymbolMenuOnPopup();
        form().categoryManagement().openCategoryMenu(form().navigation().selectedCategory(), QPoint(10, 10));
        form().categoryManagement().menu()->hide();
        for (QMenu* menu : {form().shellMenus().mainMenu(), form().shellMenus().symbolMenu(),
                            form().categoryManagement().menu()}) {
            for (QAction* action : menu->actions()) {
                // Separators, hidden items, plugin items and items that only open a submenu are
                // left out.
                if (action->isSeparator() || !action->isVisible() || action->objectName().startsWith("mnuPlugin") ||
                    action->menu())
                    continue;
                // Every remaining item must come from the command table.
                QVERIFY2(table().actions().contains(action), qPrintable(action->objectName()));
                // A disabled item must explain itself in its tooltip. "Exit without saving" is the
                // one exception.
                if (!action->isEnabled() && action->objectName() != "mnuExitNoSave")
                    QVERIFY2(!action->toolTip().isEmpty(), qPrintable(action->objectName()));
            }
        }
        QVERIFY(!table().action("mnuCopyCategory")->isEnabled());
        QVERIFY(table().action("mnuCopyCategory")->toolTip().contains("not available yet"));
    }
};

// Builds a full GUI application, because these tests create widgets and send key events to them.
QTEST_MAIN(CommandTableTest)
#include "CommandTableTest.moc"
