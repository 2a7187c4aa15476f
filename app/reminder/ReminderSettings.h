#pragma once

#include "LoadSaveCalendar.h"
#include "LoadSaveReminderConfig.h"
#include "RunState.h"

#include <QString>

#include <functional>

// The calendar panel as its settings reach it. The panel fills this in; until
// it exists, the settings are only kept and written.
class TCalendarPanelLink
{
public:
    virtual ~TCalendarPanelLink() = default;
    // First weekday and visibility.
    virtual void applyCalendarSettings(const TCalendarConfig&) {}
    // The panel's position (relative to the notebook area) and visibility.
    virtual void storeCalendarSettings(TCalendarConfig&) {}
    // Moves the panel to its first-start place and stores that position.
    virtual void placeCalendarAtInitialPosition(TCalendarConfig&) {}
};

// Calendar.xml and ReminderConfig.xml in the main program: loading with the
// repair path, the resets to defaults and the saves that run only after a
// change. Failing saves go through the program's save-failure policy, so a
// change that could not be written stays marked and the exit tries again.
class TReminderSettings
{
public:
    struct THooks
    {
        // The reminder panel, grid and preview strip take the settings.
        std::function<void(const TReminderConfig&)> applyReminderConfig;
        // Columns, panel and strip positions and visibility into the settings.
        std::function<void(TReminderConfig&)> storeReminderConfig;
        // Both panels to their first-start places, stored as relative positions.
        std::function<void(TReminderConfig&)> placeReminderPanelsAtInitialPositions;
    };

    TReminderSettings(const QString& dataFolder, TRunState& state);

    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    void setCalendarPanel(TCalendarPanelLink* panel) { m_calendarPanel = panel ? panel : &m_noCalendarPanel; }

    TCalendarConfig& calendar() { return m_calendar; }
    TReminderConfig& reminderConfig() { return m_config; }
    const TReminderConfig& reminderConfig() const { return m_config; }
    QString calendarFileName() const;
    QString reminderConfigFileName() const;

    void loadCalendar();
    void saveCalendar();
    void resetCalendar();
    void loadReminderConfig();
    void saveReminderConfig();
    void resetReminderConfig();

    void markCalendarChanged() { m_state.dirty.calendar = true; }
    void markReminderConfigChanged() { m_state.dirty.reminderConfig = true; }
    bool CalendarChanged() const { return m_state.dirty.calendar; }
    bool ReminderConfigChanged() const { return m_state.dirty.reminderConfig; }

private:
    QString m_dataFolder;
    TRunState& m_state;
    THooks m_hooks;
    TCalendarConfig m_calendar;
    TReminderConfig m_config;
    TCalendarPanelLink m_noCalendarPanel;
    TCalendarPanelLink* m_calendarPanel = &m_noCalendarPanel;
};
