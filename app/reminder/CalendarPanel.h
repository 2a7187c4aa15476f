#pragma once

#include "reminder/CalendarNavigation.h"

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QMenu;
class QToolButton;

// pnlCalendar: the month buttons "<", caption and ">" over the month grid
// cldCalendar. The grid shows the day the navigation functions select; the
// caption button is the handle by which the panel is dragged inside the
// window. What a day is used for belongs to the hooks.
class TCalendarPanel : public QWidget
{
    Q_OBJECT

public:
    struct THooks
    {
        // "&New Date".
        std::function<void()> newDate;
        // Double-click on a day, Return on the grid and "&Insert selected date".
        std::function<void()> useSelectedDate;
        // "&Minimize Calendar".
        std::function<void()> minimize;
        // "Insert selected date" is offered only while this answers false.
        std::function<bool()> reminderShown;
        // The current date for "&Today"; the system date when empty.
        std::function<QDate()> now;
        // The notebook area in the panel's parent's coordinates.
        std::function<QRect()> notebookRect;
        // The user dragged the panel to a new place.
        std::function<void()> moved;
    };

    explicit TCalendarPanel(QWidget* parent = nullptr);

    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    QCalendarWidget* calendar() const { return m_calendar; }
    QToolButton* monthLeftButton() const { return m_monthLeft; }
    QToolButton* monthMiddleButton() const { return m_monthMiddle; }
    QToolButton* monthRightButton() const { return m_monthRight; }

    QDate selectedDate() const { return m_days.selected; }
    const TCalendarDays& days() const { return m_days; }
    QString caption() const;

    // The whole date at once, remembered as today.
    void setCalendarToToday();
    // setCalendarToToday when the remembered today is not the current date.
    void followToday();
    void monthLeft();
    void monthRight();
    void previousYear();
    void nextYear();
    // Selects a day as the grid would on a click (kept inside 1900..2200).
    void selectDate(const QDate& date);

    void setFirstDayOfWeek(Qt::DayOfWeek day);
    void setShowWeekNumbers(bool show);
    void setFontSizes(int gridPoints, int buttonPoints);

    // The calendar menu, with "Insert selected date" enabled as the state asks.
    QMenu* createCalendarMenu(QWidget* parent);
    void showCalendarMenu(QPoint globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showDays(const TCalendarDays& days);
    void gridChanged();
    void layoutInside();
    QDate now() const;
    QRect notebook() const;
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    THooks m_hooks;
    TCalendarDays m_days;
    QToolButton* m_monthLeft = nullptr;
    QToolButton* m_monthMiddle = nullptr;
    QToolButton* m_monthRight = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_showing = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_dragOrigin;
};
