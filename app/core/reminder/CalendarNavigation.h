#pragma once

#include <QDate>
#include <QString>

// Month and year navigation of the calendar panel as pure functions over the
// selected day and the day remembered as today. The panel only shows what
// these return; every step yields a whole, valid date, so the month grid is
// never asked for a day its month does not have.

constexpr int kCalendarFirstYear = 1900;
constexpr int kCalendarLastYear = 2200;

struct TCalendarDays
{
    QDate selected;
    // Today as last set by setCalendarToToday.
    QDate today;

    bool operator==(const TCalendarDays&) const = default;
};

// Both days become `now`.
TCalendarDays setCalendarToToday(const QDate& now);
// Whether the calendar must first be set to today: the remembered today is
// not the current date. The whole date counts, so a month or a year that went
// by on the same day of the month is noticed too.
bool calendarTodayOutdated(const TCalendarDays& days, const QDate& now);

// "<" and ">": a day above 28 becomes 28, then the month steps by one (over
// the year's end); arriving in today's month selects today's day. A step out
// of 1900..2200 leaves the days as they are.
TCalendarDays calendarMonthLeft(const TCalendarDays& days);
TCalendarDays calendarMonthRight(const TCalendarDays& days);
// "&Previous year" and "Ne&xt year": a day above 28 becomes 1, then the year
// steps by one, forward only below 2200 and back only above 1900; arriving in
// today's month selects today's day.
TCalendarDays calendarPreviousYear(const TCalendarDays& days);
TCalendarDays calendarNextYear(const TCalendarDays& days);

// The caption button's text: "Jan ", "Feb ", ..., "Sept ", ... and the year.
QString calendarMonthCaption(const QDate& selected);
