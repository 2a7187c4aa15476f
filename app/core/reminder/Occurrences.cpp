/*
 * Computes when reminder records fall due, using day numbers counted from 1899-12-30 and minutes
 * of the day, and converts them to and from civil dates by integer arithmetic. repetitionRule
 * reads a record's repetition term and detail into a TRepetitionRule once. advanceRepetition then
 * applies that rule step by step through applyRepetitionStep and repairs each new date with
 * repairDate. findNextReminderEvent offers each record's at-date alarm, advance warning and
 * repetition moment to one running minimum and returns the winner as a TNextEvent. Records are
 * passed by reference and their dates are repaired in place, so a search can change a record's
 * stored date.
 */
#include "reminder/Occurrences.h"

#include "XMLHelperLibrary.h"

#include <QTime>

#include <array>
#include <limits>

namespace {

constexpr qint64 kMinutesPerDay = 1440;
// Days from 1899-12-30 to 1970-01-01, the origin of the civil-date arithmetic below.
constexpr qint64 kUnixEpochDayNumber = 25569;

// Gregorian rule: 2000 is leap because it divides by 400, 1900 is not because it divides only by
// 100, and 2024 is.
bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month must be 1 to 12, since the array is indexed by month - 1; isValidReminderDate checks that
// range before calling this.
int daysInMonth(qint64 year, int month)
{
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[size_t(month - 1)];
}

void repairFields(qint32& year, uint8_t& month, uint8_t& day)
{
    // The loop ends because each pass either lowers the day by one or lands on 1 January 1900,
    // which is valid. For example, 2023-02-31 passes through 30 and 29 to 28, while month 13 with
    // day 31 is lowered to 28 and then reset.
    while (!isValidReminderDate(year, month, day)) {
        if (day >= 29) {
            --day;
        } else {
            year = 1900;
            month = 1;
            day = 1;
        }
    }
}

// Stores a computed date in the record's fields; false when it does not fit them.
bool storeDate(TReminderDataRecord& record, qint64 year, qint64 month, qint64 day)
{
    // Only the field widths are checked here, not whether the month has the day. Callers repair
    // the date afterwards, so a monthly step from 31 January stored as 31 February becomes 28 or
    // 29 February.
    if (year < std::numeric_limits<qint32>::min() || year > std::numeric_limits<qint32>::max() || month < 0 ||
        month > 255 || day < 0 || day > 255)
        return false;
    record.reminderYear = qint32(year);
    record.reminderMonth = uint8_t(month);
    record.reminderDay = uint8_t(day);
    return true;
}

bool storeDayNumber(TReminderDataRecord& record, qint64 dayNumber)
{
    const TCivilDate date = civilDateOfDayNumber(dayNumber);
    return storeDate(record, date.year, date.month, date.day);
}

// Widens the parsed 32-bit value so that later arithmetic such as weeks * 7 runs in 64 bits;
// nullopt when parseDecimalInteger rejects the text.
std::optional<qint64> parseDetailNumber(QStringView text)
{
    qint32 value = 0;
    if (!parseDecimalInteger(text, value))
        return std::nullopt;
    return value;
}

// One step of a repetition, worked out from the record's term and detail once
// per advance rather than once per step.
struct TRepetitionRule
{
    // Days and Months use amount and WeekdayList uses weekdays. Unusable marks a detail that
    // cannot be read and NoStep a term without a step; with either, every step fails.
    enum class TKind { Days, WeekdayList, Months, Yearly, Unusable, NoStep } kind = TKind::NoStep;
    qint64 amount = 0;  // days or months; 0 months is the plain monthly step
    // Index 0 is unused, so the ISO weekday indexes the array directly.
    std::array<bool, 8> weekdays{};  // by ISO weekday 1..7
};

TRepetitionRule repetitionRule(const TReminderDataRecord& record)
{
    using TKind = TRepetitionRule::TKind;
    TRepetitionRule rule;
    const QStringView detail = record.reminderRepetitionDetail.view();
    switch (record.reminderRepetitionTerm) {
    case TReminderRepetitionTerm::DAILY: {
        // A detail of digits is an interval whatever its length (the editor offers
        // up to 100 days); weekday lists are built of letters.
        const std::optional<qint64> days = parseDetailNumber(detail);
        // A detail of at most two characters never becomes a weekday list. If it is not a positive
        // number, the rule is Unusable, and so is a parsed interval of 0 or less.
        if (detail.size() <= 2 || days) {
            rule.kind = days && *days > 0 ? TKind::Days : TKind::Unusable;
            rule.amount = days.value_or(0);
            break;
        }
        static const char16_t* const kCodes[] = {u"MO", u"TU", u"WE", u"TH", u"FR", u"SA", u"SU"};
        rule.kind = TKind::WeekdayList;
        // Each code found anywhere in the detail marks its day, so order and separators do not
        // matter.
        for (int weekday = 1; weekday <= 7; ++weekday)
            rule.weekdays[size_t(weekday)] = detail.contains(QStringView(kCodes[weekday - 1]));
        break;
    }
    case TReminderRepetitionTerm::WEEKLY: {
        // An empty detail means every week; a detail of 2 gives a 14-day step.
        const std::optional<qint64> weeks = detail.isEmpty() ? std::optional<qint64>(1) : parseDetailNumber(detail);
        rule.kind = weeks && *weeks > 0 ? TKind::Days : TKind::Unusable;
        rule.amount = weeks.value_or(0) * 7;
        break;
    }
    case TReminderRepetitionTerm::MONTHLY: {
        const std::optional<qint64> months = detail.isEmpty() ? std::optional<qint64>(0) : parseDetailNumber(detail);
        // An empty detail gives the plain monthly step with amount 0. A written detail must be a
        // positive number, so "0" is Unusable rather than plain monthly.
        rule.kind = months && (detail.isEmpty() || *months > 0) ? TKind::Months : TKind::Unusable;
        rule.amount = months.value_or(0);
        break;
    }
    case TReminderRepetitionTerm::YEARLY:
        rule.kind = TKind::Yearly;
        break;
    // Any other term, including NONE, has no step.
    default:
        rule.kind = TKind::NoStep;
        break;
    }
    return rule;
}

// Moves the record's (valid) date by one step; false when the result cannot be held.
bool applyRepetitionStep(const TRepetitionRule& rule, TReminderDataRecord& record)
{
    using TKind = TRepetitionRule::TKind;
    // advanceRepetition repairs the date before every call, so current is the day number of a real
    // date.
    const qint64 current = dayNumberOfCivilDate(record.reminderYear, record.reminderMonth, record.reminderDay);
    switch (rule.kind) {
    case TKind::Days:
        return storeDayNumber(record, current + rule.amount);
    case TKind::WeekdayList: {
        qint64 day = current;
        // Checks the next seven days in turn. From a Friday with MO and WE marked, it stops on the
        // Monday, three days on. With no day marked, the loop runs out and the step is one week.
        for (int i = 0; i < 7; ++i) {
            ++day;
            if (rule.weekdays[size_t(isoWeekdayOfDayNumber(day))])
                break;
        }
        return storeDayNumber(record, day);
    }
    case TKind::Months: {
        qint64 year = record.reminderYear;
        qint64 month = record.reminderMonth;
        // With amount 0, December rolls to January of the next year and any other month moves on
        // by one.
        if (rule.amount == 0) {
            if (month >= 12) {
                month = 1;
                ++year;
            } else {
                ++month;
            }
        } else {
            // Carried over at most four years, which covers every interval the
            // editor offers; a larger one leaves a month that does not exist.
            month += rule.amount;
            // November with an interval of 18 gives month 29, then 17, then 5 in the year after
            // next.
            for (int i = 0; i < 4 && month > 12; ++i) {
                month -= 12;
                ++year;
            }
            // Reached only when month plus interval exceeds 60.
            if (month > 12)
                return false;
        }
        // The day is kept even where the new month lacks it; the caller's repairDate lowers it.
        return storeDate(record, year, month, record.reminderDay);
    }
    case TKind::Yearly:
        // 29 February moves to 29 February of the next year, and the caller's repair lowers it to
        // 28 unless that year is leap. A year past 9999 fits the field, but repairDate turns it
        // into 1 January 1900, which advanceRepetition sees as no forward move.
        return storeDate(record, qint64(record.reminderYear) + 1, record.reminderMonth, record.reminderDay);
    case TKind::Unusable:
    case TKind::NoStep:
        return false;
    }
    return false;
}

}  // namespace

TMoment TMoment::fromTotalMinutes(qint64 minutes)
{
    // C++ division truncates toward zero, so a negative remainder moves the result one day down:
    // -1 total minutes gives day -1, minute 1439.
    qint64 date = minutes / kMinutesPerDay;
    qint64 minute = minutes % kMinutesPerDay;
    if (minute < 0) {
        minute += kMinutesPerDay;
        --date;
    }
    return {qint32(date), qint32(minute)};
}

TMoment momentFromDateTime(const QDateTime& dateTime)
{
    // Converted to local time first, so the day number and minute follow the local clock.
    const QDateTime local = dateTime.toLocalTime();
    const QTime time = local.time();
    return {platformDayNumber(local.date()), time.hour() * 60 + time.minute()};
}

QDateTime dateTimeFromMoment(const TMoment& moment)
{
    // moment.minute must be 0 to 1439 for the QTime to be valid.
    return QDateTime(dateFromPlatformDayNumber(moment.date), QTime(moment.minute / 60, moment.minute % 60));
}

// Civil-date conversion after H. Hinnant's days_from_civil / civil_from_days,
// valid for any proleptic Gregorian date; far cheaper than QDate in the loops
// that advance appointments left years behind.
qint64 dayNumberOfCivilDate(qint64 year, int month, int day)
{
    // Years are counted from March, so the leap day is the last day of a year. 400 years make one
    // era of 146097 days, and 719468 counts from 1 March of year 0 to 1970-01-01, which
    // kUnixEpochDayNumber then moves to 1899-12-30. Example: 1970-01-01 becomes year 1969, era 4,
    // yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4 * 146097 + 135080 - 719468 = 0, plus
    // 25569.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + kUnixEpochDayNumber;
}

TCivilDate civilDateOfDayNumber(qint64 dayNumber)
{
    // Inverse of dayNumberOfCivilDate. The day number is moved to the count from 1 March of year 0
    // and split into eras and March-based years; the year is then raised by one for January and
    // February.
    const qint64 z = dayNumber - kUnixEpochDayNumber + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int isoWeekdayOfDayNumber(qint64 dayNumber)
{
    // Day 0, 30 December 1899, was a Saturday.
    qint64 index = (dayNumber + 5) % 7;
    // % keeps the sign of a negative operand. Day -6 gives -1, raised to 6, so weekday 7, a
    // Sunday, six days before that Saturday.
    if (index < 0)
        index += 7;
    return int(index) + 1;
}

bool isValidReminderDate(qint64 year, qint64 month, qint64 day)
{
    // The range checks come first and short-circuit, so daysInMonth here only sees a month from 1
    // to 12.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, int(month));
}

void repairDate(TReminderDataRecord& record)
{
    repairFields(record.reminderYear, record.reminderMonth, record.reminderDay);
}

TMoment appointmentMoment(const TReminderDataRecord& record)
{
    // Works on copies, so the record itself keeps an impossible date while the moment is that of
    // the repaired one.
    qint32 year = record.reminderYear;
    uint8_t month = record.reminderMonth;
    uint8_t day = record.reminderDay;
    repairFields(year, month, day);
    // An hour of 30 counts as 23.
    const int hour = qMin<int>(record.reminderHour, 23);
    const int minute = qMin<int>(record.reminderMinute, 59);
    return {qint32(dayNumberOfCivilDate(year, month, day)), hour * 60 + minute};
}

std::optional<TMoment> warningMoment(TReminderDataRecord& record)
{
    if (record.reminderAlarmType == TReminderAlarmType::OFF ||
        (record.reminderAlarmRepeat != TReminderAlarmTiming::BEFORE &&
         record.reminderAlarmRepeat != TReminderAlarmTiming::BOTH))
        return std::nullopt;
    // The repair is written back into the record, unlike the copy in appointmentMoment.
    repairDate(record);
    const TMoment at = appointmentMoment(record);
    const int days = record.reminderAlarmBeforeDays;
    const int hours = record.reminderAlarmBeforeHours;
    const int minutes = record.reminderAlarmBeforeMins;
    // Only one offset is used, checked in the order days, hours, minutes: with 2 days and 3 hours
    // set, the warning comes two days early at the same minute and the hours are ignored. Hours
    // and minutes go through total minutes, so 2 hours before 00:30 gives 22:30 of the day before.
    if (days >= 1 && days <= 14)
        return TMoment{at.date - days, at.minute};
    if (hours >= 1 && hours <= 23)
        return TMoment::fromTotalMinutes(at.totalMinutes() - qint64(hours) * 60);
    if (minutes >= 1 && minutes <= 59)
        return TMoment::fromTotalMinutes(at.totalMinutes() - minutes);
    // An advance warning without a usable offset becomes an alarm at the date.
    record.reminderAlarmBeforeDays = 0;
    record.reminderAlarmBeforeHours = 0;
    record.reminderAlarmBeforeMins = 0;
    // With the timing now ATDATE, later searches no longer ask this record for a warning.
    record.reminderAlarmRepeat = TReminderAlarmTiming::ATDATE;
    return std::nullopt;
}

TMoment TNextEvent::moment() const
{
    // Rebuilds the moment from the civil fields that findNextReminderEvent filled in.
    return {qint32(dayNumberOfCivilDate(year, month, day)), hour * 60 + minute};
}

bool repetitionIsStuck(const TReminderDataRecord& record, const TMoment& now)
{
    if (record.reminderRepetitionTerm == TReminderRepetitionTerm::NONE)
        return false;
    // Works on a copy, so neither the repair nor the trial advance touches the caller's record. A
    // repetition whose moment is still ahead is never stuck, even with an unusable detail.
    TReminderDataRecord copy = record;
    repairDate(copy);
    const TMoment at = appointmentMoment(copy);
    // One step past its own moment shows whether the repetition moves at all.
    return at <= now && advanceRepetition(copy, at).stalled;
}

std::optional<TNextEvent> findNextReminderEvent(ReminderRecords& records, const TMoment& now,
                                                std::vector<int>* stuck)
{
    bool found = false;
    TMoment held;
    int heldIndex = -1;
    TNextEventKind heldKind = nekRepetition;
    auto offer = [&](const TMoment& moment, TNextEventKind kind, int index) {
        // For alarms and warnings, >= lets a later record at the same minute replace the held one,
        // and also a repetition held at that minute; a repetition needs a strictly earlier moment.
        const bool take = !found || (kind == nekRepetition ? held > moment : held >= moment);
        if (take) {
            found = true;
            held = moment;
            heldIndex = index;
            heldKind = kind;
        }
    };

    for (int i = 0; i < int(records.size()); ++i) {
        TReminderDataRecord& record = records[size_t(i)];
        // An empty slot: nothing the user can see may raise anything.
        if (record.reminderYear <= 0)
            continue;
        if (record.reminderAlarmType != TReminderAlarmType::OFF) {
            // The timing is read once. A BEFORE record that warningMoment below turns into ATDATE
            // gets its at-date alarm offered only on the next search.
            const TReminderAlarmTiming timing = record.reminderAlarmRepeat;
            if (timing == TReminderAlarmTiming::ATDATE || timing == TReminderAlarmTiming::BOTH) {
                repairDate(record);
                if (record.reminderHasBeenReminded != TReminderState::ALARMED) {
                    const TMoment at = appointmentMoment(record);
                    // A moment already passed is still offered, as missed, so it stays a candidate
                    // until it is acted on.
                    offer(at, at >= now ? nekDue : nekMissed, i);
                }
            }
            if (timing == TReminderAlarmTiming::BEFORE || timing == TReminderAlarmTiming::BOTH) {
                const std::optional<TMoment> warning = warningMoment(record);
                // Only a record that has raised nothing for this occurrence can still be
                // warned; a raised alarm means its warning time is over.
                if (warning && *warning >= now && record.reminderHasBeenReminded == TReminderState::NOTALARMED)
                    offer(*warning, nekWarning, i);
            }
        }
        if (record.reminderRepetitionTerm != TReminderRepetitionTerm::NONE) {
            repairDate(record);
            // A repetition whose occurrence lies in the past is offered at that past moment, so it
            // competes as an early event and is advanced when it wins.
            if (repetitionIsStuck(record, now)) {
                if (stuck)
                    stuck->push_back(i);
            } else {
                offer(appointmentMoment(record), nekRepetition, i);
            }
        }
    }
    if (!found)
        return std::nullopt;

    TNextEvent event;
    // The winning day number becomes civil fields again; a held.minute of 870 gives 14:30.
    const TCivilDate date = civilDateOfDayNumber(held.date);
    event.year = qint32(date.year);
    event.month = uint8_t(date.month);
    event.day = uint8_t(date.day);
    event.hour = uint8_t(held.minute / 60);
    event.minute = uint8_t(held.minute % 60);
    event.index = heldIndex;
    event.subject = records[size_t(heldIndex)].reminderSubject.toString();
    event.kind = heldKind;
    return event;
}

TAdvanceResult advanceRepetition(TReminderDataRecord& record, const TMoment& now)
{
    // The start date is taken after the repair, so a stall restores the repaired date, not the
    // impossible stored one.
    repairDate(record);
    const qint32 startYear = record.reminderYear;
    const uint8_t startMonth = record.reminderMonth;
    const uint8_t startDay = record.reminderDay;
    const TRepetitionRule rule = repetitionRule(record);
    TAdvanceResult result;
    TMoment at = appointmentMoment(record);
    // Each iteration takes one step and must land strictly later. A daily rule of 3 from Monday
    // 10:00, with now Thursday 10:00, steps to Thursday, which is not after now, and then to
    // Sunday: 2 steps. The time of day never changes.
    while (at <= now) {
        bool moved = applyRepetitionStep(rule, record);
        if (moved) {
            // Lowers a day the new month lacks, and the lowered day carries into later steps: a
            // monthly rule from 31 January gives 28 February and then 28 March.
            repairDate(record);
            const TMoment next = appointmentMoment(record);
            // A step that lands on or before the last occurrence would repeat forever.
            moved = next > at;
            at = next;
        }
        // A failed or non-advancing step undoes the whole advance, not only the last step.
        if (!moved) {
            record.reminderYear = startYear;
            record.reminderMonth = startMonth;
            record.reminderDay = startDay;
            result.steps = 0;
            result.stalled = true;
            result.unusableDetail = rule.kind == TRepetitionRule::TKind::Unusable;
            return result;
        }
        ++result.steps;
    }
    return result;
}

QString repetitionProblemText(const TReminderDataRecord& record)
{
    return QStringLiteral("Problem with repetition of date: \r\n") + record.reminderSubject.toString();
}

QString formatTimeText(int hour, int minute)
{
    // Pads both numbers to two digits: 9 and 5 give 09:05. Larger values are not cut.
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> anniversaryAge(const TReminderDataRecord& record)
{
    // The stored occurrence year minus the birth year: occurrence 2030 and birth 1990 give 40. A
    // birth year of 0 counts as none.
    if (record.reminderRepetitionTerm != TReminderRepetitionTerm::YEARLY || record.reminderBirthYear == 0)
        return std::nullopt;
    return qint64(record.reminderYear) - record.reminderBirthYear;
}
