/*
 * Runs the start-up in three stages driven by two single-shot timers. FormCreate reads the user
 * settings, calendar and columns, then starts a 1 ms timer. That timer's handler loads the
 * category, the window and the reminders, then starts a 1000 ms timer for the checks and clean-up.
 * Work the window must do is asked for by signals. Each stage checks state.emergency after the
 * steps that may set it and stops there; readCreateParams must run before FormCreate, since it
 * decides whether FormCreate loads the user data.
 */
#include "Startup.h"

#include "AppMessages.h"
#include "CongruencySRC.h"
#include "DialogLibrary.h"
#include "English.h"
#include "FileOperations.h"
#include "FolivoSettings.h"
#include "LoadSaveUser.h"
#include "RunState.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "reminder/ReminderSettings.h"
#include "reminder/ReminderView.h"
#include "reminder/Reminders.h"
#include "workspace/Columns.h"
#include "workspace/FirstStart.h"
#include "workspace/Migration.h"
#include "workspace/Navigation.h"
#include "workspace/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// Single-shot, so each stage runs once per start.
QTimer* stageTimer(QObject* parent, int intervalMs)
{
    auto* timer = new QTimer(parent);
    timer->setInterval(intervalMs);
    timer->setSingleShot(true);
    return timer;
}

}  // namespace

TStartup::TStartup(const QString& dataFolder, QStringList arguments,
                   std::optional<QStringList> previousDatabaseCandidates, TParts parts, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder), m_arguments(std::move(arguments)),
      m_previousDatabaseCandidates(std::move(previousDatabaseCandidates)), m_parts(parts),
      tmrStartUp(stageTimer(this, 1)), tmrSecondStartUpStage(stageTimer(this, 1000))
{
    connect(tmrStartUp, &QTimer::timeout, this, &TStartup::tmrStartUpTimer);
    connect(tmrSecondStartUpStage, &QTimer::timeout, this, &TStartup::tmrSecondStartUpStageTimer);
}

void TStartup::stop()
{
    tmrStartUp->stop();
    tmrSecondStartUpStage->stop();
}

void TStartup::readCreateParams()
{
    // When the creation parameters could not be read, FormCreate loads the whole user data.
    m_loadUserDataInFormCreate = !m_parts.settings.loadCreateParams();
}

void TStartup::FormCreate()
{
    // The settings of the earlier product's database, once; the user settings are read again after it.
    if (Migration::migrationMode(m_dataFolder, storageContext().talk())) {
        // A migration resets the reminder configuration and forces the user data to load, whatever
        // readCreateParams found.
        m_parts.reminderSettings.resetReminderConfig();
        m_loadUserDataInFormCreate = true;
    }
    if (m_loadUserDataInFormCreate)
        loadUserData();
    if (m_parts.state.emergency)
        return;
    Q_EMIT applyConfiguration();
    m_parts.reminderSettings.loadCalendar();
    if (m_parts.state.emergency)
        return;
    m_parts.columns.loadColumn1();
    if (!m_parts.state.emergency)
        m_parts.columns.loadColumn2();
    if (!m_parts.state.emergency)
        m_parts.columns.loadColumn3();
    if (m_parts.state.emergency)
        return;
    // Restores the column the user last selected and that column's last selected category.
    m_parts.columns.setSelection(m_parts.settings.user().userSelectedColumn,
                           m_parts.settings.user().column(m_parts.settings.user().userSelectedColumn).columnLastSelectedCategory);
    m_parts.navigation.refreshButtons();
    // The next stage runs from the event loop, after this creation code has returned.
    tmrStartUp->start();
}

void TStartup::loadUserData()
{
    const QString file = m_parts.settings.fileName();
    // The paths that do not return end with dirty.user cleared at the bottom, even after their own
    // save.
    switch (m_parts.settings.load()) {
    case RESULT_LOADSAVEOKAY:
        break;
    case RESULT_ERRORLOCKED:
        AppMessages::showLoadErrorFileLocked(file);
        Q_EMIT emergencyExit(false);
        return;
    case RESULT_ERRORNOTEXISTS:
        // A missing User.xml counts as a first start: defaults are applied and saved at once.
        runFirstStartWork();
        if (m_parts.state.emergency)
            return;
        Q_EMIT applyConfiguration();
        m_parts.state.dirty.user = true;
        Q_EMIT saveUserData();
        break;
    case RESULT_ERRORINDEX:
    case RESULT_ERRORPARSE:
    case RESULT_ERROREMPTY:
        // On false the loading stops here; otherwise defaults replace the damaged settings and are
        // saved.
        if (!repairDamagedFile(file, QStringLiteral("User.xml"), userFileDescription(),
                               m_parts.settings.user().userInternalLoadSaveState, QStringLiteral("User")))
            return;
        m_parts.settings.resetToDefaults();
        Q_EMIT applyConfiguration();
        m_parts.state.dirty.user = true;
        Q_EMIT saveUserData();
        break;
    }
    m_parts.state.dirty.user = false;
}

void TStartup::runFirstStartWork()
{
    m_parts.state.firstStart = true;
    // A nonzero code leads to the rights message and an emergency exit instead of the tutorial.
    const int code = int(testWriteAccess(m_dataFolder));
    if (code != 0) {
        explainMissingRights(code);
        return;
    }
    copyTutorialFiles();
    completeAllMissingFiles();
}

void TStartup::explainMissingRights(int code)
{
    AppMessages::showFileRightsError(code, m_dataFolder);
    // Nothing is left marked for saving before the exit is asked for.
    m_parts.state.dirty.clearAll();
    if (AppMessages::askYesNo(English::fileRightsTipsQuestion())) {
        const QStringList tips =
            English::fileRightsTips(m_dataFolder, QStringLiteral("https://") + FolivoSettings::webHost() + u'/',
                                    FolivoSettings::forumAddress(), FolivoSettings::supportEmail());
        for (const QString& tip : tips)
            AppMessages::showInformation(tip);
    }
    Q_EMIT emergencyExit(false);
}

void TStartup::copyTutorialFiles()
{
    FirstStart::copyTutorialFiles(m_dataFolder);
}

void TStartup::completeAllMissingFiles()
{
    // Once the category files were completed, later calls do nothing; until then each call tries
    // again and writes missing default columns.
    if (m_parts.state.missingFilesCompleted)
        return;
    if (FirstStart::completeMissingCategoryFiles(m_dataFolder))
        m_parts.state.missingFilesCompleted = true;
    m_parts.columns.writeMissingDefaultColumns();
}

void TStartup::detectPreviousDatabase()
{
    // Candidates given to the constructor take precedence; otherwise they are searched from the
    // data folder and the home folder.
    const QStringList candidates = m_previousDatabaseCandidates.value_or(
        FirstStart::previousDatabaseCandidates(m_dataFolder, QDir::homePath()));
    for (const QString& notice : FirstStart::previousDatabaseNotices(m_dataFolder, candidates))
        AppMessages::showInformation(notice);
}

void TStartup::tmrStartUpTimer()
{
    tmrStartUp->stop();
    if (m_parts.state.emergency)
        return;
    Q_EMIT placeWindow();
    // The earlier product's categories, converted before the first one is shown; a
    // conversion that stopped goes on at the next start.
    const Migration::TCategoriesOutcome migration = Migration::migrationModeCategories(
        m_dataFolder, storageContext().talk(), m_parts.settings.user().userFontMain,
        [this]() { completeAllMissingFiles(); });
    // Declining the conversion ends the program without saving.
    if (migration == Migration::TCategoriesOutcome::Declined) {
        Q_EMIT exitWithoutSaving();
        return;
    }
    // After a conversion, the first category of column 1 is selected and the user settings are
    // marked for saving.
    if (migration != Migration::TCategoriesOutcome::NothingToDo) {
        m_parts.columns.setSelection(1, 1);
        m_parts.navigation.refreshButtons();
        m_parts.state.dirty.user = true;
    }
    Q_EMIT loadCategory();
    if (m_parts.state.emergency)
        return;
    // A first argument -m starts minimised: the window is not shown here, and the hidden start
    // follows in the second stage.
    if (m_arguments.value(0) == QLatin1String("-m"))
        m_parts.state.startMinimised = true;
    else
        Q_EMIT showWindow();
    m_parts.reminders.loadReminder();
    if (m_parts.state.emergency)
        return;
    // Set only when the reminders loaded without an emergency.
    m_remindersLoaded = true;
    tmrSecondStartUpStage->start();
}

void TStartup::tmrSecondStartUpStageTimer()
{
    tmrSecondStartUpStage->stop();
    if (m_parts.state.emergency)
        return;
    // The language checks run once per object, even if this stage runs again.
    if (!m_textsTranslated) {
        m_textsTranslated = true;
        const QString expected = languageNameEnglish(kLanguageIndex);
        if (expected != QLatin1String("ENGLISH")) {
            AppMessages::showError(QStringLiteral("Wrong language! \r\n\r\nExpected:  ") + expected +
                                   QStringLiteral("\r\nFound:  ENGLISH"));
        }
        if (English::languageConstant() != expected) {
            AppMessages::showError(QStringLiteral("Wrong constants!\r\n\r\nExpected:  ") + expected +
                                   QStringLiteral("\r\nFound:  ") + English::languageConstant());
        }
    }
    Q_EMIT acceptDrops();
    // On a first start the categories are not auto-hidden, the menu bar is visible, and the user
    // and calendar settings are marked for saving.
    if (m_parts.state.firstStart) {
        m_parts.settings.user().userCategoriesAutoHide = false;
        m_parts.settings.user().userMenuBarVisible = true;
        detectPreviousDatabase();
        m_parts.state.dirty.user = true;
        m_parts.state.dirty.calendar = true;
    }
    // From here the window counts as created; a pending minimised start turns into a hidden start
    // once.
    m_parts.state.windowBeingCreated = false;
    if (m_parts.state.startMinimised) {
        m_parts.state.startMinimised = false;
        Q_EMIT startHidden();
    }
    testLibraryCongruency();
    // A file that is not there is no error; the results are ignored.
    QFile::remove(m_dataFolder + QStringLiteral("zq8.exe"));
    QFile::remove(m_dataFolder + QStringLiteral("System/zq8.dll"));
    m_parts.reminderView.showPreviewDates();
    Q_EMIT finished();
}

void TStartup::testLibraryCongruency()
{
    std::optional<QString> answer;
    try {
        // Any exception counts as an empty optional and gives the incompatible-library message; a
        // non-empty answer is shown as the error, an empty one means the library fits.
        answer = m_parts.library.TestCongruency(FolivoSettings::versionText(), languageNameGerman(kLanguageIndex));
    } catch (...) {
        answer.reset();
    }
    if (!answer)
        AppMessages::showError(incompatibleLibraryMessage());
    else if (!answer->isEmpty())
        AppMessages::showError(*answer);
}
