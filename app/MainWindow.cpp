/*
 * Builds and runs the main window. The constructor creates the data-backed stores (user settings,
 * columns, plug-ins, reminders, reminder settings, scratch files), then the dialog calls,
 * workspace, reminder parts, command table and start-up in that order. Each later part takes hook
 * structs of lambdas that call back into this window and into the other parts. All parts share
 * m_state, whose dirty flags decide what the exit, minimise and save paths write. Exiting goes
 * through ExitFolivo, which saves through FormClose, or through ExitNoSaveClick, which does not;
 * both end in endApplication, which sets m_ended so that later events do nothing.
 */
#include "MainWindow.h"

#include "AppMessages.h"
#include "CongruencySRC.h"
#include "English.h"
#include "FileOperations.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "SystemOpen.h"
#include "XMLHelperLibrary.h"
#include "pages/EditCommands.h"
#include "pages/EditToolbar.h"
#include "pages/FreeformMode.h"
#include "pages/MakePageDesign.h"
#include "pages/PageElements.h"
#include "FlatColorButton.h"
#include "shell/BackupCommands.h"
#include "workspace/CategoryButtons.h"
#include "workspace/CategoryDesignCommand.h"
#include "workspace/CategoryLock.h"
#include "workspace/CategoryManagement.h"
#include "workspace/ColumnLocks.h"
#include "workspace/SaveIndication.h"
#include "workspace/FirstStart.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"
#include "workspace/SaveFailurePolicy.h"
#include "workspace/SaveRecoveryNotice.h"
#include "shell/AppIcon.h"
#include "shell/FileDrops.h"
#include "shell/GlobalHotkey.h"
#include "shell/HotkeyTable.h"
#include "shell/LayoutCoordinator.h"
#include "shell/PrintCommands.h"
#include "LoadSaveColumn.h"
#include "shell/PageFonts.h"
#include "shell/ShellFrame.h"
#include "shell/ShellHints.h"
#include "shell/ShellRules.h"
#include "HookCheck.h"
#include "Startup.h"
#include "commands/CommandTable.h"
#include "commands/ElementCommands.h"
#include "commands/KeyDispatcher.h"
#include "commands/WindowCommands.h"
#include "shell/ShellMenus.h"
#include "shell/WindowFrame.h"
#include "shell/WindowShell.h"
#include "shell/ZoomHelper.h"
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTextEdit>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include "pages/Search.h"
#include "reminder/CalendarPanel.h"
#include "reminder/PreviewStrip.h"
#include "reminder/ReminderPanel.h"
#include "reminder/CalendarView.h"
#include "reminder/ReminderView.h"
#include <QApplication>
#include <QShortcut>
#include <QTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QBoxLayout>
#include <QVBoxLayout>

namespace {

// The timer is parented so it is deleted with the window; once=false makes it fire every
// intervalMs until it is stopped.
QTimer* createTimer(QObject* parent, int intervalMs, bool once)
{
    auto* timer = new QTimer(parent);
    timer->setInterval(intervalMs);
    timer->setSingleShot(once);
    return timer;
}

}  // namespace

// The order of the build steps matters: each part's hooks call into parts made before or after it,
// and unsetHooks runs only once every build step has had its chance to set them.
TMainWindow::TMainWindow(TOptions options)
    : m_options(std::move(options)),
      m_dataFolder(withTrailingSeparator(QDir(m_options.dataFolder).absolutePath())),
      m_userSettings(m_dataFolder, m_state),
      m_columns(m_dataFolder, m_state),
      m_plugins(m_dataFolder, m_state),
      m_reminders(m_dataFolder, m_state, m_options.clock),
      m_reminderSettings(m_dataFolder, m_state),
      m_scratch(m_dataFolder, [](const QString& routine) { AppMessages::reportUnexpectedFailure(routine); })
{
    // The attached callback runs before any part of the window is built.
    if (m_options.attached)
        m_options.attached(*this);
    // A library given in the options is used as it is; otherwise the window makes its own and
    // keeps it in m_ownLibrary, so it lives as long as the window.
    m_library = m_options.library;
    if (!m_library) {
        m_ownLibrary = std::make_unique<TDialogLibrary>();
        m_library = m_ownLibrary.get();
    }
    // Dialog calls come first because buildShell dereferences m_dialogCalls directly, through
    // BackupCommands::add.
    createDialogCalls();
    // Every 700 ms while running, and repeating; it is handed to TSaveIndication.
    tmrHideSavingImage = createTimer(this, 700, false);
    // Every 5000 ms while running, and repeating; wireReminder connects it to
    // TReminderTimer::tmrReminderTimer.
    tmrReminder = createTimer(this, 5000, false);
    // The command table exists before the workspace because the search's isWindowKey hook asks it
    // and TShellMenus takes it by reference.
    m_commands = new TCommandTable(this);
    // The steps dereference what earlier steps made: wireReminder adds to m_frame's small tool
    // bar, buildCommandTable needs the reminder and calendar views and m_menus, and buildStartup
    // takes m_navigation and m_reminderView by reference.
    buildWorkspace();
    wireReminder();
    buildCommandTable();
    buildStartup();
    // A hook left empty would do nothing without a word: a programming error.
    if (const QStringList unset = unsetHooks(); !unset.isEmpty())
        qCritical("Folivo: hooks left unset: %s", qPrintable(unset.join(QStringLiteral(", "))));

    // Creation parameters: data folder, first reading of the user settings.
    m_state.windowBeingCreated = true;
    // From here on, relative file names resolve inside the data folder.
    QDir::setCurrent(m_dataFolder);
    // Before any missing file is created, so an interrupted save is put back, never replaced.
    recoverInterruptedSavesAndTell(m_dataFolder);
    // The user settings read here decide the tray check and window flags below, so this comes
    // first.
    m_startup->readCreateParams();
    // No system frame; with the tray chosen (and a tray there) no task bar button either.
    const bool trayWindow = user().userShowInstance == TRAYSYMBOL && QSystemTrayIcon::isSystemTrayAvailable();
    setWindowFlags(Qt::FramelessWindowHint | (trayWindow ? Qt::Tool : Qt::Window));
    setMinimumSize(WindowFrame::kMinimumWidth, WindowFrame::kMinimumHeight);
    setWindowIcon(folivoIcon());
    // The title marks the first instance: comeForward compares against it, and
    // applyUserConfiguration may swap in the second-instance title.
    setWindowTitle(singleInstanceTitle());
    // Runs only after every signal of m_startup was connected in buildStartup, so nothing it emits
    // is missed.
    m_startup->FormCreate();
}

void TMainWindow::buildStartup()
{
    // TStartup gets the shared stores and views by reference and drives the window through the
    // signals connected below.
    m_startup = new TStartup(m_dataFolder, m_options.arguments, m_options.previousDatabaseCandidates,
                             {m_state, m_userSettings, m_columns, m_reminders, m_reminderSettings, *m_navigation,
                              *m_reminderView, *m_library},
                             this);
    // Configuration before layout, so the rescale sees the font and tool bar visibility already
    // set.
    connect(m_startup, &TStartup::applyConfiguration, this, [this]() {
        applyUserConfiguration();
        applyUserLayout();
    });
    connect(m_startup, &TStartup::saveUserData, this, &TMainWindow::saveUserData);
    connect(m_startup, &TStartup::placeWindow, this,
            [this]() { move(user().userFormPositionLeft, user().userFormPositionTop); });
    connect(m_startup, &TStartup::loadCategory, this, &TMainWindow::LoadCategory);
    connect(m_startup, &TStartup::showWindow, this, &TMainWindow::show);
    connect(m_startup, &TStartup::startHidden, m_shell, &TWindowShell::startHidden);
    connect(m_startup, &TStartup::acceptDrops, this, [this]() { setAcceptDrops(true); });
    // The signal's bool goes through to emergencyExitWithoutSaving as whether to show the error.
    connect(m_startup, &TStartup::emergencyExit, this, &TMainWindow::emergencyExitWithoutSaving);
    connect(m_startup, &TStartup::exitWithoutSaving, this, &TMainWindow::ExitNoSaveClick);
    connect(m_startup, &TStartup::finished, this, &TMainWindow::startUpFinished);
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::applyUserConfiguration()
{
    // A user who allows several instances gets the second-instance title, and with it comeForward
    // answers false.
    setWindowTitle(user().userStartOneInstance ? singleInstanceTitle() : secondInstanceTitle());
    if (m_editCommands)
        m_editCommands->performWordWrap(user().userWordWrap);
    m_shell->applyStayOnTop();
    m_frame->showStayOnTop(user().userWindowStayOnTop);
    m_shell->ShowInTrayOrBar();
    m_frame->showToolbar(user().userMenuBarVisible);
    // The hotkey is registered again on each call, so a changed userHotkey takes effect.
    registerHotkey();
    applyUserFont();
}

void TMainWindow::applyUserFont()
{
    const QString& family = user().userFontMain;
    m_elements->setUserFont(family);
    // The same family goes to the element default, every existing page, the frame and the freeform
    // labels, so new and existing elements match.
    PageFonts::applyFaceToAllPages(*m_elements, family);
    m_frame->applyFace(family);
    m_freeform->setLabelFamily(family);
}

void TMainWindow::applyUserLayout()
{
    // Placement comes first, so the rescale is computed for the window's final size.
    m_shell->applyPlacement();
    m_layout->rescaleLayout();
}

void TMainWindow::saveUserData()
{
    // Writes only when the user settings are marked dirty, e.g. by moveEvent or resizeEvent.
    if (!m_state.dirty.user)
        return;
    const QScreen* display = screen();
    // A window with no screen records an empty QRect as the display geometry.
    m_userSettings.rememberWindowPlace({pos(), size(), display ? display->geometry() : QRect(), isMinimized()});
    // The last page is remembered only once the tab bar exists.
    if (m_tabs)
        m_userSettings.rememberLastPage(m_columns.selectedCategory(), m_tabs->currentIndex());
    m_userSettings.save();
}

// Saves and ends the program, unless the reminder timer asks to stay; force skips that question.
// m_exiting and m_ended turn a second call into a no-op.
void TMainWindow::ExitFolivo(bool force)
{
    // A further call, e.g. from closeEvent or endSession while an exit is under way, returns at
    // once.
    if (m_exiting || m_ended)
        return;
    try {
        // Unless forced, the user may keep the program in the background for a near appointment.
        const TExitAnswer answer = force ? TExitAnswer::Exit : m_reminderTimer->doNotCloseWatchDate();
        // Stay keeps the program running, minimised; Failed leaves the window as it was.
        if (answer == TExitAnswer::Stay) {
            showMinimized();
            return;
        }
        if (answer == TExitAnswer::Failed)
            return;
        // Set before anything is written, so closeEvent and changeEvent ignore what happens during
        // the shutdown.
        m_exiting = true;
        // Scratch files go first; the start-up and both timers stop so nothing fires while
        // FormClose writes.
        m_scratch.deleteAll();
        m_startup->stop();
        tmrHideSavingImage->stop();
        tmrReminder->stop();
        FormClose();
        // Pending events run before the exit decision below.
        QCoreApplication::processEvents();
        // A save that failed on the way out has ended the program already.
        if (!m_ended)
            endApplication(0);
    } catch (...) {
        // Any exception is reported under the routine name ExitFolivo.
        AppMessages::reportUnexpectedFailure(QStringLiteral("ExitFolivo"));
    }
}

// Marks the session as ending in the shared state, then exits with force, so the reminder's stay
// question is skipped.
void TMainWindow::endSession()
{
    m_state.sessionEnding = true;
    ExitFolivo(true);
}

// Writes every store on the way out; a marked restart skips the whole method.
void TMainWindow::FormClose()
{
    if (m_state.restart)
        return;
    try {
        // Runs before any save, so each save below sees the exit state.
        beginExitSaves(m_state);
        m_hotkey->unregisterHotkey();
        // Before start-up has read them, the appointments are not this run's to write.
        if (m_startup->remindersLoaded())
            m_reminders.saveReminder();
        // Calendar, columns, user data and category follow in this order; the first exception
        // skips every later save in the list.
        m_reminderSettings.saveCalendar();
        m_columns.saveColumns();
        saveUserData();
        SaveCategory();
    } catch (...) {
        // Whatever could not be saved on the way out stays as it was on disk.
    }
    // A save that could not be written leaves its notes where the user was told;
    // the lock itself never outlives the window.
    releaseOwnLocks();
}

// A close from the window system goes through the forced exit; the event is accepted in every
// case.
void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_ended && !m_exiting)
        ExitFolivo(true);
    event->accept();
}

// Ends without saving the category: scratch files are deleted, user data is still written if
// dirty, locks are released, and the exit code is 1 only after an emergency.
void TMainWindow::ExitNoSaveClick()
{
    try {
        // Each step has its own try block, so a failure while deleting files does not keep the
        // user data from being written.
        m_scratch.deleteAll();
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("ExitNoSaveClick-Delete Files"));
    }
    try {
        saveUserData();
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("ExitNoSaveClick"));
    }
    releaseOwnLocks();
    QCoreApplication::processEvents();
    endApplication(m_state.emergency ? 1 : 0);
}

// Collects the names of required hooks still empty: the dialog call hooks as one entry, four more
// one by one, then the lists from the category lock, reminder timer and window operations, each
// with its class prefix.
QStringList TMainWindow::unsetHooks() const
{
    THookCheck check;
    const TDialogCallHooks& calls = m_dialogCalls->hooks();
    // If any one of these is missing, only the whole name TDialogCallHooks is reported, not which
    // member.
    check(calls.stayOnTop && calls.fontName && calls.repaintToolBar && calls.endFreeformAndMaximisedField &&
              calls.saveCategory && calls.saveUserData && calls.saveReminderData && calls.saveCalendar &&
              calls.completeAllMissingFiles && calls.afterConfigIt && calls.applyConfigReactions && calls.restart,
          "TDialogCallHooks");
    check(bool(m_navigation->hooks().forgetActiveElement), "TNavigation::forgetActiveElement");
    check(bool(m_pageTabs->hooks().forgetActiveElement), "TPageTabs::forgetActiveElement");
    check(bool(m_editCommands->hooks().findSelection), "TEditCommands::findSelection");
    check(bool(m_editCommands->hooks().previewField), "TEditCommands::previewField");
    QStringList unset = check.unset();
    for (const QString& name : m_categoryLock->missingHooks())
        unset << QStringLiteral("TCategoryLock::") + name;
    for (const QString& name : m_reminderTimer->missingHooks())
        unset << QStringLiteral("TReminderTimer::") + name;
    for (const QString& name : m_unsetOperations)
        unset << QStringLiteral("TWindowOperations::") + name;
    return unset;
}

// Gives up the locks this instance holds on changed files, without saving them.
void TMainWindow::releaseOwnLocks()
{
    // The category lock gives up its own mark first.
    m_categoryLock->releaseOwnMark();
    // Columns are numbered 1..kColumnCount; only those with unsaved changes have their read-only
    // flag cleared.
    for (int number = 1; number <= kColumnCount; ++number) {
        if (m_state.dirty.column(number))
            setFileReadOnly(m_columns.columnFileName(number), false);
    }
}

// Marks the emergency, drops the locks, forgets every unsaved change and ends through
// ExitNoSaveClick with exit code 1.
void TMainWindow::emergencyExitWithoutSaving(bool showMessage)
{
    m_state.emergency = true;
    // Before the marks are forgotten: no lock of this window outlives it.
    releaseOwnLocks();
    // With the dirty flags cleared, saveUserData inside ExitNoSaveClick writes nothing.
    m_state.dirty.clearAll();
    // SaveErrorShown keeps the error from appearing a second time when a failure has already told
    // the user.
    if (showMessage && !m_state.SaveErrorShown) {
        AppMessages::showError(QStringLiteral("A File Error has occured! Folivo will exit to prevent data "
                                              "loss.\r\nPlease report this bug to the Folivo team at:\r\n") +
                               FolivoSettings::supportEmail() + QStringLiteral("    Thank you!"));
        m_state.SaveErrorShown = true;
    }
    ExitNoSaveClick();
}

void TMainWindow::Restart()
{
    try {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("FVExit"));
        // The new copy must become the first instance, not hand its start back to this one.
        if (m_options.releaseSingleInstance)
            m_options.releaseSingleInstance();
        // A startNewCopy hook in the options replaces launching the program file itself, which is
        // started without arguments.
        if (m_options.startNewCopy)
            m_options.startNewCopy();
        else
            QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        // The running copy then exits with force, saving on the way.
        ExitFolivo(true);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("Restart"));
    }
}

// Matches TFolivoApplication::TExceptionHandler: shows the prefix, the message and the class name
// in brackets, e.g. "... out of memory (std::bad_alloc)".
void TMainWindow::ApplicationEventsOnException(const QString& message, const QString& className)
{
    AppMessages::showError(English::unknownErrorPrefix(kLanguageIndex) + message + QStringLiteral(" (") + className +
                           u')');
}

// Answers false while ending, while exiting, or when the title is not the first-instance one;
// otherwise it restores a minimised window or shows it, then raises and activates it.
bool TMainWindow::comeForward()
{
    if (m_ended || m_exiting || windowTitle() != singleInstanceTitle())
        return false;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    return true;
}

void TMainWindow::openHelp()
{
    // The lambda runs only when no program can open the manual, and tells the user its location.
    openManual(m_dataFolder, QStringLiteral("Main"), [](const QString& manual) {
        AppMessages::showInformation(
            QStringLiteral("No program on this computer could open the manual.\r\n\r\nYou can open it yourself:\r\n") +
            manual);
    });
}

// The end point of both exit paths: m_ended is set first so later exit calls and events return
// early, then timers and layout stop, the window hides, and the code goes to the options' hook or
// to QCoreApplication::exit.
void TMainWindow::endApplication(int exitCode)
{
    m_ended = true;
    m_exitCode = exitCode;
    // Start-up and layout are made later than the timers, so they may still be null here.
    if (m_startup)
        m_startup->stop();
    tmrHideSavingImage->stop();
    tmrReminder->stop();
    if (m_layout)
        m_layout->stop();
    hide();
    if (m_options.endApplication)
        m_options.endApplication(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

// Creates the surface with tab bar, page buttons, scroll bar, notebook and category strip, then
// the element, edit, store, lock, tab, freeform and navigation parts, each wired through a hook
// struct; search, category management and shell come last because their hooks use all of these.
void TMainWindow::buildWorkspace()
{
    // The window's surface: every element is placed by the zoom metrics (rescaleLayout).
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlWorkspace"));
    auto* pages = central;
    m_tabs = new QTabBar(pages);
    m_tabs->setObjectName(QStringLiteral("tbsPages"));
    m_tabs->setMovable(true);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    auto* newPage = new QToolButton(pages);
    newPage->setObjectName(QStringLiteral("imgNewTab"));
    newPage->setText(QStringLiteral("+"));
    newPage->setFocusPolicy(Qt::NoFocus);
    auto* deletePage = new QToolButton(pages);
    deletePage->setObjectName(QStringLiteral("imgDeleteTab"));
    deletePage->setText(QStringLiteral("\u2212"));
    deletePage->setFocusPolicy(Qt::NoFocus);
    auto* scrollBar = new QScrollBar(Qt::Horizontal, pages);
    scrollBar->setObjectName(QStringLiteral("ScrollBar"));
    scrollBar->setFocusPolicy(Qt::NoFocus);
    m_notebook = new QStackedWidget(pages);
    m_notebook->setObjectName(QStringLiteral("nbkPages"));
    m_categoryButtons = new TCategoryButtons(central);
    setCentralWidget(central);

    m_elements = new TPageElements(m_notebook, m_tabs, this);
    // Notebook index i is page i+1, so index 0 applies page 1's font sizes; nothing is applied
    // before the frame exists.
    connect(m_notebook, &QStackedWidget::currentChanged, this, [this](int index) {
        if (m_frame && index >= 0)
            PageFonts::applyToPage(*m_elements, index + 1, m_layout->pageFontSizes());
    });
    // Elements made later (a new page, a freeform field) start at the window's sizes.
    connect(m_elements, &TPageElements::elementCreated, this, [this](QWidget* element) {
        if (m_frame)
            PageFonts::applyToElement(element, m_layout->pageFontSizes());
    });
    m_editCommands = new TEditCommands(*m_elements, this);
    TEditCommands::THooks editHooks;
    editHooks.lockActualCategory = [this]() { return lockActualCategory(); };
    editHooks.userFontMain = [this]() { return user().userFontMain; };
    // Dates inserted into a page come from the calendar view when it exists, else from the
    // options' clock, else from the current time.
    editHooks.calendarDate = [this]() {
        if (m_calendarView)
            return m_calendarView->dateForInsertion();
        return (m_options.clock ? m_options.clock() : QDateTime::currentDateTime()).date();
    };
    editHooks.languageIndex = []() { return kLanguageIndex; };
    editHooks.dataFolder = [this]() { return m_dataFolder; };
    m_editCommands->setHooks(editHooks);
    m_editToolbar = new TEditToolbar(*m_editCommands, kLanguageIndex, central);
    m_categoryStore = new TCategoryStore(m_state, *m_elements, this);

    cbtSaveButton = new TFlatColorButton(central);
    cbtSaveButton->setObjectName(QStringLiteral("cbtSaveButton"));
    m_saveIndication = new TSaveIndication(m_state, cbtSaveButton, tmrHideSavingImage, this);
    // The save button's place is computed afresh on each call, from the frame metrics with or
    // without the big tool bar.
    m_saveIndication->setPlacement([this]() {
        return ZoomHelper::layoutRect(m_frame->metrics(!m_editToolbar->isHidden()), u"cbtSaveButton");
    });
    connect(cbtSaveButton, &TFlatColorButton::clicked, this, &TMainWindow::cbtSaveButtonClick);

    m_columnLocks = std::make_unique<TColumnLocks>(m_columns, m_state);
    TColumnLocks::THooks columnHooks;
    // Does nothing until navigation exists, as column locks are made before it.
    columnHooks.refreshColumns = [this]() {
        if (m_navigation)
            m_navigation->refreshButtons();
    };
    columnHooks.beep = []() { QApplication::beep(); };
    m_columnLocks->setHooks(columnHooks);

    m_categoryLock = new TCategoryLock(m_state, *m_columnLocks, this);
    TCategoryLock::THooks lockHooks;
    lockHooks.fileName = [this]() { return m_columns.getCategoryFileAndPath(); };
    lockHooks.rememberedTimestamp = [this]() { return m_categoryStore->fileTimestamp(); };
    lockHooks.rememberedVersion = [this]() { return m_categoryStore->fileVersion(); };
    // A category counts as loading while either the store or the elements are loading.
    lockHooks.isLoading = [this]() { return m_categoryStore->isLoading() || m_elements->isLoading(); };
    lockHooks.LoadCategory = [this]() { LoadCategory(); };
    lockHooks.selectedTab = [this]() { return m_tabs->currentIndex(); };
    lockHooks.pageCount = [this]() { return m_elements->pageCount(); };
    lockHooks.showPage = [this](int tab) { m_pageTabs->showPage(tab); };
    lockHooks.displaySaveButton = [this]() { displaySaveButton(); };
    lockHooks.beep = []() { QApplication::beep(); };
    lockHooks.keepChangesAndReload = [this]() { return m_categoryStore->keepChangesBesideNewerFile(); };
    m_categoryLock->setHooks(lockHooks);
    // Every change an element reports goes to the category lock's ctlOnChangeSaveTest with that
    // element.
    m_elements->setChangeHandler([this](QWidget* element) { m_categoryLock->ctlOnChangeSaveTest(element); });

    TCategoryStore::THooks hooks;
    hooks.fileName = [this]() { return m_columns.getCategoryFileAndPath(); };
    hooks.categoryName = [this]() { return m_columns.getCategoryName(); };
    hooks.layoutPage = [this](int page) { m_layout->layoutPage(page); };
    hooks.emergencyExit = [this](bool showMessage) { emergencyExitWithoutSaving(showMessage); };
    hooks.completeAllMissingFiles = [this]() { m_startup->completeAllMissingFiles(); };
    hooks.rememberedPage = [this]() {
        // The remembered page is read from the column that the user settings mark as selected.
        return int(user().column(user().userSelectedColumn).columnLastSelectedPage);
    };
    // While the store saves, the save button is hidden.
    hooks.showSavingIndication = [this]() { hideSaveButton(); };
    hooks.savedByAnother = [this](const QString& keptIn) { m_categoryLock->categorySavedByAnother(keptIn); };
    m_categoryStore->setHooks(hooks);

    m_pageTabs = new TPageTabs(*m_elements, scrollBar, newPage, deletePage, this);
    TPageTabs::THooks tabHooks;
    tabHooks.lockActualCategory = [this]() { return lockActualCategory(); };
    tabHooks.leaveSpecialModes = [this]() { m_freeform->leaveSpecialModes(); };
    tabHooks.prepareNewPage = [this](int page) { m_categoryStore->prepareNewPage(page); };
    // A tab is shown only after freeform and other special modes have been left.
    tabHooks.showTab = [this](int tab) {
        m_freeform->leaveSpecialModes();
        m_categoryStore->showTab(tab);
    };
    // A tab click marks the user settings changed and, once navigation exists, reapplies the
    // auto-hide of unnamed category buttons.
    tabHooks.tabClicked = [this]() {
        m_userSettings.markChanged();
        if (m_navigation)
            m_categoryButtons->makeOnlyNamedCategoriesVisual(user().userCategoriesAutoHide,
                                                             m_columns.selectedCategory());
    };
    tabHooks.focusFirstElement = [this]() { focusFirstElementOfShownPage(); };
    tabHooks.forgetActiveElement = [this]() { m_elements->forgetActiveElement(); };
    m_pageTabs->setHooks(tabHooks);

    m_freeform = new TFreeformMode(*m_elements, this, this);
    m_freeform->setPageButtons(newPage, deletePage);
    TFreeformMode::THooks freeformHooks;
    freeformHooks.lockActualCategory = [this]() {
        // Freeform mode and its shapes end the pause on a search hit.
        if (m_search)
            m_search->setIdle();
        return lockActualCategory();
    };
    // Freeform asks whether the category already has unsaved changes.
    freeformHooks.categoryMarked = [this]() { return m_state.dirty.category; };
    freeformHooks.restorePageButtons = [this]() { m_pageTabs->activateOrDeactivatePageIcons(); };
    m_freeform->setHooks(freeformHooks);

    m_navigation = new TNavigation(m_userSettings, m_columns, *m_categoryButtons, *m_pageTabs, this);
    TNavigation::THooks navigationHooks;
    navigationHooks.leaveSpecialModes = [this]() { m_freeform->leaveSpecialModes(); };
    navigationHooks.saveUserData = [this]() { saveUserData(); };
    navigationHooks.SaveCategory = [this]() { SaveCategory(); };
    // A program ending after a failed save loads nothing more.
    navigationHooks.categoryUnsaved = [this]() { return m_state.dirty.category || m_state.emergency; };
    navigationHooks.testColumnsTimestampAndReloadIfChanged = [this]() {
        m_columnLocks->testColumnsTimestampAndReloadIfChanged();
    };
    // After a load the page icons are set again for the new category.
    navigationHooks.LoadCategory = [this]() {
        LoadCategory();
        m_pageTabs->activateOrDeactivatePageIcons();
    };
    navigationHooks.beginLeavingSave = [this]() {
        // What is written is the page as it will show, never frames still being dragged.
        m_freeform->leaveSpecialModes();
        return m_categoryStore->beginSaveOnLeaving();
    };
    // The store's answer whether the category was sound comes back through showCategory.
    navigationHooks.showCategoryIfSound = [this]() {
        return showCategory([this]() { return m_categoryStore->loadCategoryIfSound(); });
    };
    navigationHooks.finishLeavingSave = [this]() { return m_categoryStore->finishSaveOnLeaving(); };
    // Taking back the left category always counts as shown.
    navigationHooks.takeBackLeftCategory = [this]() {
        showCategory([this]() {
            m_categoryStore->takeBackLeftCategory();
            return true;
        });
    };
    navigationHooks.forgetActiveElement = [this]() { m_elements->forgetActiveElement(); };
    // Stores the selected category's current tab before navigation moves on.
    navigationHooks.rememberPosition = [this]() {
        m_userSettings.rememberLastPage(m_columns.selectedCategory(), m_tabs->currentIndex());
    };
    m_navigation->setHooks(navigationHooks);
    // These follow navigation because they read and extend its hooks.
    buildSearch();
    buildCategoryManagement();
    buildShell(central, newPage, deletePage, scrollBar);

    // Lets eventFilter see the notebook's resizes.
    m_notebook->installEventFilter(this);
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs, &QWidget::customContextMenuRequested, this, &TMainWindow::showPagesMenu);
    m_notebook->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_notebook, &QWidget::customContextMenuRequested, this, &TMainWindow::showNotebookMenu);
    // Tab changes made while the store loads a category are its own doing and are ignored.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0 && !m_categoryStore->isLoading())
            m_pageTabs->advTabSetClick();
    });
}

// Wires the search to the store, navigation and columns, then adds the search-dependent hooks to
// the edit commands and navigation by reading their hook structs, changing them and setting them
// back.
void TMainWindow::buildSearch()
{
    m_search = new TSearch(*m_elements, this);
    TSearch::THooks hooks;
    // Keys the command table owns count as window keys for the search.
    hooks.isWindowKey = [this](QKeyCombination key) { return m_commands->hasKey(key); };
    hooks.leaveSpecialModes = [this]() { m_freeform->leaveSpecialModes(); };
    // Saves first only when the category has unsaved changes.
    hooks.saveCategoryIfChanged = [this]() {
        if (m_state.dirty.category)
            SaveCategory();
    };
    hooks.selectedColumn = [this]() { return m_columns.selectedColumn(); };
    hooks.selectedCategory = [this]() { return m_columns.selectedCategory(); };
    hooks.goToCategory = [this](int column, int category, int tab) {
        return m_navigation->goToCategory(column, category, tab);
    };
    hooks.showTab = [this](int tab) { m_pageTabs->showPage(tab); };
    hooks.pageMayHold = [this](int page, const TSearchMatcher& matcher) {
        return m_categoryStore->pageMayHold(page, matcher);
    };
    hooks.categoryFileName = [this](int column, int category) {
        // Category files are looked up in the data folder by column and category number.
        return QDir(m_dataFolder).filePath(categoryFileName(column, category));
    };
    hooks.categoryName = [this](int column, int category) {
        return m_columns.column(column).category(category).categoryName;
    };
    hooks.processEvents = []() { QCoreApplication::processEvents(); };
    hooks.beep = []() { QApplication::beep(); };
    hooks.tellUnreadable = [](const QString& fileName) {
        AppMessages::showError(QStringLiteral("The category file %1 cannot be read; the search goes on without it.")
                                   .arg(QDir::toNativeSeparators(fileName)));
    };
    hooks.toolbarShown = [this]() { return !m_editToolbar->isHidden(); };
    hooks.freeformOn = [this]() { return m_freeform->freeformModeOn(); };
    hooks.closeWindow = [this]() { close(); };
    m_search->setHooks(hooks);

    // The small search box stays a child of the window (placed in the top strip, above the
    // surface), so it outlives the search's event filter; the find panel goes into the small tool bar.

    TEditCommands::THooks editHooks = m_editCommands->hooks();
    // The hooks read back from m_editCommands keep those set in buildWorkspace; m_print is made
    // later in buildPrinting and is reached only when the lambda runs.
    editHooks.findSelection = [this](QWidget* element) { m_search->mnuSearchShortClick(element); };
    editHooks.previewField = [this](QTextEdit* field) { m_print->previewField(field); };
    m_editCommands->setHooks(editHooks);
    // Same read-change-set pattern, so the navigation hooks from buildWorkspace stay.
    TNavigation::THooks navigationHooks = m_navigation->hooks();
    navigationHooks.resetSearchContinuation = [this]() { m_search->setIdle(); };
    m_navigation->setHooks(navigationHooks);
}

void TMainWindow::buildCategoryManagement()
{
    // Category management takes nearly every part by reference, so it is made after navigation and
    // search.
    m_categoryManagement = new TCategoryManagement(
        m_dataFolder,
        {m_state, m_userSettings, m_columns, *m_columnLocks, *m_categoryLock, *m_categoryStore, *m_navigation,
         *m_categoryButtons, *m_pageTabs, *m_elements, m_scratch},
        this);
    TCategoryManagement::THooks hooks;
    hooks.SaveCategory = [this]() { SaveCategory(); };
    hooks.leaveSpecialModes = [this]() { m_freeform->leaveSpecialModes(); };
    hooks.freeformOn = [this]() { return m_freeform->freeformModeOn(); };
    m_categoryManagement->setHooks(hooks);
    // Finishing a rename is added to the tab hooks now that category management exists.
    TPageTabs::THooks tabHooks = m_pageTabs->hooks();
    tabHooks.finishCategoryRename = [this]() { m_categoryManagement->RenameFinished(); };
    m_pageTabs->setHooks(tabHooks);
}

void TMainWindow::showPagesMenu(const QPoint& at)
{
    // A right click selects the tab under the mouse; the menu opens only over a tab.
    const int tab = m_tabs->tabAt(at);
    if (tab < 0)
        return;
    if (tab != m_tabs->currentIndex())
        m_tabs->setCurrentIndex(tab);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmnPagesMenu"));
    // The menu's entries come from the command table.
    m_commands->fillMenu(menu, pagesMenuCommands());
    menu.exec(m_tabs->mapToGlobal(at));
}

void TMainWindow::showNotebookMenu(const QPoint& at)
{
    // No notebook menu in freeform mode or when no page is shown.
    if (m_freeform->freeformModeOn() || m_notebook->currentIndex() < 0)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmnNotebookMenu"));
    m_commands->fillMenu(menu, notebookMenuCommands());
    menu.exec(m_notebook->mapToGlobal(at));
}

void TMainWindow::focusFirstElementOfShownPage()
{
    if (QWidget* first = m_elements->firstElementOfShownPage())
        first->setFocus();
}

void TMainWindow::createDialogCalls()
{
    // These hooks name m_startup, m_frame and m_freeform, which are made later; each is read only
    // when its hook runs.
    TDialogCallHooks hooks;
    hooks.stayOnTop = [this]() { return user().userWindowStayOnTop; };
    hooks.fontName = [this]() { return user().userFontMain; };
    hooks.saveCategory = [this]() { SaveCategory(); };
    hooks.saveUserData = [this]() { saveUserData(); };
    hooks.saveReminderData = [this]() { m_reminders.saveReminder(); };
    hooks.saveCalendar = [this]() { m_reminderSettings.saveCalendar(); };
    hooks.completeAllMissingFiles = [this]() { m_startup->completeAllMissingFiles(); };
    hooks.restart = [this]() { Restart(); };
    hooks.repaintToolBar = [this]() { m_frame->smallToolBar()->repaint(); };
    hooks.endFreeformAndMaximisedField = [this]() { m_freeform->leaveSpecialModes(); };
    // The plug-in menu takes its entries and pictures from the file the dialog may have changed.
    hooks.afterConfigIt = [this]() { m_plugins.loadPlugins(); };
    // Each flag of the configuration dialog's reactions picks one reload or reapply, run in the
    // order shown, so user data is reloaded before the configuration is applied from it.
    hooks.applyConfigReactions = [this](TConfigReactions reactions) {
        if (reactions.testFlag(TConfigReaction::ReloadUser))
            m_startup->loadUserData();
        if (reactions.testFlag(TConfigReaction::ApplyConfiguration))
            applyUserConfiguration();
        if (reactions.testFlag(TConfigReaction::ApplyLayout))
            applyUserLayout();
        if (reactions.testFlag(TConfigReaction::ReloadCalendar))
            m_reminderSettings.loadCalendar();
        if (reactions.testFlag(TConfigReaction::ReloadReminderConfig))
            m_reminderSettings.loadReminderConfig();
        // Refreshing the reminder list also refreshes the preview dates.
        if (reactions.testFlag(TConfigReaction::RefreshReminderList) && m_reminderView) {
            m_reminderView->refreshReminder();
            m_reminderView->showPreviewDates();
        }
    };
    m_dialogCalls = std::make_unique<TDialogCalls>(*m_library, *this, m_state, m_dataFolder, std::move(hooks));
}

void TMainWindow::wireReminder()
{
    // Reminders, reminder view, calendar view and reminder timer share tmrReminder: their hooks
    // start and stop it, and each timeout calls tmrReminderTimer.
    TReminderHooks hooks;
    hooks.startReminderTimer = [this]() { tmrReminder->start(); };
    hooks.stopReminderTimer = [this]() { tmrReminder->stop(); };
    hooks.GetDate = [this](bool newAppointment, const TReminderDataRecord& record) {
        return m_dialogCalls->GetDate(newAppointment, record);
    };
    hooks.loadReminderConfig = [this]() { m_reminderSettings.loadReminderConfig(); };
    hooks.saveReminderConfig = [this]() { m_reminderSettings.saveReminderConfig(); };
    // Without a calendar view there is no selected date.
    hooks.selectedCalendarDate = [this]() -> std::optional<QDate> {
        if (!m_calendarView)
            return std::nullopt;
        return m_calendarView->selectedDate();
    };
    TReminderView::THooks viewHooks;
    viewHooks.notebookRect = [this]() {
        // The notebook's rectangle in central widget coordinates, by which both views place their
        // panels.
        return QRect(m_notebook->mapTo(centralWidget(), QPoint(0, 0)), m_notebook->size());
    };
    viewHooks.windowOuterHeight = [this]() { return frameGeometry().height(); };
    viewHooks.freeformOn = [this]() { return m_freeform->freeformModeOn(); };
    viewHooks.leaveFreeform = [this]() { m_freeform->leaveSpecialModes(); };
    // Opens the configuration dialog at start page 7, with no window given.
    viewHooks.openConfiguration = [this]() { m_dialogCalls->ConfigIt(7, nullptr); };
    viewHooks.startReminderTimer = [this]() { tmrReminder->start(); };
    viewHooks.stopReminderTimer = [this]() { tmrReminder->stop(); };
    viewHooks.mainWindowVisible = [this]() { return isVisible() && !isMinimized(); };
    viewHooks.toggleCalendar = [this]() { m_calendarView->toggleCalendar(); };
    viewHooks.calendarShown = [this]() { return m_calendarView && m_calendarView->calendarShown(); };
    viewHooks.followToday = [this]() { m_calendarView->followToday(); };
    m_reminderView = new TReminderView(m_reminders, m_reminderSettings, centralWidget(), viewHooks);
    // The view and m_reminders are given the same hook set.
    m_reminderView->attach(hooks);
    m_reminders.setHooks(hooks);

    TCalendarView::THooks calendarHooks;
    // The calendar places itself by the same two hooks as the reminder view.
    calendarHooks.notebookRect = viewHooks.notebookRect;
    calendarHooks.windowOuterHeight = viewHooks.windowOuterHeight;
    calendarHooks.now = [this]() { return m_reminders.now().date(); };
    calendarHooks.reminderShown = [this]() { return m_reminderView->reminderShown(); };
    calendarHooks.showReminder = [this]() { m_reminderView->showReminderPanel(); };
    calendarHooks.newAppointment = [this]() { m_reminders.openNewAppointment(); };
    calendarHooks.insertDateIntoPage = [this]() { m_editCommands->insertCalendarDate(m_notebook->currentIndex() + 1); };
    calendarHooks.shownChanged = [this](bool shown) { m_reminderView->panel().setCalendarPressed(shown); };
    m_calendarView = new TCalendarView(m_reminderSettings, centralWidget(), calendarHooks);
    // m_frame exists by now, since buildWorkspace ran first.
    m_calendarView->addToolButton(*m_frame->smallToolBar());

    TReminderTimerHooks timerHooks;
    timerHooks.startTimer = [this]() { tmrReminder->start(); };
    timerHooks.stopTimer = [this]() { tmrReminder->stop(); };
    timerHooks.ShowAlarm = [this](const QString& kind, const QString& subject, const QString& dateText,
                                  const QString& timeText, const QString& location, int repeatCount) {
        m_dialogCalls->ShowAlarm(kind, subject, dateText, timeText, location, repeatCount);
    };
    timerHooks.timerToolPath = [this]() { return m_plugins.timerToolPath(); };
    timerHooks.previewBlink = [this]() { return m_reminderView->PreviewBlink(); };
    timerHooks.previewLive = [this]() { return m_reminderView->PreviewLive(); };
    timerHooks.swapPreviewColours = [this]() { m_reminderView->swapPreviewColours(); };
    timerHooks.RefreshPreviewDate = [this]() { m_reminderView->RefreshPreviewDate(); };
    // An alarm raised in the middle of a search would take the page from under it.
    timerHooks.searchRunning = [this]() { return m_search && m_search->searchState() == kSearchRunning; };
    m_reminderTimer = std::make_unique<TReminderTimer>(m_reminders, std::move(timerHooks));
    connect(tmrReminder, &QTimer::timeout, this, [this]() { m_reminderTimer->tmrReminderTimer(); });
    // Running from the start; its first tick without an event stops it.
    tmrReminder->start();
}

// Loading through the store always counts as shown.
void TMainWindow::LoadCategory()
{
    showCategory([this]() {
        m_categoryStore->LoadCategory();
        return true;
    });
}

// Every category load runs in this frame: special modes end, elements get the user font and word
// wrap before the load makes them, and the page icons are updated whatever the load answers.
bool TMainWindow::showCategory(const std::function<bool()>& load)
{
    m_freeform->leaveSpecialModes();
    m_elements->setUserFont(user().userFontMain);
    m_elements->setWordWrap(user().userWordWrap);
    const bool shown = load();
    m_pageTabs->activateOrDeactivatePageIcons();
    return shown;
}

void TMainWindow::SaveCategory()
{
    // What is written is the page as it will show, never frames still being dragged.
    m_freeform->leaveSpecialModes();
    m_categoryStore->SaveCategory();
}

bool TMainWindow::lockActualCategory()
{
    return m_categoryLock->lockActualCategory();
}

bool TMainWindow::unlockActualCategory()
{
    return m_categoryLock->unlockActualCategory();
}

void TMainWindow::cbtSaveButtonClick()
{
    SaveCategory();
}

void TMainWindow::displaySaveButton()
{
    m_saveIndication->displaySaveButton();
}

void TMainWindow::hideSaveButton()
{
    m_saveIndication->hideSaveButton();
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Fixed designs follow the notebook's size.
    if (watched == m_notebook && event->type() == QEvent::Resize && m_notebook->currentIndex() >= 0 &&
        !m_categoryStore->isLoading() && !m_freeform->freeformModeOn()) {
        // The elements count as loading during the relayout, which the category lock's isLoading
        // hook reads; the earlier flag is put back, so a load already under way stays marked.
        const bool wasLoading = m_elements->isLoading();
        m_elements->setLoading(true);
        // Notebook index i is page i+1.
        m_layout->layoutPage(m_notebook->currentIndex() + 1);
        m_elements->setLoading(wasLoading);
    }
    return QMainWindow::eventFilter(watched, event);
}

// Asks for a design for the current tab's page, locks the category only after a design was chosen,
// and marks the category dirty only when applying the design reports a change.
void TMainWindow::PageDesignClick()
{
    const int tab = m_tabs->currentIndex();
    if (tab < 0)
        return;
    m_freeform->leaveSpecialModes();
    // pageOfTab starts at 0; adding 1 gives the page number the elements use.
    const int page = m_elements->pageOfTab(tab) + 1;
    const std::optional<int> chosen = m_dialogCalls->GetDesignPage(m_elements->layout(page).design);
    // Nothing chosen, or a refused lock, leaves the page as it was.
    if (!chosen || !lockActualCategory())
        return;
    if (applyPageDesign(*m_elements, page, *chosen, m_notebook->size(), storageContext().talk()))
        m_state.dirty.category = true;
}

void TMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    m_shell->geometryChanged();
    // Only a move while visible and past creation marks the user settings, so the position gets
    // saved.
    if (isVisible() && !m_state.windowBeingCreated)
        m_state.dirty.user = true;
}

void TMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Coming back to the window on another day: "Today" and "Tomorrow" follow the date.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_reminderView &&
        !m_state.windowBeingCreated && !m_exiting && !m_ended)
        m_reminderView->refreshAllDateRelevantThings();
    // Window state changes go further only once creation is over and before any exit begins.
    if (event->type() != QEvent::WindowStateChange || m_state.windowBeingCreated || m_exiting || m_ended)
        return;
    // The old state tells minimising (not minimised before, minimised now) from restoring
    // (minimised before, not now).
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Minimised by the platform: the category is saved as by the minimise command.
    if (!change->oldState().testFlag(Qt::WindowMinimized) && isMinimized() && m_state.dirty.category &&
        !m_freeform->freeformModeOn())
        SaveCategory();
    // Back from the minimised state: what other instances saved meanwhile is shown.
    if (change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized()) {
        // The category is checked first, then the columns.
        m_categoryLock->testCategoryTimestampAndReloadIfChanged();
        m_columnLocks->testColumnsTimestampAndReloadIfChanged();
    }
}

void TMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_shell->geometryChanged();
    m_shell->updateMask();
    // A visible window past creation marks the user settings, so the size gets saved.
    if (isVisible() && !m_state.windowBeingCreated)
        m_state.dirty.user = true;
    // Many size steps of a drag come as one relayout; nothing runs nested events here.
    m_layout->relayoutSoon();
}

// ---- Window shell ---------------------------------------------------------------

void TMainWindow::buildShell(QWidget* surface, QWidget* newPage, QWidget* deletePage, QScrollBar* scrollBar)
{
    // The frame gets every workspace part it arranges; the search parts it reads are why
    // buildSearch runs first.
    TShellFrame::TElements elements;
    elements.notebook = m_notebook;
    elements.tabs = m_tabs;
    elements.newTab = newPage;
    elements.deleteTab = deletePage;
    elements.scrollBar = scrollBar;
    elements.categoryStrip = m_categoryButtons;
    elements.bigToolBar = m_editToolbar;
    elements.findPanel = m_search->findPanel();
    elements.topSearch = m_search->topBar();
    elements.searchProgress = m_search->progressBar();
    elements.saveButton = cbtSaveButton;
    m_frame = new TShellFrame(this, surface, elements);
    // The backup commands go onto the small tool bar as soon as the frame exists.
    BackupCommands::add(*this, *m_frame->smallToolBar(), *m_dialogCalls);

    m_shell = new TWindowShell(*this, user(), m_state, this);
    m_shell->addFrameWidget(surface);
    m_shell->addFrameWidget(m_categoryButtons);
    TWindowShell::THooks shellHooks;
    shellHooks.finishRename = [this]() {
        if (m_pageTabs->isRenaming())
            m_pageTabs->RenameFinished();
    };
    // A category switch counts as in progress while the store is loading.
    shellHooks.switchInProgress = [this]() { return m_categoryStore->isLoading(); };
    shellHooks.saveUserData = [this]() { saveUserData(); };
    // Saves only outside freeform mode and only with unsaved changes.
    shellHooks.saveCategoryIfPlain = [this]() {
        if (!m_freeform->freeformModeOn() && m_state.dirty.category)
            SaveCategory();
    };
    // Focus goes to the first visible text field, else to the page's first element.
    shellHooks.focusFirstField = [this]() {
        if (QTextEdit* first = m_elements->firstVisibleFieldOfShownPage())
            first->setFocus();
        else
            focusFirstElementOfShownPage();
    };
    shellHooks.moveEnded = [this]() { m_layout->rescaleLayout(); };
    // Back from the tray or by the hotkey: "Today" and "Tomorrow" follow the date.
    shellHooks.refreshDateDependent = [this]() {
        if (m_reminderView)
            m_reminderView->refreshAllDateRelevantThings();
    };
    shellHooks.showSymbolMenu = [this](const QPoint& global) { m_menus->popupSymbolMenu(global); };
    shellHooks.tell = [](const QString& text) { AppMessages::showInformation(text); };
    m_shell->setHooks(shellHooks);

    m_layout = new TLayoutCoordinator({m_userSettings, *m_frame, *m_shell, *m_elements, *m_pageTabs, *m_freeform, *m_search},
                                      cbtSaveButton, this);
    // When the panels move, the reminder and calendar views relayout if they exist.
    connect(m_layout, &TLayoutCoordinator::panelsMoved, this, [this]() {
        if (m_reminderView)
            m_reminderView->relayout();
        if (m_calendarView)
            m_calendarView->relayout();
    });

    // The exit button calls ExitFolivo without force, so the reminder may keep the program open.
    connect(m_frame, &TShellFrame::exitPressed, this, [this]() { ExitFolivo(false); });
    connect(m_frame, &TShellFrame::minimizePressed, this, &TMainWindow::minimizeFolivo);
    connect(m_frame, &TShellFrame::maximizePressed, this, [this]() { m_shell->MaximizeMinimizeWindow(); });
    connect(m_frame, &TShellFrame::symbolPressed, this, &TMainWindow::symbolPressed);
    connect(m_frame, &TShellFrame::menuArrowsClicked, m_layout, &TLayoutCoordinator::toggleToolbar);
    connect(m_frame, &TShellFrame::stayOnTopClicked, this, [this]() {
        m_shell->mnuStayOnTopClick();
        m_frame->showStayOnTop(user().userWindowStayOnTop);
    });
    connect(m_frame, &TShellFrame::logoClicked, this, [this]() { m_dialogCalls->ShowAbout(); });
    // The button stays disabled while the menu is open and is enabled again once exec returns.
    connect(m_frame, &TShellFrame::mainMenuButtonClicked, this, [this]() {
        QToolButton* button = m_frame->mainMenuButton();
        button->setEnabled(false);
        m_menus->mainMenu()->exec(QPoint(x() + 30, y() + 74));
        button->setEnabled(true);
    });

    // m_menus is made after the frame lambdas that use it; they read it only when clicked.
    m_menus = new TShellMenus(this, *m_commands);
    wireShellMenus();
    m_shell->setTrayMenu(m_menus->symbolMenu());


    m_hotkey = new TGlobalHotkey(this);
    connect(m_hotkey, &TGlobalHotkey::pressed, this, [this]() { m_shell->WMHotkey(); });

    m_drops = new TFileDrops(this);
    TFileDrops::THooks dropHooks;
    dropHooks.lockActualCategory = [this]() { return lockActualCategory(); };
    dropHooks.firstVisibleField = [this]() { return m_elements->firstVisibleFieldOfShownPage(); };
    dropHooks.tellError = [](const QString& text) { AppMessages::showError(text); };
    m_drops->setHooks(dropHooks);
    // Installed on the whole application, so drops onto any widget pass this filter.
    qApp->installEventFilter(m_drops);

    TShellHints::applyHintColors();
    // Only category buttons get a hint; the overall number is
    // (column-1)*kCategoriesPerColumn+number, e.g. with 10 per column, button 3 of column 2 is 13.
    // Any other widget gets an empty string.
    auto* hints = new TShellHints(this, [this](QWidget* widget) -> QString {
        for (int number = 1; number <= kCategoriesPerColumn; ++number) {
            if (widget != m_categoryButtons->button(number))
                continue;
            const int column = m_columns.selectedColumn();
            const QString file = QDir(m_dataFolder).filePath(categoryFileName(column, number));
            return ShellRules::categoryButtonHint((column - 1) * kCategoriesPerColumn + number, file,
                                                  QFileInfo(file).lastModified(), QLocale());
        }
        return QString();
    });
    qApp->installEventFilter(hints);
}

void TMainWindow::wireShellMenus()
{
    TShellMenus::THooks hooks;
    hooks.freeformOn = [this]() { return m_freeform->freeformModeOn(); };
    hooks.searchTextEmpty = [this]() { return m_search->toolbarBox()->text().isEmpty(); };
    hooks.toolbarShown = [this]() { return user().userMenuBarVisible; };
    // A window hidden in the tray counts as minimised.
    hooks.minimized = [this]() { return isMinimized() || !isVisible(); };
    hooks.pluginsDamaged = [this]() { return m_plugins.isFileDamaged(); };
    hooks.stayOnTopOn = [this]() { return user().userWindowStayOnTop; };
    hooks.reloadPlugins = [this]() { m_plugins.loadPlugins(); };
    m_menus->setHooks(hooks);
}

// Runs from buildCommandTable, after the frame and both views exist; sets up the print commands
// and adds a preview button to the small tool bar.
void TMainWindow::buildPrinting()
{
    TPrintCommands::THooks hooks;
    hooks.categoryNumber = [this]() {
        // categoryIndex1to60 turns the selected column and category into one overall number.
        return categoryIndex1to60(m_columns.selectedColumn(), m_columns.selectedCategory());
    };
    hooks.categoryName = [this]() {
        return m_columns.column(m_columns.selectedColumn()).category(m_columns.selectedCategory()).categoryName;
    };
    hooks.outTextFileName = [this]() { return m_scratch.GetOutTextFileName(); };
    hooks.stayOnTop = [this]() { return user().userWindowStayOnTop; };
    hooks.fontName = [this]() { return user().userFontMain; };
    // What must not reach the paper: the panels over the pages and the pages' scroll bar.
    hooks.panelsToHide = [this]() -> QList<QWidget*> {
        QList<QWidget*> panels{&m_reminderView->panel(), &m_calendarView->panel(), &m_reminderView->strip()};
        if (auto* scrollBar = findChild<QScrollBar*>(QStringLiteral("ScrollBar")))
            panels << scrollBar;
        return panels;
    };
    m_print = std::make_unique<TPrintCommands>(*m_library, *m_dialogCalls, *m_elements, *this, *m_notebook,
                                               m_dataFolder, std::move(hooks));

    auto* button = new QToolButton(m_frame->smallToolBar());
    button->setObjectName(QStringLiteral("tbnPrintPreview"));
    button->setText(QStringLiteral("Preview"));
    button->setToolTip(QStringLiteral("Show print preview [F6]"));
    button->setProperty("command", QStringLiteral("mnuPrintPreview"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    if (auto* row = qobject_cast<QBoxLayout*>(m_frame->smallToolBar()->layout())) {
        // After the backup and configuration buttons.
        const int config = row->indexOf(m_frame->smallToolBar()->findChild<QToolButton*>(QStringLiteral("tbnConfig")));
        // Goes right after the configuration button, or at the end of the row when there is none.
        row->insertWidget(config >= 0 ? config + 1 : row->count(), button);
    }
    connect(button, &QToolButton::clicked, this, [this, button]() {
        // The preview does nothing in freeform mode.
        if (!m_freeform->freeformModeOn())
            m_print->previewCategory(button);
    });
}

// Every command of the window as one row; the menus and the keys take them from there.
void TMainWindow::buildCommandTable()
{
    // The window operations are the callbacks the command rows call for work on the window as a
    // whole.
    TWindowOperations window;
    window.help = [this]() { openHelp(); };
    window.stayOnTop = [this]() {
        m_shell->mnuStayOnTopClick();
        m_frame->showStayOnTop(user().userWindowStayOnTop);
    };
    window.showToolbar = [this]() { m_layout->showToolbar(); };
    window.hideToolbar = [this]() { m_layout->hideToolbar(); };
    window.minimize = [this]() { minimizeFolivo(); };
    window.exit = [this]() { ExitFolivo(false); };
    window.exitNoSave = [this]() { ExitNoSaveClick(); };
    window.save = [this]() { cbtSaveButtonClick(); };
    window.pluginsDamaged = [this]() { return m_plugins.isFileDamaged(); };
    window.pageDesign = [this]() { PageDesignClick(); };
    // Escape belongs to another part while a tab or category rename, a running search or freeform
    // mode is on.
    window.escapeTakenElsewhere = [this]() {
        const bool categoryRenaming = m_categoryManagement && m_categoryManagement->renameBox() &&
                                      !m_categoryManagement->renameBox()->isHidden();
        return m_pageTabs->isRenaming() || categoryRenaming || m_search->searchState() == kSearchRunning ||
               m_freeform->freeformModeOn();
    };
    // The names of operations left empty are kept for unsetHooks.
    m_unsetOperations = unsetOperations(window);
    // Printing must exist before the command parts take *m_print.
    buildPrinting();
    m_categoryDesign = std::make_unique<TCategoryDesignCommand>(
        TCategoryDesignCommand::TParts{m_state, m_columns, *m_categoryLock, *m_categoryStore, *m_elements,
                                       *m_pageTabs, *m_saveIndication},
        TCategoryDesignCommand::THooks{[this](int current) { return m_dialogCalls->GetDesignCategory(current); },
                                       [this]() { m_freeform->leaveSpecialModes(); }});
    const TWindowCommandParts parts{m_state,      m_userSettings, *m_shell,       *m_search,       *m_navigation,
                                    *m_pageTabs,  *m_freeform,    *m_dialogCalls, *m_reminderView, *m_calendarView,
                                    *m_categoryManagement, *m_print, *m_categoryDesign, std::move(window)};
    addWindowCommands(*m_commands, parts);
    fillCategoryMenu(*m_commands, *m_categoryManagement->menu());
    // Any triggered edit command ends the search's pause.
    for (QAction* edit : addElementCommands(*m_commands, *m_editCommands))
        connect(edit, &QAction::triggered, m_search, &TSearch::setIdle);
    m_menus->addCommandsFromTable();
    // A running search holds every key but its stop until it ends; a window still being made takes none.
    m_commands->setBusy([this]() { return m_search->searchState() == kSearchRunning; });
    // The dispatcher's lambda reads windowBeingCreated, so keys are dropped until creation is
    // over.
    m_keys = new TKeyDispatcher(*m_commands, *this, [this]() { return m_state.windowBeingCreated; });
}

// A right click always opens the main menu, a left click does what the user chose, and any other
// button does nothing.
void TMainWindow::symbolPressed(Qt::MouseButton button, const QPoint& global)
{
    if (button == Qt::RightButton) {
        m_menus->popupMainMenu(global);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // A setting other than the three handled values does nothing.
    switch (user().userClickedOnSymbol) {
    case SYMBOLEXIT:
        ExitFolivo(false);
        break;
    case SYMBOLMINIMIZE:
        minimizeFolivo();
        break;
    case SYMBOLMENU:
        m_menus->popupMainMenu(global);
        break;
    }
}

void TMainWindow::minimizeFolivo()
{
    m_shell->minimizeFolivo();
}

void TMainWindow::registerHotkey()
{
    const int value = user().userHotkey;
    const TGlobalHotkey::TGrab grab = m_hotkey->registerHotkey(value);
    // The Wayland notice appears once per run; later registrations stay silent.
    if (grab == TGlobalHotkey::TGrab::Wayland && !m_waylandHotkeyTold) {
        m_waylandHotkeyTold = true;
        AppMessages::showInformation(English::hotkeyUnavailableOnWayland(HotkeyTable::hotkeyText(value)));
    }
}

void TMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window mask is updated on every show.
    m_shell->updateMask();
}
