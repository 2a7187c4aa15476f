/*
 * Defines the window-level entries of the command table and the name lists that menus are built
 * from. addWindowCommands registers each command with its title, keys, conditions and action,
 * mostly as lambdas bound to the window's parts. The *MenuCommands functions list those same names
 * in display order, with "" for separators, for the table to fill menus from. Several keys, such
 * as Escape, Return and F3, are registered under more than one command, with conditions that pick
 * one by state. unsetOperations lets the caller find window operations left empty, some of which
 * commands call without testing.
 */
#include "commands/WindowCommands.h"
#include "HookCheck.h"

#include "CategoryFile.h"
#include "RunState.h"
#include "commands/CommandTable.h"
#include "pages/FreeformMode.h"
#include "pages/Search.h"
#include "reminder/CalendarView.h"
#include "reminder/ReminderView.h"
#include "shell/BackupCommands.h"
#include "shell/DialogCalls.h"
#include "shell/PrintCommands.h"
#include "shell/WindowShell.h"
#include "workspace/CategoryDesignCommand.h"
#include "workspace/CategoryManagement.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"
#include "workspace/UserSettings.h"

#include <QLineEdit>
#include <QMenu>

namespace {

// The configuration dialog's pages that the symbol menu opens.
constexpr int kSkinsPage = 1;
constexpr int kPluginsPage = 6;

// Wraps one combination as a one-chord sequence, the form every key list below uses.
QKeySequence key(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// Gives both modifier forms of one key, e.g. Qt::Key_S yields Ctrl+S and Alt+S, which keySave
// registers together.
QList<QKeySequence> ctrlOrAlt(Qt::Key pressed)
{
    return {key(Qt::CTRL | pressed), key(Qt::ALT | pressed)};
}

}  // namespace

// Every non-empty name here is registered by addWindowCommands; Show Menu and Hide Menu both
// appear and carry opposite toolbar conditions.
QStringList mainMenuCommands()
{
    // "" is a separator.
    return {"mnuStayOnTop", "",
            "mnuHelp", "mnuAbout", "",
            "mnuFind", "mnuFindNext", "",
            "mnuShowMenu", "mnuHideMenu", "",
            "mnuConfiguration", "mnuPrintPreview", "mnuBackupNow", "",
            "mnuMinimize", "",
            "mnuExitNoSave", "mnuExit"};
}

// The last two names are also the whole of notebookMenuCommands, so both menus reach the same
// design commands.
QStringList pagesMenuCommands()
{
    return {"mnuRenamePage", "mnuPrintPageColor", "mnuPrintPageGreyscale", "", "mnuInsertPage", "mnuDeletePage", "mnuMovePageLeft", "mnuMovePageRight", "",
            "mnuPageDesign", "mnuFreeformDesign"};
}

QStringList notebookMenuCommands()
{
    return {"mnuPageDesign", "mnuFreeformDesign"};
}

QStringList categoryMenuCommands()
{
    return {"mnuRenameCategory", "mnuDeleteCategory", "mnuCategoryColor", "mnuCopyCategory", "mnuPasteCategory",
            "mnuMoveUp", "mnuMoveDown", "mnuPrintPreviewCategory", "mnuCategoryDesign", "",
            "mnuOpenFolder"};
}

// Produces the same nine names, for tags 1 to 9, that the colour loop in addWindowCommands
// registers, so the submenu resolves to those commands.
QStringList categoryColorCommands()
{
    QStringList names;
    for (int tag = 1; tag <= 9; ++tag)
        names << QStringLiteral("mnuColor") + categoryColorName(tag);
    return names;
}

// Splits the category list at its placeholder: with "mnuCategoryColor" at index 2, mid(0, 2) gives
// Rename and Delete, the submenu follows, and mid(3) adds the rest from Copy through Open folder,
// separator included.
void fillCategoryMenu(TCommandTable& table, QMenu& menu)
{
    QStringList names = categoryMenuCommands();
    const int colors = int(names.indexOf(QStringLiteral("mnuCategoryColor")));
    table.fillMenu(menu, names.mid(0, colors));
    QMenu* colorMenu = menu.addMenu(QStringLiteral("&Color"));
    colorMenu->setObjectName(QStringLiteral("mnuCategoryColor"));
    table.fillMenu(*colorMenu, categoryColorCommands());
    table.fillMenu(menu, names.mid(colors + 1));
    // The submenu is usable when its entries are.
    QObject::connect(&menu, &QMenu::aboutToShow, colorMenu, [&table, colorMenu]() {
        colorMenu->menuAction()->setEnabled(table.enabledNow(table.action(categoryColorCommands().first())));
    });
}

QStringList symbolMenuCommands()
{
    // The plug-in items come after the first separator; the menu adds them.
    return {"mnuSymbolStayOnTop", "",
            "", "mnuConfigurePlugins", "mnuSkin", "",
            "mnuNewDate", "",
            "mnuRestore", "mnuSymbolMinimize", "mnuSymbolExit"};
}

// Tests every member of TWindowOperations for an assigned target and returns what THookCheck
// reports as unset.
QStringList unsetOperations(const TWindowOperations& operations)
{
    THookCheck check;
    check(bool(operations.help), "help");
    check(bool(operations.stayOnTop), "stayOnTop");
    check(bool(operations.showToolbar), "showToolbar");
    check(bool(operations.hideToolbar), "hideToolbar");
    check(bool(operations.minimize), "minimize");
    check(bool(operations.exit), "exit");
    check(bool(operations.exitNoSave), "exitNoSave");
    check(bool(operations.save), "save");
    check(bool(operations.pluginsDamaged), "pluginsDamaged");
    check(bool(operations.pageDesign), "pageDesign");
    check(bool(operations.escapeTakenElsewhere), "escapeTakenElsewhere");
    return check.unset();
}

// No lambda captures parts itself: each binds to a referenced object or copies a function out of
// it, so parts may be a temporary while the referenced objects must outlive the table.
void addWindowCommands(TCommandTable& table, const TWindowCommandParts& parts)
{
    // A copy of the operations; its functions are passed on or captured as copies below.
    const TWindowOperations p = parts.window;
    TUserSettings& settings = parts.settings;
    TSearch& search = parts.search;
    TFreeformMode& freeform = parts.freeform;
    TPageTabs& pages = parts.pages;
    TNavigation& navigation = parts.navigation;
    TDialogCalls& dialogs = parts.dialogs;
    TWindowShell& shell = parts.shell;
    const auto notFreeform = [&freeform]() { return !freeform.freeformModeOn(); };
    // Reads the toolbar box at every check, so any text, even a single space, counts as something
    // to search for.
    const auto searchText = [&search]() { return !search.toolbarBox()->text().isEmpty(); };
    const auto stayOnTopOn = [&settings]() { return settings.user().userWindowStayOnTop; };
    // Called without an emptiness test in the Escape conditions, unlike pluginsDamaged below; if
    // empty, std::function throws std::bad_function_call when those conditions are checked.
    const auto escapeFree = p.escapeTakenElsewhere;
    const auto closingWithEscape = [&settings]() { return settings.user().userClosingWithESC; };

    // The window menu.
    table.add({"mnuStayOnTop", "Stay On &Top", {key(Qt::ALT | Qt::Key_T), key(Qt::CTRL | Qt::Key_T)}, true, {}, {},
               p.stayOnTop, stayOnTopOn, {}});
    table.add({"mnuHelp", "&Help", {key(Qt::Key_F1)}, true, {}, {}, p.help, {}, {}});
    table.add({"mnuAbout", "&About", {}, true, {}, {}, [&dialogs]() { dialogs.ShowAbout(); }, {}, {}});
    table.add({"mnuFind", "&Find", {key(Qt::Key_F4)}, true, notFreeform, {}, [&search]() { search.mnuFindClick(); },
               {}, {}});
    // Available only outside freeform mode with text in the box.
    table.add({"mnuFindNext", "Find &Next", {key(Qt::Key_F3), key(Qt::ALT | Qt::Key_F)}, true,
               [notFreeform, searchText]() { return notFreeform() && searchText(); }, {},
               [&search]() { search.StartSearchClick(); }, {}, {}});
    // F3 with nothing to search for asks for the word, as F4 does.
    table.add({"keyFindFromEmptyBox", "Find", {key(Qt::Key_F3), key(Qt::ALT | Qt::Key_F)}, false,
               [notFreeform, searchText]() { return notFreeform() && !searchText(); }, {},
               [&search]() { search.mnuFindClick(); }, {}, {}});
    // Read from the user settings on each check; Show Menu and Hide Menu take it with opposite
    // sense, so the same Ctrl+F2 or Alt+F2 serves whichever toolbar state holds.
    const auto toolbarShown = [&settings]() { return settings.user().userMenuBarVisible; };
    table.add({"mnuShowMenu", "&Show Menu", ctrlOrAlt(Qt::Key_F2), true, notFreeform,
               [toolbarShown]() { return !toolbarShown(); }, p.showToolbar, {}, {}});
    table.add({"mnuHideMenu", "H&ide Menu", ctrlOrAlt(Qt::Key_F2), true, notFreeform, toolbarShown, p.hideToolbar,
               {}, {}});
    table.add({"mnuConfiguration", "&Configuration", {key(Qt::Key_F10)}, true, notFreeform, {},
               [&dialogs]() { BackupCommands::configuration(dialogs); }, {}, {}});
    TPrintCommands& print = parts.print;
    table.add({"mnuPrintPreview", "&Print Preview", {key(Qt::Key_F6)}, true, notFreeform, {},
               [&print]() { print.previewCategory(nullptr); }, {}, {}});
    table.add({"mnuBackupNow", "&Backup Now", {key(Qt::Key_F9)}, true, notFreeform, {},
               [&dialogs]() { BackupCommands::backupNow(dialogs); }, {}, {}});
    table.add({"mnuMinimize", "&Minimize", {key(Qt::Key_F12)}, true, {}, {}, p.minimize, {}, {}});
    // Availability follows state.exitNoSaveEnabled at each check, not its value at registration.
    table.add({"mnuExitNoSave", "Exit (N&o! Save)", {}, true,
               [&state = parts.state]() { return state.exitNoSaveEnabled; }, {}, p.exitNoSave, {}, {}});
    table.add({"mnuExit", "E&xit", {key(Qt::ALT | Qt::Key_F4), key(Qt::CTRL | Qt::Key_F4)}, true, {}, {}, p.exit,
               {}, {}});

    // The symbol menu, also the tray's.
    table.add({"mnuSymbolStayOnTop", "Stay On &Top", {key(Qt::ALT | Qt::Key_T)}, true, {}, {}, p.stayOnTop,
               stayOnTopOn, {}, false, "mnuStayOnTop"});
    // Unlike escapeTakenElsewhere, pluginsDamaged is tested for emptiness before the call, so an
    // unset one leaves the command available outside freeform.
    table.add({"mnuConfigurePlugins", "Configure Pl&ugins", {}, true,
               [notFreeform, damaged = p.pluginsDamaged]() { return notFreeform() && !(damaged && damaged()); }, {},
               [&dialogs]() { dialogs.ConfigIt(kPluginsPage, nullptr); }, {}, {}});
    table.add({"mnuSkin", "&Skin...", {}, true, notFreeform, {},
               [&dialogs]() { dialogs.ConfigIt(kSkinsPage, nullptr); }, {}, {}});
    table.add({"mnuNewDate", "&New Date", {}, true, {}, {}, [&calendar = parts.calendar]() { calendar.newDate(); },
               {}, {}});
    table.add({"mnuRestore", "&Restore", {}, true, {}, {}, [&shell]() { shell.restoreFolivo(false); }, {}, {}});
    table.add({"mnuSymbolMinimize", "&Minimize", {key(Qt::Key_F12)}, true, {}, {}, p.minimize, {}, {}, false,
               "mnuMinimize"});
    // Escape: a rename, a running search and freeform mode have it first; then
    // it exits or minimises as the user set it.
    table.add({"mnuSymbolExit", "E&xit", {key(Qt::Key_Escape)}, true, {},
               [escapeFree, closingWithEscape]() { return !escapeFree() && closingWithEscape(); }, p.exit, {}, {}, false,
               "mnuExit"});
    table.add({"keyMinimizeByEscape", "&Minimize", {key(Qt::Key_Escape)}, false, {},
               [escapeFree, closingWithEscape]() { return !escapeFree() && !closingWithEscape(); }, p.minimize, {},
               {}, false, "mnuMinimize"});

    // The search: Escape stops a running one, Return in a box starts one, Down
    // leaves the box for the page, Return in the element of a hit goes on.
    const auto target = [&table]() { return table.keyTarget(); };
    // Its condition holds only while searchState() is kSearchRunning.
    table.add({"keyStopSearch", "&Stop search", {key(Qt::Key_Escape)}, true,
               [&search]() { return search.searchState() == kSearchRunning; }, {},
               [&search]() { search.JvImageQuitSearchClick(); }, {}, {}, true});
    // Return and Enter start a search only when the target is the search box; keyContinueSearch
    // below shares the keys but tests for a hit waiting in the target instead.
    table.add({"keySearchFromBox", "&Search", {key(Qt::Key_Return), key(Qt::Key_Enter)}, false, notFreeform,
               [&search, target]() { return search.isSearchBox(target()); },
               [&search, target]() { search.searchFromBox(target()); }, {}, {}});
    table.add({"keyLeaveSearchBox", "To the &page", {key(Qt::Key_Down)}, false, notFreeform,
               [&search, target]() { return search.isSearchBox(target()); }, [&search]() { search.focusFirstElement(); },
               {}, {}});
    table.add({"keyContinueSearch", "Find &Next", {key(Qt::Key_Return), key(Qt::Key_Enter)}, false, notFreeform,
               [&search, target]() { return search.hitWaitsIn(target()); }, [&search]() { search.StartSearchClick(); },
               {}, {}, false, "mnuFindNext"});

    // Commands of the keyboard alone.
    table.add({"keySave", "&Save", ctrlOrAlt(Qt::Key_S), true, {}, {}, p.save, {}, {}});
    table.add({"keyReminder", "&Reminder", {key(Qt::Key_F8)}, true, {}, {},
               [&reminder = parts.reminder]() { reminder.toggleReminder(); }, {}, {}});
    table.add({"keyCalendar", "&Calendar", {key(Qt::Key_F7)}, true, {}, {},
               [&calendar = parts.calendar]() { calendar.toggleCalendar(); }, {}, {}});
    // Qt's digit key codes are consecutive, so Qt::Key_0 + column gives the digit: column 2 yields
    // Ctrl+2 and Alt+2, named keyColumn2, calling columnKey(2).
    for (int column = 1; column <= 3; ++column) {
        table.add({QStringLiteral("keyColumn%1").arg(column), QStringLiteral("Column &%1").arg(column),
                   ctrlOrAlt(Qt::Key(Qt::Key_0 + column)), true, notFreeform, {},
                   [&navigation, column]() { navigation.columnKey(column); }, {}, {}});
    }
    table.add({"keyPreviousCategory", "&Previous category", ctrlOrAlt(Qt::Key_Up), true, notFreeform, {},
               [&navigation]() { navigation.selectPreviousCategory(); }, {}, {}});
    table.add({"keyNextCategory", "&Next category", ctrlOrAlt(Qt::Key_Down), true, notFreeform, {},
               [&navigation]() { navigation.selectNextCategory(); }, {}, {}});
    table.add({"keyPreviousPage", "P&revious page", {key(Qt::ALT | Qt::Key_Left)}, true, notFreeform, {},
               [&pages]() { pages.selectPreviousPage(); }, {}, {}});
    table.add({"keyNextPage", "Ne&xt page", {key(Qt::ALT | Qt::Key_Right)}, true, notFreeform, {},
               [&pages]() { pages.selectNextPage(); }, {}, {}});
    // The page tabs' menu; its commands keep their keys without naming them.
    const auto pageState = [&pages, &freeform]() {
        return pagesMenuState(pages.pageCount(), pages.selectedTab(), freeform.freeformModeOn(), false, false);
    };
    table.add({"mnuRenamePage", "Re&name", {}, true, [pageState]() { return pageState().rename; }, {},
               [&pages]() { pages.renamePage(); }, {}, {}});
    table.add({"mnuPrintPageColor", "&Print Page (Color)", {}, true, notFreeform, {},
               [&print]() { print.printPage(false); }, {}, {}});
    table.add({"mnuPrintPageGreyscale", "Print Page (&Greyscale)", {}, true, notFreeform, {},
               [&print]() { print.printPage(true); }, {}, {}});
    table.add({"mnuInsertPage", "&Insert New Page", {key(Qt::ALT | Qt::Key_E)}, false,
               [pageState]() { return pageState().insertPage; }, {}, [&pages]() { pages.InsertPage(); }, {}, {}});
    table.add({"mnuDeletePage", "&Delete Page", ctrlOrAlt(Qt::Key_W), false,
               [pageState]() { return pageState().deletePage; }, {}, [&pages]() { pages.mnuDeletePageClick(); }, {},
               {}});
    table.add({"mnuMovePageLeft", "Move &Left", {key(Qt::CTRL | Qt::ALT | Qt::Key_Left)}, false,
               [pageState]() { return pageState().moveLeft; }, {}, [&pages]() { pages.mnuMovePageLeftClick(); }, {},
               {}});
    table.add({"mnuMovePageRight", "Move &Right", {key(Qt::CTRL | Qt::ALT | Qt::Key_Right)}, false,
               [pageState]() { return pageState().moveRight; }, {}, [&pages]() { pages.mnuMovePageRightClick(); },
               {}, {}});
    table.add({"mnuPageDesign", "Page &Design...", {}, true, [pageState]() { return pageState().design; }, {},
               p.pageDesign, {}, {}});
    table.add({"mnuFreeformDesign", "Freeform Design", {}, true, [pageState]() { return pageState().design; }, {},
               [&freeform]() { freeform.DisplayFreeformPanel(); }, {}, {}});
    // F2 renames what the user went to last: the page after a click on its
    // tab, else the category.
    table.add({"keyRename", "Re&name", {key(Qt::Key_F2), key(Qt::SHIFT | Qt::Key_F2)}, true, {},
               [&pages, &categories = parts.categories]() { return !pages.isRenaming() && !categories.isRenaming(); },
               [&pages, &navigation, &categories = parts.categories]() {
                   // lastNavigationByTab picks the target: true renames the page, otherwise the
                   // category selected in navigation.
                   if (pages.lastNavigationByTab())
                       pages.renamePage();
                   else
                       categories.renameCategory(navigation.selectedCategory());
               },
               {}, {}});
    // The category menu of a button.
    TCategoryManagement& categories = parts.categories;
    // Read from menuState on every check, so the category commands reflect the menu state at the
    // moment of asking.
    const auto categoryEditable = [&categories]() { return categories.menuState().editable; };
    table.add({"mnuRenameCategory", "&Rename", {}, true, categoryEditable, {},
               [&categories]() { categories.mnuRenameCategoryClick(); }, {}, {}});
    table.add({"mnuDeleteCategory", "&Delete", {}, true, categoryEditable, {},
               [&categories]() { categories.mnuDeleteCategoryClick(); }, {}, {}});
    // checkedColor counts from zero while tags start at 1: a checkedColor of 0 checks the tag-1
    // entry.
    for (int tag = 1; tag <= 9; ++tag) {
        table.add({QStringLiteral("mnuColor") + categoryColorName(tag), categoryColorTitle(tag), {}, true,
                   categoryEditable, {}, [&categories, tag]() { categories.mnuCategoryColorClick(tag); },
                   [&categories, tag]() { return categories.menuState().checkedColor == tag - 1; }, {}});
    }
    // Both clipboard commands run an empty action and carry an explanatory text instead; their
    // availability still follows categoryEditable.
    table.add({"mnuCopyCategory", "&Copy", {}, true, categoryEditable, {}, [] {}, {},
               QStringLiteral("Copying categories comes with the clipboard exchange; it is not available yet.")});
    table.add({"mnuPasteCategory", "Paste", {}, true, categoryEditable, {}, [] {}, {},
               QStringLiteral("Pasting categories comes with the clipboard exchange; it is not available yet.")});
    // The last argument reads moveUpShown from menuState, separate from the categoryEditable
    // condition; Move Down mirrors it with moveDownShown and a step of 1.
    table.add({"mnuMoveUp", "Move &Up", {}, true, categoryEditable, {},
               [&categories]() { categories.moveMenuCategory(-1); }, {}, {}, false, {},
               [&categories]() { return categories.menuState().moveUpShown; }});
    table.add({"mnuMoveDown", "Move Do&wn", {}, true, categoryEditable, {},
               [&categories]() { categories.moveMenuCategory(1); }, {}, {}, false, {},
               [&categories]() { return categories.menuState().moveDownShown; }});
    // F6 is the window menu's: the category of the button is the selected one then.
    table.add({"mnuPrintPreviewCategory", "&Printpreview", {key(Qt::Key_F6)}, true, categoryEditable,
               []() { return false; },
               [&categories, &navigation, &print]() {
                   // The button's category is selected before the preview runs on nullptr, as the
                   // window menu's F6 does; reversing the calls would preview before the selection
                   // changes.
                   navigation.btnCategoryClick(categories.menuButton());
                   print.previewCategory(nullptr);
               },
               {}, {}, false, "mnuPrintPreview"});
    table.add({"mnuCategoryDesign", "&Design", {}, true, categoryEditable, {},
               [&design = parts.categoryDesign]() { design.mnuCategoryDesignClick(); }, {}, {}});
    table.add({"mnuOpenFolder", "&Open folder here", {}, true, {}, {},
               [&categories]() { categories.mnuOpenFolderClick(); }, {}, {}});

    table.add({"keyMoveCategoryUp", "Move category &up", {key(Qt::CTRL | Qt::ALT | Qt::Key_Up)}, true, {}, {},
               [&categories]() { categories.moveSelectedCategoryUp(); }, {}, {}});
    table.add({"keyMoveCategoryDown", "Move category do&wn", {key(Qt::CTRL | Qt::ALT | Qt::Key_Down)}, true, {}, {},
               [&categories]() { categories.moveSelectedCategoryDown(); }, {}, {}});

    // Freeform mode: F5 starts it and is taken while it runs; its buttons have keys of their own.
    table.add({"keyFreeform", "&Freeform Design", {key(Qt::Key_F5)}, true, {}, {},
               [&freeform]() {
                   // Checks the mode first, so F5 pressed during freeform opens no second panel.
                   if (!freeform.freeformModeOn())
                       freeform.DisplayFreeformPanel();
               },
               {}, {}});
    // The exact opposite of notFreeform: Return and Escape reach the freeform Ok and Cancel only
    // while the mode is on.
    const auto inFreeform = [&freeform]() { return freeform.freeformModeOn(); };
    table.add({"keyFreeformOkay", "Ok", {key(Qt::Key_Return), key(Qt::Key_Enter)}, false, inFreeform, {},
               [&freeform]() { freeform.xpbFreeformOkayClick(); }, {}, {}});
    table.add({"keyFreeformCancel", "Cancel", {key(Qt::Key_Escape)}, false, inFreeform, {},
               [&freeform]() { freeform.xpbFreeformCancelClick(); }, {}, {}});
    table.add({"keyFreeformInsertField", "Insert field", {key(Qt::Key_Insert)}, true, inFreeform, {},
               [&freeform]() { freeform.imgFreeformInsertFieldClick(); }, {}, {}});
    table.add({"keyFreeformSplitField", "Split field", {key(Qt::Key_End)}, true, inFreeform, {},
               [&freeform]() { freeform.imgFreeformSplitFieldClick(); }, {}, {}});
    // Delete and Backspace both remove the field.
    table.add({"keyFreeformDeleteField", "Delete field", {key(Qt::Key_Delete), key(Qt::Key_Backspace)}, true,
               inFreeform, {}, [&freeform]() { freeform.imgFreeformDeleteFieldClick(); }, {}, {}});
    table.add({"keyFreeformToggleDescription", "Description line on or off", {key(Qt::Key_Home)}, true, inFreeform,
               {}, [&freeform]() { freeform.imgFreeformToggleDescriptionClick(); }, {}, {}});

    table.add({"keyMaximize", "Ma&ximize", {key(Qt::ALT | Qt::Key_Return), key(Qt::ALT | Qt::Key_Enter)}, true, {}, {},
               [&freeform, &shell]() {
                   // Special modes are left before the window's maximised state changes.
                   freeform.leaveSpecialModes();
                   shell.MaximizeMinimizeWindow();
               },
               {}, {}});
}
