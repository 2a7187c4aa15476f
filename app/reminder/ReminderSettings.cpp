/*
 * Loads and saves two XML settings files in the data folder: the calendar settings and the
 * reminder configuration. After each file is read, outcomeOf turns its load state into apply,
 * reset or stop. A reset replaces the settings with defaults, places and applies them, marks them
 * dirty and saves them at once. A save does nothing unless the dirty flag is set. Otherwise it
 * first collects the current settings from the panels, then writes through saveWithFailurePolicy
 * and records success or RESULT_ERRORLOCKED in the config. The calendar goes through
 * m_calendarPanel; the reminder configuration goes through hooks, each checked before it is
 * called.
 */
#include "reminder/ReminderSettings.h"

#include "AppMessages.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "workspace/SaveFailurePolicy.h"

namespace {

const QString kCalendarFile = QStringLiteral("Calendar.xml");
const QString kReminderConfigFile = QStringLiteral("ReminderConfig.xml");
constexpr int kRetryDelayMs = 1;

// Apply uses the loaded settings, Reset replaces them with defaults, and Stop leaves them
// untouched.
enum class TLoadOutcome { Apply, Reset, Stop };

// What a load state asks for: a locked file ends the program, a missing one
// is recreated, a damaged one is recreated when the user agrees.
TLoadOutcome outcomeOf(TInternalLoadSaveState state, const QString& file, const QString& shortName,
                       const QString& description, const QString& kindWord)
{
    switch (state) {
    case RESULT_LOADSAVEOKAY:
        return TLoadOutcome::Apply;
    // A locked file forces the emergency exit, and Stop makes the caller return without applying
    // anything.
    case RESULT_ERRORLOCKED:
        AppMessages::showLoadErrorFileLocked(file);
        storageContext().emergencyExit();
        return TLoadOutcome::Stop;
    case RESULT_ERRORNOTEXISTS:
        return TLoadOutcome::Reset;
    // Damaged files fall through to repairDamagedFile; its true answer means the file is recreated
    // from defaults.
    case RESULT_ERRORINDEX:
    case RESULT_ERRORPARSE:
    case RESULT_ERROREMPTY:
        break;
    }
    return repairDamagedFile(file, shortName, description, state, kindWord) ? TLoadOutcome::Reset
                                                                           : TLoadOutcome::Stop;
}

}  // namespace

TReminderSettings::TReminderSettings(const QString& dataFolder, TRunState& state)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_state(state)
{
}

QString TReminderSettings::calendarFileName() const
{
    return m_dataFolder + kCalendarFile;
}

QString TReminderSettings::reminderConfigFileName() const
{
    return m_dataFolder + kReminderConfigFile;
}

void TReminderSettings::loadCalendar()
{
    try {
        const QString file = calendarFileName();
        // Loading fills m_calendar, including the load state that outcomeOf reads.
        loadCalendarFile(file, kRetryDelayMs, m_calendar);
        switch (outcomeOf(m_calendar.calendarInternalLoadSaveState, file, kCalendarFile, calendarFileDescription(),
                          QStringLiteral("Calendar"))) {
        case TLoadOutcome::Stop:
            return;
        case TLoadOutcome::Reset:
            resetCalendar();
            break;
        case TLoadOutcome::Apply:
            break;
        }
        m_calendarPanel->applyCalendarSettings(m_calendar);
        // A reset whose save failed stays marked, so the exit tries again.
        if (m_calendar.calendarInternalLoadSaveState == RESULT_LOADSAVEOKAY)
            m_state.dirty.calendar = false;
    } catch (...) {
        // Any exception is reported and swallowed, so a failed load never stops the caller.
        AppMessages::reportUnexpectedFailure(QStringLiteral("loadCalendar"));
    }
}

void TReminderSettings::resetCalendar()
{
    // Order matters: saveCalendar returns early unless the dirty flag is set, so the flag must be
    // set before the save.
    m_calendar = TCalendarConfig();
    m_calendarPanel->placeCalendarAtInitialPosition(m_calendar);
    m_calendarPanel->applyCalendarSettings(m_calendar);
    m_state.dirty.calendar = true;
    saveCalendar();
}

void TReminderSettings::saveCalendar()
{
    if (!m_state.dirty.calendar)
        return;
    // The panel's current state is copied into m_calendar first, so the file holds what is shown
    // on screen.
    m_calendarPanel->storeCalendarSettings(m_calendar);
    const QString file = calendarFileName();
    const bool saved = saveWithFailurePolicy(m_state, file, m_state.dirty.calendar, [&](bool noWait) {
        return saveCalendarFile(m_calendar, file, noWait);
    });
    // A failed save leaves RESULT_ERRORLOCKED, which the state check in loadCalendar then uses to
    // keep the dirty flag.
    m_calendar.calendarInternalLoadSaveState = saved ? RESULT_LOADSAVEOKAY : RESULT_ERRORLOCKED;
}

void TReminderSettings::loadReminderConfig()
{
    try {
        const QString file = reminderConfigFileName();
        loadReminderConfigFile(file, kRetryDelayMs, m_config);
        switch (outcomeOf(m_config.reminderConfigInternalLoadSaveState, file, kReminderConfigFile,
                          reminderConfigFileDescription(), QStringLiteral("ReminderConfigs"))) {
        case TLoadOutcome::Stop:
            return;
        case TLoadOutcome::Reset:
            // Unlike the calendar, a reset returns here: resetReminderConfig has already applied
            // the defaults, and clearing the dirty flag below would hide a failed save.
            resetReminderConfig();
            return;
        case TLoadOutcome::Apply:
            break;
        }
        if (m_hooks.applyReminderConfig)
            m_hooks.applyReminderConfig(m_config);
        // Showing the panels as the file says is no change of the settings.
        m_state.dirty.reminderConfig = false;
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("loadReminderConfig"));
    }
}

void TReminderSettings::resetReminderConfig()
{
    m_config = TReminderConfig();
    if (m_hooks.placeReminderPanelsAtInitialPositions)
        m_hooks.placeReminderPanelsAtInitialPositions(m_config);
    if (m_hooks.applyReminderConfig)
        m_hooks.applyReminderConfig(m_config);
    m_state.dirty.reminderConfig = true;
    // Only the settings: the appointments are loaded after them, and a save
    // through the appointment file would reload it half-way through the start.
    saveReminderConfig();
}

void TReminderSettings::saveReminderConfig()
{
    if (!m_state.dirty.reminderConfig)
        return;
    if (m_hooks.storeReminderConfig)
        m_hooks.storeReminderConfig(m_config);
    // Columns are renumbered from 1 in their current order before each write; the numbers are
    // uint8_t, so a 256th column would wrap to 0.
    for (size_t i = 0; i < m_config.columns.size(); ++i)
        m_config.columns[i].sequenceNumber = uint8_t(i + 1);
    const QString file = reminderConfigFileName();
    const bool saved = saveWithFailurePolicy(m_state, file, m_state.dirty.reminderConfig, [&](bool noWait) {
        return saveReminderConfigFile(m_config, file, noWait);
    });
    // As for the calendar, a failed save records RESULT_ERRORLOCKED in the config's load state.
    m_config.reminderConfigInternalLoadSaveState = saved ? RESULT_LOADSAVEOKAY : RESULT_ERRORLOCKED;
}
