/*
 * Turns short text descriptions of appointments into reminder records so case tables stay
 * readable. Converts "yyyy-MM-dd HH:mm" text to moments and back, and lists the subjects of
 * records. An unknown token or an unreadable moment calls qFatal, which stops the test instead of
 * quietly producing a default record.
 */
#pragma once

#include "LoadSaveReminder.h"
#include "reminder/Occurrences.h"

#include <QDateTime>
#include <QStringList>

// Appointments written the short way for tables of cases.

// "2024-05-10 10:00 POPUP BOTH WEEKLY ALARMED days:1 detail:MO;WE; subject:x": a
// date (may be impossible) and time, then any of the enumeration words and
// key:value settings, in any order. Unset fields stay at their defaults.
inline TReminderDataRecord appointment(const QString& description)
{
    TReminderDataRecord record;
    // Empty parts are skipped, so repeated spaces are harmless, but a subject value cannot contain
    // a space.
    const QStringList tokens = description.split(u' ', Qt::SkipEmptyParts);
    // A missing part reads as an empty string and so as 0; nothing checks the date, so
    // "2024-02-30" keeps day 30.
    const QStringList date = tokens.value(0).split(u'-');
    const QStringList time = tokens.value(1).split(u':');
    record.reminderYear = date.value(0).toInt();
    // Values above 255 wrap in the uint8_t cast.
    record.reminderMonth = uint8_t(date.value(1).toInt());
    record.reminderDay = uint8_t(date.value(2).toInt());
    record.reminderHour = uint8_t(time.value(0).toInt());
    record.reminderMinute = uint8_t(time.value(1).toInt());
    for (const QString& token : tokens.mid(2)) {
        const QString key = token.section(u':', 0, 0);
        // Only the first colon splits a token, so "subject:a:b" gives "a:b". A token with no colon
        // becomes a key equal to the whole token, with an empty value.
        const QString value = token.section(u':', 1);
        // Words match exactly and by case. Repetition and state words are converted from their
        // position in the word list, so WEEKLY becomes TReminderRepetitionTerm(2).
        if (token == "OFF" || token == "POPUP" || token == "BRISKO" || token == "MYOWN")
            record.reminderAlarmType = token == "OFF"     ? TReminderAlarmType::OFF
                                       : token == "POPUP" ? TReminderAlarmType::POPUP
                                       : token == "BRISKO" ? TReminderAlarmType::BRISKO
                                                           : TReminderAlarmType::MYOWN;
        else if (token == "ATDATE" || token == "BEFORE" || token == "BOTH")
            record.reminderAlarmRepeat = token == "ATDATE"   ? TReminderAlarmTiming::ATDATE
                                         : token == "BEFORE" ? TReminderAlarmTiming::BEFORE
                                                             : TReminderAlarmTiming::BOTH;
        else if (token == "NONE" || token == "DAILY" || token == "WEEKLY" || token == "MONTHLY" || token == "YEARLY")
            record.reminderRepetitionTerm = TReminderRepetitionTerm(
                QStringList({"NONE", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"}).indexOf(token));
        else if (token == "NOTALARMED" || token == "WARNED" || token == "ALARMED")
            record.reminderHasBeenReminded =
                TReminderState(QStringList({"NOTALARMED", "WARNED", "ALARMED"}).indexOf(token));
        else if (key == "days")
            record.reminderAlarmBeforeDays = uint8_t(value.toInt());
        else if (key == "hours")
            record.reminderAlarmBeforeHours = uint8_t(value.toInt());
        else if (key == "mins")
            record.reminderAlarmBeforeMins = uint8_t(value.toInt());
        else if (key == "detail")
            record.reminderRepetitionDetail = value;
        else if (key == "subject")
            record.reminderSubject = value;
        else if (key == "born")
            record.reminderBirthYear = qint16(value.toInt());
        else
            qFatal("unknown token %s", qPrintable(token));
    }
    return record;
}

// Records keep the order of the descriptions.
inline ReminderRecords appointments(const QStringList& descriptions)
{
    ReminderRecords records;
    for (const QString& description : descriptions)
        records.push_back(appointment(description));
    return records;
}

inline TMoment at(const QString& text)
{
    // Text that does not fit the format, or names an impossible date or time, gives an invalid
    // QDateTime and aborts.
    const QDateTime dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dateTime.isValid())
        qFatal("not a moment: %s", qPrintable(text));
    return momentFromDateTime(dateTime);
}

inline QString text(const TMoment& moment)
{
    // This is the inverse of `at`: the day number goes back to a civil date, and the minute of the
    // day splits into hours and minutes, so minute 605 prints as 10:05.
    const TCivilDate date = civilDateOfDayNumber(moment.date);
    return QString::asprintf("%04lld-%02d-%02d %02d:%02d", static_cast<long long>(date.year), date.month, date.day,
                             moment.minute / 60, moment.minute % 60);
}

// The subjects of a list, in its order.
inline QStringList subjectsOf(const ReminderRecords& records)
{
    QStringList list;
    for (const TReminderDataRecord& record : records)
        list << record.reminderSubject.toString();
    return list;
}
