#pragma once

#include <QStringList>

#include <functional>

class QMenu;
class TCalendarView;
class TCategoryManagement;
class TCommandTable;
class TDialogCalls;
class TFreeformMode;
class TNavigation;
class TPageTabs;
class TPrintCommands;
class TCategoryDesignCommand;
class TReminderView;
class TSearch;
class TUserSettings;
class TWindowShell;
struct TRunState;

// The window's own operations (exits, the tool bar, help, the save), which
// its commands call; the window owns the table, so they come as functions.
struct TWindowOperations
{
    std::function<void()> help;
    std::function<void()> stayOnTop;
    std::function<void()> showToolbar;
    std::function<void()> hideToolbar;
    std::function<void()> minimize;
    std::function<void()> exit;
    std::function<void()> exitNoSave;
    std::function<void()> save;
    std::function<bool()> pluginsDamaged;
    std::function<void()> pageDesign;
    // A rename box, a running search or freeform mode has Escape first.
    std::function<bool()> escapeTakenElsewhere;
};

// What the main window's commands call: the parts below the window directly.
struct TWindowCommandParts
{
    TRunState& state;
    TUserSettings& settings;
    TWindowShell& shell;
    TSearch& search;
    TNavigation& navigation;
    TPageTabs& pages;
    TFreeformMode& freeform;
    TDialogCalls& dialogs;
    TReminderView& reminder;
    TCalendarView& calendar;
    TCategoryManagement& categories;
    TPrintCommands& print;
    TCategoryDesignCommand& categoryDesign;
    TWindowOperations window;
};

// The operations left unset: empty in a sound build.
QStringList unsetOperations(const TWindowOperations& operations);

// Fills the table with the commands of the window menu, the symbol menu and
// the window's keys, in the order the menus show them.
void addWindowCommands(TCommandTable& table, const TWindowCommandParts& parts);

// The object names of the two menus' items in menu order; "" is a separator.
QStringList mainMenuCommands();
QStringList symbolMenuCommands();
QStringList pagesMenuCommands();
QStringList notebookMenuCommands();
QStringList categoryMenuCommands();  // "mnuCategoryColor" is the colour submenu
QStringList categoryColorCommands();

// The category menu of a button, with its colour submenu.
void fillCategoryMenu(TCommandTable& table, QMenu& menu);
