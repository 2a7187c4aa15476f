#pragma once

#include "LoadSaveReminder.h"

#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

// When appointments happen: the arithmetic behind the reminder timer, the
// list and the preview. Pure functions over records, with "now" passed in,
// so that tools and tests run them without a window or a clock. Decisions
// are made to the minute.

// A day number (days since 1899-12-30, as the platform's date-time value)
// and the minute of that day, 0 to 1439. Ordered by day, then minute.
struct TMoment
{
    qint32 date = 0;
    qint32 minute = 0;

    auto operator<=>(const TMoment&) const = default;
    qint64 totalMinutes() const { return qint64(date) * 1440 + minute; }
    static TMoment fromTotalMinutes(qint64 minutes);
};

struct TCivilDate
{
    qint64 year = 0;
    int month = 0;
    int day = 0;
};

// The seconds of the clock are dropped.
TMoment momentFromDateTime(const QDateTime& dateTime);
QDateTime dateTimeFromMoment(const TMoment& moment);
TCivilDate civilDateOfDayNumber(qint64 dayNumber);
qint64 dayNumberOfCivilDate(qint64 year, int month, int day);
// ISO weekday of a day number: Monday 1 to Sunday 7.
int isoWeekdayOfDayNumber(qint64 dayNumber);

// Year 1 to 9999, month 1 to 12 and a day that the month has.
bool isValidReminderDate(qint64 year, qint64 month, qint64 day);
// Makes the record's date valid in place: a day of 29 or more is lowered until
// the date exists, anything else becomes 1 January 1900.
void repairDate(TReminderDataRecord& record);
// The appointment's moment, as its date would be after repairDate. An hour or
// minute beyond the clock counts as 23 or 59.
TMoment appointmentMoment(const TReminderDataRecord& record);

// The advance-warning moment of a record with an alarm and the timing BEFORE
// or BOTH. The date is repaired first. When no offset is usable, the record is
// turned into an alarm at the date (offsets 0, ATDATE) and there is none.
std::optional<TMoment> warningMoment(TReminderDataRecord& record);

enum TNextEventKind : uint8_t {
    nekRepetition = 1,  // a repeating appointment whose occurrence may need advancing
    nekWarning = 2,
    nekDue = 3,         // an alarm at a moment not before now
    nekMissed = 4,      // an alarm before now that has not been raised
};

struct TNextEvent
{
    qint32 year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    int index = -1;  // into the records searched
    QString subject;
    TNextEventKind kind = nekRepetition;

    TMoment moment() const;
};

// A repeating appointment whose occurrence has come and whose repetition
// cannot move it on (an unusable detail, a date beyond the calendar).
bool repetitionIsStuck(const TReminderDataRecord& record, const TMoment& now);

// The single earliest pending event over the list. Of alarms and warnings at
// one minute the later record wins; a repetition wins only when strictly
// earlier, so an alarm is raised before its appointment is advanced. Records
// are changed only by repairDate and by warningMoment's reset. Empty slots
// (year 0 or less) are skipped. A stuck repetition is not offered, since it
// would hold the search on a moment that never passes; its index goes to stuck.
std::optional<TNextEvent> findNextReminderEvent(ReminderRecords& records, const TMoment& now,
                                                std::vector<int>* stuck = nullptr);

struct TAdvanceResult
{
    int steps = 0;
    // The advance could not move the appointment forward; the record is left
    // as it was (apart from the repair of an impossible date) and steps is 0.
    bool stalled = false;
    // The stall came from a repetition detail that cannot be used: the caller
    // shows repetitionProblemText once.
    bool unusableDetail = false;
};

// Moves a repeating appointment to its first occurrence after now, one term at
// a time, and says how many steps that took.
TAdvanceResult advanceRepetition(TReminderDataRecord& record, const TMoment& now);
QString repetitionProblemText(const TReminderDataRecord& record);

// "HH:MM", both with two digits.
QString formatTimeText(int hour, int minute);

// The age at the stored occurrence of a yearly appointment with a year of birth.
std::optional<qint64> anniversaryAge(const TReminderDataRecord& record);
