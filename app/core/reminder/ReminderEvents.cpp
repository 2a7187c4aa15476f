/*
 * Carries out the event chosen by findNextReminderEvent on the record it names. It advances a due
 * repetition or moves the record's reminded state on, and returns a notice of the occurrence for
 * the caller to show. The file also keeps the list in date order and builds the alarm window's
 * date lines and kind names. It also builds the timer tool's arguments and the question asked on
 * exit when an appointment is near. event.index must still name the record that the search looked
 * at.
 */
#include "reminder/ReminderEvents.h"

#include <algorithm>
#include <tuple>

namespace {

auto dateKey(const TReminderDataRecord& record)
{
    // Tuples compare field by field, so records order by year, then month, day, hour and minute.
    return std::make_tuple(record.reminderYear, record.reminderMonth, record.reminderDay, record.reminderHour,
                           record.reminderMinute);
}

struct TDayParts
{
    int weekday;  // ISO, Monday 1
    int month;
    int day;
};

TDayParts partsOf(qint64 dayNumber)
{
    const TCivilDate date = civilDateOfDayNumber(dayNumber);
    return {isoWeekdayOfDayNumber(dayNumber), date.month, date.day};
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// W + ", " + M + "." + D
QString weekdayMonthDay(qint64 dayNumber, const QLocale& locale)
{
    const TDayParts parts = partsOf(dayNumber);
    return locale.dayName(parts.weekday, QLocale::LongFormat) + QStringLiteral(", ") +
           locale.monthName(parts.month, QLocale::LongFormat) + u'.' + twoDigits(parts.day);
}

// W + " (" + m + "." + D + ")"
QString weekdayShortMonthDay(qint64 dayNumber, const QLocale& locale)
{
    const TDayParts parts = partsOf(dayNumber);
    return locale.dayName(parts.weekday, QLocale::LongFormat) + QStringLiteral(" (") +
           locale.monthName(parts.month, QLocale::ShortFormat) + u'.' + twoDigits(parts.day) + u')';
}

TReminderNotice noticeFor(TReminderNoticeKind kind, int index, const TReminderDataRecord& record)
{
    TReminderNotice notice;
    notice.kind = kind;
    notice.index = index;
    notice.record = record;
    notice.occurrence = appointmentMoment(record);
    return notice;
}

}  // namespace

TReminderTickResult actOnReminderEvent(ReminderRecords& records, const TNextEvent& event, const TMoment& now)
{
    TReminderTickResult result;
    // An index outside the list gives an empty result, with no notice and no problem text.
    if (event.index < 0 || event.index >= int(records.size()))
        return result;
    TReminderDataRecord& record = records[size_t(event.index)];
    const TReminderState state = record.reminderHasBeenReminded;
    // Warnings and due alarms act only once their moment has come; a missed event is acted on
    // regardless, since its moment is already past.
    const bool reached = now >= event.moment();
    switch (event.kind) {
    case nekRepetition: {
        repairDate(record);
        const TMoment before = appointmentMoment(record);
        // On a stall the record's date is restored and steps is 0, so no notice is made; only the
        // problem text may be set.
        const TAdvanceResult advance = advanceRepetition(record, now);
        if (advance.unusableDetail)
            result.problem = repetitionProblemText(record);
        if (advance.steps > 0) {
            // The state belongs to the occurrence that has passed.
            record.reminderHasBeenReminded = TReminderState::NOTALARMED;
            TReminderNotice notice = noticeFor(TReminderNoticeKind::Repetition, event.index, record);
            // The notice reports the occurrence that passed, not the new date, together with the
            // number of steps taken.
            notice.occurrence = before;
            notice.steps = advance.steps;
            result.notice = notice;
        }
        break;
    }
    case nekWarning:
        // A record already warned or alarmed for this occurrence is not warned again.
        if (reached && state != TReminderState::WARNED && state != TReminderState::ALARMED) {
            record.reminderHasBeenReminded = TReminderState::WARNED;
            result.notice = noticeFor(TReminderNoticeKind::Warning, event.index, record);
            // For a warning, the notice carries the warning moment rather than the appointment's.
            result.notice->occurrence = event.moment();
        }
        break;
    case nekDue:
        if (reached && state != TReminderState::ALARMED) {
            record.reminderHasBeenReminded = TReminderState::ALARMED;
            result.notice = noticeFor(TReminderNoticeKind::Alarm, event.index, record);
        }
        break;
    case nekMissed:
        if (state != TReminderState::ALARMED) {
            record.reminderHasBeenReminded = TReminderState::ALARMED;
            result.notice = noticeFor(TReminderNoticeKind::Missed, event.index, record);
        }
        break;
    }
    return result;
}

int dateOrderInsertionIndex(const ReminderRecords& records, const TReminderDataRecord& record)
{
    const auto key = dateKey(record);
    // Finds the first record whose key is not less than the new one, so the record goes before any
    // with the same date and time. This is a linear scan; the result keeps date order only if the
    // list is already in it.
    const auto place = std::find_if(records.begin(), records.end(),
                                    [&key](const TReminderDataRecord& other) { return !(dateKey(other) < key); });
    return int(place - records.begin());
}

int moveToDateOrder(ReminderRecords& records, int index)
{
    // Removing the record first stops it being compared with itself; index must lie within the
    // list. Returns the record's new position.
    TReminderDataRecord record = std::move(records[size_t(index)]);
    records.erase(records.begin() + index);
    const int place = dateOrderInsertionIndex(records, record);
    records.insert(records.begin() + place, std::move(record));
    return place;
}

QString warningDateText(qint64 dayNumber, const QLocale& locale)
{
    return weekdayMonthDay(dayNumber, locale);
}

QString alarmDateText(qint64 dayNumber, const QLocale& locale)
{
    return QStringLiteral("Today, ") + weekdayShortMonthDay(dayNumber, locale);
}

QString missedDateText(qint64 dayNumber, qint64 today, const QLocale& locale)
{
    const QString day = weekdayShortMonthDay(dayNumber, locale);
    // A date after today, or more than two days back, gets no prefix.
    switch (today - dayNumber) {
    case 0:
        return QStringLiteral("Today, ") + day;
    case 1:
        return QStringLiteral("Yesterday, ") + day;
    case 2:
        return QStringLiteral("Day before yesterday, ") + day;
    default:
        return day;
    }
}

QString repetitionDateText(qint64 dayNumber, const QLocale& locale)
{
    return weekdayMonthDay(dayNumber, locale);
}

QString alarmWindowKind(TReminderNoticeKind kind)
{
    switch (kind) {
    case TReminderNoticeKind::Warning:
        return QStringLiteral("VORALARM");
    case TReminderNoticeKind::Alarm:
        return QStringLiteral("ALARM");
    case TReminderNoticeKind::Missed:
        return QStringLiteral("MISSED");
    case TReminderNoticeKind::Repetition:
        return QStringLiteral("REPETITION");
    }
    // Reached only for a value outside the enum, which gives an empty string.
    return QString();
}

QStringList timerToolArguments(TReminderNoticeKind kind, const QString& subject)
{
    // Alarm and Repetition share the Now prefix.
    const QString prefix = kind == TReminderNoticeKind::Warning  ? QStringLiteral("-sSoon:_")
                           : kind == TReminderNoticeKind::Missed ? QStringLiteral("-sMissed:_")
                                                                 : QStringLiteral("-sNow:_");
    return {QStringLiteral("-t0"), prefix + subject};
}

bool exitQuestionNeeded(const TReminderDataRecord& record, const TMoment& now)
{
    // Only an appointment today or tomorrow can lead to the question; the date used is the
    // repaired one.
    const qint64 days = qint64(appointmentMoment(record).date) - now.date;
    if (days != 0 && days != 1)
        return false;
    // Counts whole hours only and ignores minutes. At 20:40, an appointment tomorrow at 06:00
    // gives 6 - 20 + 24 = 10 and asks, while an earlier hour today gives a negative count and does
    // not. The stored hour is used as it is, without clamping.
    const int hours = int(record.reminderHour) - now.minute / 60 + (days == 1 ? 24 : 0);
    return hours >= 0 && hours <= 10;
}

QString exitQuestionText(const TReminderDataRecord& record)
{
    const QString time = formatTimeText(record.reminderHour, record.reminderMinute);
    const QString subject = record.reminderSubject.toString();
    // A record without an alarm is described as a repetition date.
    const QString opening = record.reminderAlarmType != TReminderAlarmType::OFF
                                ? QStringLiteral("You wanted to be reminded to a date:\r\n")
                                : QStringLiteral("There is a repetition date soon:\r\n");
    return opening + QStringLiteral("At %1 o'clock %2\r\nDo you want Folivo to stay in the background and remind you?")
                         .arg(time, subject);
}
