#pragma once

#include "LoadSaveReminder.h"
#include "reminder/Occurrences.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// What the reminder timer does with the event the search holds, worked out
// without a window or a clock: the program's timer and fvtool's agenda both
// act through these functions, so the agenda lists what a running program
// raises.

enum class TReminderNoticeKind { Warning, Alarm, Missed, Repetition };

// One notification the timer raises.
struct TReminderNotice
{
    TReminderNoticeKind kind = TReminderNoticeKind::Alarm;
    // Index of the record when the notice was raised (for a repetition: before
    // the record was moved to its new place in the list).
    int index = -1;
    // The record as it is after the action (advanced for a repetition).
    TReminderDataRecord record;
    // The occurrence the notice is about; for a repetition the date it had before the advance.
    TMoment occurrence;
    // Terms the appointment moved on (repetition only).
    int steps = 0;
};

struct TReminderTickResult
{
    std::optional<TReminderNotice> notice;
    // Set when a repetition could not move its appointment on; the text to show.
    QString problem;
};

// Acts on the held event as one tick of the timer does at `now`: a warning or
// an alarm once its minute has come and it has not been raised, a missed
// alarm at once, a repetition whose occurrence has passed by advancing the
// record in place. A raised warning or alarm marks the record WARNED or
// ALARMED. An advanced record starts over as NOTALARMED, so each later
// occurrence gets its own warning and alarm. The caller moves an advanced
// record to its place in the date order.
TReminderTickResult actOnReminderEvent(ReminderRecords& records, const TNextEvent& event, const TMoment& now);

// Where a record goes in the list kept in date order: before the first record
// that is not earlier, so before its equals.
int dateOrderInsertionIndex(const ReminderRecords& records, const TReminderDataRecord& record);
// Takes the record at index out and puts it back at its place; its new index.
int moveToDateOrder(ReminderRecords& records, int index);

// Texts of the notifications, in the locale's day and month names. W full
// weekday, M full month, m short month, D two-digit day.
QString warningDateText(qint64 dayNumber, const QLocale& locale);     // W, M.D
QString alarmDateText(qint64 dayNumber, const QLocale& locale);       // Today, W (m.D)
QString missedDateText(qint64 dayNumber, qint64 today, const QLocale& locale);
QString repetitionDateText(qint64 dayNumber, const QLocale& locale);  // W, M.D

// The kind word of the alarm window for a notice.
QString alarmWindowKind(TReminderNoticeKind kind);
// The timer tool's arguments for a notice about subject: the countdown and the
// text, the subject appended as it stands. Each is one argument of its own.
QStringList timerToolArguments(TReminderNoticeKind kind, const QString& subject);

// The exit question: whether the appointment of the held event lies close
// enough (0 to 10 whole hours ahead, minutes not counted) to offer staying
// in the background.
bool exitQuestionNeeded(const TReminderDataRecord& record, const TMoment& now);
QString exitQuestionText(const TReminderDataRecord& record);
