#pragma once

#include "reminder/ReminderSettings.h"

#include <QDate>
#include <QObject>
#include <QRect>

#include <functional>

class QToolButton;
class QWidget;
class TCalendarPanel;

// The calendar panel in the main window: showing and hiding it, its place and
// fonts, Calendar.xml applied to it, and what a chosen day is used for. With
// the reminder panel shown a day starts a new appointment; without it, the
// date goes into a text field of the page on display.
class TCalendarView : public QObject, public TCalendarPanelLink
{
    Q_OBJECT

public:
    struct THooks
    {
        // The notebook area in the host's coordinates.
        std::function<QRect()> notebookRect;
        std::function<int()> windowOuterHeight;
        std::function<QDate()> now;
        std::function<bool()> reminderShown;
        // Shows the reminder panel (showReminderPanel).
        std::function<void()> showReminder;
        // Starts a new appointment through the date editor (openNewAppointment).
        std::function<void()> newAppointment;
        // Inserts the calendar's date into the page on display.
        std::function<void()> insertDateIntoPage;
        // The panel was shown or hidden.
        std::function<void(bool shown)> shownChanged;
    };

    TCalendarView(TReminderSettings& settings, QWidget* host, THooks hooks);
    ~TCalendarView() override;

    TCalendarPanel& panel() const { return *m_panel; }

    bool calendarShown() const;
    void showCalendar();
    void hideCalendar();
    void toggleCalendar();

    // The selected day, read by a new appointment and by date insertion.
    QDate selectedDate() const;
    // The date for an insertion: on a new day the calendar first goes to today.
    QDate dateForInsertion();
    // refreshAllDateRelevantThings: to today when the remembered today is not the current date.
    void followToday();
    // A double-click on a day and "&Insert selected date".
    void useSelectedDate();
    // "&New Date" of the calendar and the tray menus.
    void newDate();

    // The F7 tool button "tbnCalendar", put into a tool bar row, and the F7 key of window.
    QToolButton* addToolButton(QWidget& row);

    // TCalendarPanelLink.
    void applyCalendarSettings(const TCalendarConfig& config) override;
    void storeCalendarSettings(TCalendarConfig& config) override;
    void placeCalendarAtInitialPosition(TCalendarConfig& config) override;

    // Places the panel again after the window or the notebook changed size.
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect notebook() const;
    void showPanel();  // placed, its fonts set, shown and raised
    void place();
    void applyFonts();
    void shownChanged();
    void userMoved();
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    TReminderSettings& m_settings;
    QWidget* m_host;
    THooks m_hooks;
    TCalendarPanel* m_panel = nullptr;
    QToolButton* m_toolButton = nullptr;
};
