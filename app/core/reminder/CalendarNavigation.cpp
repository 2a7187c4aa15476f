/*
 * Moves a calendar's selected date by months and years and keeps its today date current, each call
 * returning a new TCalendarDays value. Stepping keeps the day of month where it stays valid and
 * leaves the value unchanged for years outside the calendar's range. When the target month is
 * today's month, it lands on today.
 */
#include "reminder/CalendarNavigation.h"

#include <algorithm>

namespace {

bool inRange(int year)
{
    return year >= kCalendarFirstYear && year <= kCalendarLastYear;
}

// The day in the month of (year, month), or today's day when that month is today's.
TCalendarDays arriveIn(const TCalendarDays& days, int year, int month, int day)
{
    // A year outside the range returns the input unchanged, so stepping stops at either end.
    if (!inRange(year))
        return days;
    TCalendarDays next = days;
    if (days.today.isValid() && days.today.year() == year && days.today.month() == month)
        next.selected = days.today;
    else
        next.selected = QDate(year, month, day);
    return next;
}

TCalendarDays stepMonth(const TCalendarDays& days, int by)
{
    if (!days.selected.isValid())
        return days;
    // Capping at 28 keeps QDate valid in every month: 31 March minus one month gives 28 February.
    const int day = std::min(days.selected.day(), 28);
    int month = days.selected.month() + by;
    int year = days.selected.year();
    // The wrap sets month 12 or 1, which fits steps of one, the only steps the callers here pass.
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    return arriveIn(days, year, month, day);
}

TCalendarDays stepYear(const TCalendarDays& days, int by)
{
    if (!days.selected.isValid())
        return days;
    // Days after the 28th become the 1st: 29 February 2024 plus a year gives 1 February 2025,
    // unless that month is today's.
    const int day = days.selected.day() > 28 ? 1 : days.selected.day();
    return arriveIn(days, days.selected.year() + by, days.selected.month(), day);
}

}  // namespace

TCalendarDays setCalendarToToday(const QDate& now)
{
    return {now, now};
}

bool calendarTodayOutdated(const TCalendarDays& days, const QDate& now)
{
    return days.today != now;
}

TCalendarDays calendarMonthLeft(const TCalendarDays& days)
{
    return stepMonth(days, -1);
}

TCalendarDays calendarMonthRight(const TCalendarDays& days)
{
    return stepMonth(days, +1);
}

TCalendarDays calendarPreviousYear(const TCalendarDays& days)
{
    return stepYear(days, -1);
}

TCalendarDays calendarNextYear(const TCalendarDays& days)
{
    return stepYear(days, +1);
}

QString calendarMonthCaption(const QDate& selected)
{
    static const char* const kMonths[] = {"Jan ", "Feb ",  "Mar ", "April ", "May ", "June ",
                                          "July ", "Aug ", "Sept ", "Oct ", "Nov ", "Dec "};
    if (!selected.isValid())
        return QString();
    // Each name carries its own trailing space, so March 2024 reads Mar 2024.
    return QLatin1String(kMonths[selected.month() - 1]) + QString::number(selected.year());
}
