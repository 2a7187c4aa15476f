#pragma once

#include "reminder/ReminderRows.h"
#include "reminder/ReminderSettings.h"
#include "reminder/Reminders.h"

#include <QLocale>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;
class TPreviewStrip;
class TReminderPanel;

// The reminder list on screen: the panel with its grid and commands, the date
// preview strip, their places and their settings. Every command that edits or
// deletes an appointment first lets testForReminderChange reload the list and
// stops when it did, so a row that another instance has changed meanwhile is
// never the one acted on.
class TReminderView : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        // The notebook area in the host's coordinates.
        std::function<QRect()> notebookRect;
        std::function<int()> windowOuterHeight;
        std::function<bool()> freeformOn;
        std::function<void()> leaveFreeform;
        std::function<void()> openConfiguration;
        std::function<void()> toggleCalendar;
        std::function<bool()> calendarShown;
        // Moves the calendar to today when the date is not the one it remembers as today.
        std::function<void()> followToday;
        std::function<void()> startReminderTimer;
        std::function<void()> stopReminderTimer;
        std::function<bool()> mainWindowVisible;
    };

    // host holds the panel and the strip; locale names days and months.
    TReminderView(TReminders& reminders, TReminderSettings& settings, QWidget* host, THooks hooks,
                  std::optional<QLocale> locale = {});
    ~TReminderView() override;

    // Fills the list's and the settings' hooks that concern the view.
    void attach(TReminderHooks& reminderHooks);

    TReminderPanel& panel() const { return *m_panel; }
    TPreviewStrip& strip() const { return *m_strip; }

    void refreshReminder();
    void clearReminderSelection();
    void showReminderPanel();
    void hideReminderPanel();
    void toggleReminder();
    void showReminderPanelIfHidden();
    bool reminderShown() const;

    void RefreshPreviewDate();
    void showPreviewDates();
    void hidePreviewDates();
    bool PreviewBlink() const { return m_previewBlink; }
    bool PreviewLive() const { return m_previewLive; }
    void swapPreviewColours();

    void refreshAllDateRelevantThings();

    // The commands; rows are grid rows (1 is the first data row).
    void openNewAppointment();
    void changeRow(int row, bool enterKey);
    void rowDoubleClicked(int row);
    void deleteRow(int row);
    void headerDoubleClicked();
    void printReminder(int orientation);

    // The reminder settings and the panels.
    void applyReminderConfig(const TReminderConfig& config);
    void storeReminderConfig(TReminderConfig& config);
    void placeAtInitialPositions(TReminderConfig& config);
    // Places both again after the window or the notebook changed size.
    void relayout();

    // Rows as printed: the header, then one row per record with the icons in words.
    std::vector<QStringList> printRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLocale locale() const { return m_locale.value_or(QLocale()); }
    QRect notebook() const;
    QSize client() const;
    void placePanel();
    void placeStrip();
    void userChangedLayout();
    void applyFonts();
    void keepTimerForTheStrip();
    void reselectAfterEdit(int row);
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    TReminders& m_reminders;
    TReminderSettings& m_settings;
    QWidget* m_host;
    THooks m_hooks;
    std::optional<QLocale> m_locale;
    TReminderPanel* m_panel = nullptr;
    TPreviewStrip* m_strip = nullptr;
    bool m_previewBlink = false;
    // Shown unless the user closed it; the intelligent mode may still keep it
    // out of sight until an appointment comes near.
    bool m_stripWanted = false;
    bool m_previewLive = false;
    bool m_fitOnFirstShow = false;
    // The grid row of the appointment the date editor last put into the list.
    int m_insertedRow = 0;
};
