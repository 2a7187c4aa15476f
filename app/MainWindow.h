#pragma once

#include "DialogLibrary.h"
#include "LoadSaveUser.h"
#include "RunState.h"
#include "ScratchFiles.h"
#include "reminder/ReminderSettings.h"
#include "reminder/ReminderTimer.h"
#include "reminder/Reminders.h"
#include "shell/DialogCalls.h"
#include "shell/PageFonts.h"
#include "shell/PluginSettings.h"
#include "workspace/CategoryStore.h"
#include "workspace/Columns.h"
#include "workspace/UserSettings.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>

class QPoint;
class QStackedWidget;
class TCategoryButtons;
class TNavigation;
class TPageTabs;
class QTabBar;
class QTimer;
class TPageElements;
class TCategoryLock;
class TColumnLocks;
class TFlatColorButton;
class TSaveIndication;
class TEditCommands;
class TEditToolbar;
class TFreeformMode;
class TSearch;
class TCategoryManagement;
class TReminderView;
class TCalendarView;
// Window shell.
class TWindowShell;
class TShellFrame;
class TShellMenus;
class TLayoutCoordinator;
class TStartup;
class TPrintCommands;
class TCategoryDesignCommand;
class TCommandTable;
class TKeyDispatcher;
class TGlobalHotkey;
class TFileDrops;

// The main window: composition root of the program. It owns the run's state,
// the timers and the subsystems, and carries the start-up and exit order.
class TMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    struct TOptions
    {
        QString dataFolder;            // FVPath; the folder of the executable in the real program
        QStringList arguments;         // command line without the program name
        TDialogLibrary* library = nullptr;  // not owned; the real library when null
        // Ends the application; QCoreApplication::exit when empty.
        std::function<void(int exitCode)> endApplication;
        // Starts a new copy of the program; the executable without arguments when empty.
        std::function<bool()> startNewCopy;
        // Called first thing in the constructor, before any file is read.
        std::function<void(TMainWindow&)> attached;
        // Stops answering later starts (before a restart).
        std::function<void()> releaseSingleInstance;
        // Folders checked for an earlier installation; the standard ones when empty.
        std::optional<QStringList> previousDatabaseCandidates;
        // "Now" for the appointments; the system clock when empty.
        std::function<QDateTime()> clock;
    };

    static QString singleInstanceTitle() { return QStringLiteral("Folivo 1.9.6"); }
    static QString secondInstanceTitle() { return QStringLiteral("Folivo Organizer"); }

    explicit TMainWindow(TOptions options);
    ~TMainWindow() override;

    // Exit paths.
    void ExitFolivo(bool force);
    // Logout, shutdown or a kill signal: the exit with saving, asking nothing.
    void endSession();
    void FormClose();
    void ExitNoSaveClick();
    void emergencyExitWithoutSaving(bool showMessage);
    void releaseOwnLocks();
    void buildCommandTable();
    // The hooks of the parts that the window must fill and did not: empty in a sound build.
    QStringList unsetHooks() const;
    void Restart();
    void ApplicationEventsOnException(const QString& message, const QString& className);

    // User settings.
    void saveUserData();
    void applyUserConfiguration();
    void applyUserLayout();

    // The single-instance request of a later start: true when this window came forward.
    bool comeForward();
    void openHelp();

    const QString& FVPath() const { return m_dataFolder; }
    TRunState& runState() { return m_state; }
    TUser& user() { return m_userSettings.user(); }
    TUserSettings& userSettings() { return m_userSettings; }
    TColumns& columns() { return m_columns; }
    TPluginSettings& plugins() { return m_plugins; }
    TReminders& reminders() { return m_reminders; }
    TReminderTimer& reminderTimer() { return *m_reminderTimer; }
    TReminderSettings& reminderSettings() { return m_reminderSettings; }
    TReminderView& reminderView() { return *m_reminderView; }
    TCalendarView& calendarView() { return *m_calendarView; }
    QTimer* reminderTimerTimer() const { return tmrReminder; }
    TPageElements& pageElements() { return *m_elements; }
    TCategoryStore& categoryStore() { return *m_categoryStore; }
    TNavigation& navigation() { return *m_navigation; }
    TPageTabs& pageTabs() { return *m_pageTabs; }
    TCategoryButtons& categoryButtons() { return *m_categoryButtons; }
    TDialogCalls& dialogCalls() { return *m_dialogCalls; }
    TEditCommands& editCommands() { return *m_editCommands; }
    TFreeformMode& freeformMode() { return *m_freeform; }
    TSearch& search() { return *m_search; }
    TCategoryManagement& categoryManagement() { return *m_categoryManagement; }
    void LoadCategory();
    // Fonts and page buttons around a load of the selected category; load's result.
    bool showCategory(const std::function<bool()>& load);
    void SaveCategory();
    // Taking the selected category for editing: every command that changes a
    // page calls this first and does nothing when it answers false.
    bool lockActualCategory();
    bool unlockActualCategory();
    // Save button, tool button, Ctrl+S and Alt+S.
    void cbtSaveButtonClick();
    void displaySaveButton();
    void hideSaveButton();
    TCategoryLock& categoryLock() { return *m_categoryLock; }
    TColumnLocks& columnLocks() { return *m_columnLocks; }
    TSaveIndication& saveIndication() { return *m_saveIndication; }
    // The page design command: picks a design for the shown page and applies it.
    void PageDesignClick();
    TScratchFiles& scratchFiles() { return m_scratch; }
    TStartup& startup() { return *m_startup; }
    bool hasEnded() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

    // ---- Window shell: frame, zoom, menus, hotkey, drops ----
    TWindowShell& shell() { return *m_shell; }
    TShellFrame& shellFrame() { return *m_frame; }
    TShellMenus& shellMenus() { return *m_menus; }
    TLayoutCoordinator& layoutCoordinator() { return *m_layout; }
    TCommandTable& commands() { return *m_commands; }
    TGlobalHotkey& hotkey() { return *m_hotkey; }
    TFileDrops& fileDrops() { return *m_drops; }
    // The user's face for what exists now and what is made later.
    void applyUserFont();
    void minimizeFolivo();
    // Grabs the hotkey of userHotkey; on Wayland says once per run why it cannot.
    void registerHotkey();

Q_SIGNALS:
    void startUpFinished();

protected:
    void closeEvent(QCloseEvent* event) override;  // FormCloseQuery
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void endApplication(int exitCode);
    void buildWorkspace();
    void createDialogCalls();
    void buildStartup();
    void buildPrinting();
    void wireReminder();
    void showPagesMenu(const QPoint& at);
    void showNotebookMenu(const QPoint& at);
    void focusFirstElementOfShownPage();

    TOptions m_options;
    QString m_dataFolder;
    TRunState m_state;
    TUserSettings m_userSettings;
    TColumns m_columns;
    TPluginSettings m_plugins;
    TReminders m_reminders;
    TReminderSettings m_reminderSettings;
    TReminderView* m_reminderView = nullptr;
    TCalendarView* m_calendarView = nullptr;
    QStackedWidget* m_notebook = nullptr;
    QTabBar* m_tabs = nullptr;
    TPageElements* m_elements = nullptr;
    TEditCommands* m_editCommands = nullptr;
    TEditToolbar* m_editToolbar = nullptr;
    TCategoryStore* m_categoryStore = nullptr;
    TCategoryButtons* m_categoryButtons = nullptr;
    TPageTabs* m_pageTabs = nullptr;
    TNavigation* m_navigation = nullptr;
    std::unique_ptr<TColumnLocks> m_columnLocks;
    TCategoryLock* m_categoryLock = nullptr;
    TFlatColorButton* cbtSaveButton = nullptr;
    TSaveIndication* m_saveIndication = nullptr;
    TFreeformMode* m_freeform = nullptr;
    TSearch* m_search = nullptr;
    void buildSearch();
    TCategoryManagement* m_categoryManagement = nullptr;
    void buildCategoryManagement();
    TScratchFiles m_scratch;
    std::unique_ptr<TDialogLibrary> m_ownLibrary;
    TDialogLibrary* m_library = nullptr;
    std::unique_ptr<TDialogCalls> m_dialogCalls;
    std::unique_ptr<TReminderTimer> m_reminderTimer;
    bool m_ended = false;
    bool m_exiting = false;
    int m_exitCode = 0;

    QTimer* tmrHideSavingImage = nullptr;
    QTimer* tmrReminder = nullptr;

    // Window shell.
    void buildShell(QWidget* surface, QWidget* newPage, QWidget* deletePage, class QScrollBar* scrollBar);
    void wireShellMenus();
    void symbolPressed(Qt::MouseButton button, const QPoint& global);
    TWindowShell* m_shell = nullptr;
    TShellFrame* m_frame = nullptr;
    TShellMenus* m_menus = nullptr;
    TLayoutCoordinator* m_layout = nullptr;
    TStartup* m_startup = nullptr;
    std::unique_ptr<TPrintCommands> m_print;
    std::unique_ptr<TCategoryDesignCommand> m_categoryDesign;
    TCommandTable* m_commands = nullptr;
    TKeyDispatcher* m_keys = nullptr;
    QStringList m_unsetOperations;  // of the window's operations given to the command table
    TGlobalHotkey* m_hotkey = nullptr;
    TFileDrops* m_drops = nullptr;
    bool m_waylandHotkeyTold = false;
};
