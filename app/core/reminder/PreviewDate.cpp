/*
 * Turns the first record of the list and the current time into the look of the preview strip:
 * visibility, text, colours, and whether it blinks or is rebuilt every tick. The distance in whole
 * calendar days between today and the appointment's date picks the colours and wording. On the
 * appointment's own day, its hour and minute against now pick among missed, now, soon and later.
 * The records are not changed; the date is repaired on a copy.
 */
#include "reminder/PreviewDate.h"

#include "reminder/Occurrences.h"
#include "reminder/ReminderRows.h"

TPreviewLook RefreshPreviewDate(const ReminderRecords& records, const QDateTime& now, TPreviewMode mode,
                                const QLocale& locale, TPreviewLead lead)
{
    using namespace ReminderColours;
    TPreviewLook look;
    // Nothing else is filled in for a strip that is never shown.
    if (mode == TPreviewMode::NEVERVISIBLE) {
        look.shown = false;
        return look;
    }
    look.background = rgb(kSilver);
    look.hotTrack = rgb(14145495);
    look.font = rgb(kGray);
    if (records.empty()) {
        look.text = QStringLiteral("No appointments registered");
        // In intelligent mode an empty list hides the strip; the other modes show this text.
        look.shown = mode != TPreviewMode::INTELLIGENTVISIBLE;
        return look;
    }
    TReminderDataRecord first = records.front();
    // A copy is repaired so that QDate gets a real date even when the stored one is impossible.
    repairDate(first);
    const QDate date(first.reminderYear, first.reminderMonth, first.reminderDay);
    const QDate today = now.date();
    // Counts calendar days only: at 23:50 today, an appointment at 00:10 tomorrow gives 1.
    const qint64 days = today.daysTo(date);
    if (mode == TPreviewMode::INTELLIGENTVISIBLE) {
        // Whole calendar days count, so "the day after tomorrow" shows all day
        // long under a lead of two days; hours and minutes reach beyond that.
        const QDateTime due(date, QTime(first.reminderHour % 24, first.reminderMinute % 60));
        // A lead of 0 days and 3 hours gives 10800 seconds. days <= lead.days also holds for any
        // appointment already passed, so a missed appointment stays shown.
        const qint64 leadSeconds = qint64(lead.days) * 86400 + qint64(lead.hours) * 3600 + qint64(lead.minutes) * 60;
        look.shown = days <= lead.days || now.secsTo(due) <= leadSeconds;
    }
    const QString subject = first.reminderSubject.toString();
    const QString time = formatTimeText(first.reminderHour, first.reminderMinute);
    const QString weekday = locale.dayName(date.dayOfWeek(), QLocale::LongFormat);

    if (days == 1) {
        look.background = rgb(kLime);
        look.hotTrack = rgb(11599790);
        look.font = rgb(kGreen);
        look.text = QStringLiteral("Date tomorrow (%1): %2").arg(weekday, subject);
    } else if (days == 2) {
        look.background = rgb(kWhite);
        look.hotTrack = rgb(11599790);
        look.font = rgb(kGreen);
        look.text = QStringLiteral("Date at day after tomorrow (%1): %2").arg(weekday, subject);
    } else if (days > 2) {
        look.background = rgb(kWhite);
        look.hotTrack = rgb(16691124);
        look.font = rgb(kBlue);
        const QString shortDate = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(", ") +
                                  locale.monthName(date.month(), QLocale::ShortFormat) + u'.' +
                                  QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
        look.text = QStringLiteral("In %1 days (%2): %3").arg(QString::number(days), shortDate, subject);
    } else if (days == 0) {
        look.background = rgb(kWhite);
        look.hotTrack = rgb(14342655);
        look.font = rgb(kRed);
        const int hour = first.reminderHour;
        const int minute = first.reminderMinute;
        const int h = now.time().hour();
        const int m = now.time().minute();
        if (hour < h) {
            look.text = QStringLiteral("You have missed in the last hours: %1").arg(subject);
            look.PreviewBlink = true;
        } else if (hour == h && minute < m) {
            look.text = QStringLiteral("You have missed in the last minutes: %1").arg(subject);
            look.PreviewBlink = true;
        } else {
            look.background = rgb(14803455);
            look.bold = true;
            // Minute m + 1 also counts as now: at 14:20, an appointment at 14:21 shows "Now is a
            // date".
            if (hour == h && (minute == m || minute == m + 1)) {
                look.text = QStringLiteral("Attention! Now is a date: %1").arg(subject);
                look.PreviewBlink = true;
                look.PreviewLive = true;
            } else if (hour == h) {
                // Within the same hour the text gives the minute difference: 14:45 seen at 14:20
                // gives 25 minutes.
                look.text = QStringLiteral("Attention! In %1 minutes (at %2) is a date: %3")
                                .arg(QString::number(minute - m), time, subject);
                look.PreviewLive = true;
            } else if (hour == h + 1) {
                look.text = QStringLiteral("Attention! In the next hour at %1 is a date: %2").arg(time, subject);
                look.bold = false;
                look.PreviewLive = true;
            } else {
                look.text = QStringLiteral("Today, at %1: %2").arg(time, subject);
                look.bold = false;
            }
        }
    } else {
        look.background = rgb(kSilver);
        look.hotTrack = rgb(14145495);
        look.font = rgb(6052956);
        // Dates 1 or 2 days back get their own wording and older ones a general one; all of them
        // blink.
        if (days == -1)
            look.text = QStringLiteral("You have missed a date yesterday: %1").arg(subject);
        else if (days == -2)
            look.text = QStringLiteral("Date missed the day before yesterday: %1").arg(subject);
        else
            look.text = QStringLiteral("You have missed a date: %1").arg(subject);
        look.PreviewBlink = true;
    }
    return look;
}
