/*
 * Checks the reminder date arithmetic with table-driven tests: repairing impossible stored dates,
 * finding the warning moment, picking the next event from a list, advancing repetitions,
 * formatting times, computing ages and building agenda lines. Records come from the appointment
 * and appointments helpers, which read a compact text of date, time, alarm, timing and flags, and
 * at turns a text into a moment. repairDate, warningMoment, findNextReminderEvent and
 * advanceRepetition all change the record they are given. So several cases check not just the
 * result but also which fields changed.
 */
#include "Agenda.h"
#include "ReminderFixtures.h"
#include "LoadSaveReminder.h"
#include "reminder/Occurrences.h"

#include <QTest>

namespace {

// Prints the stored fields zero-padded without normalising them, so a day of 200 or a year of
// 10000 shows as stored and an unrepaired record can be told from a repaired one.
QString dateTimeText(const TReminderDataRecord& record)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", record.reminderYear, record.reminderMonth,
                             record.reminderDay, record.reminderHour, record.reminderMinute);
}

}  // namespace

class OccurrencesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void repairDate_data()
    {
        // A day past the month's end is lowered to the month's last day, leap years counted: day
        // 31 of month 4 becomes 30, and day 30 of month 2 becomes 29 or 28. A month of 13, a day
        // of 0, year 0 or year 10000 reset the whole date to one fixed default, and the time is
        // kept in every row.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("repaired");
        QTest::newRow("valid") << "2024-12-31 10:00" << "2024-12-31 10:00";
        QTest::newRow("31 April") << "2023-04-31 10:00" << "2023-04-30 10:00";
        QTest::newRow("30 February, leap year") << "2024-02-30 10:00" << "2024-02-29 10:00";
        QTest::newRow("30 February") << "2023-02-30 10:00" << "2023-02-28 10:00";
        QTest::newRow("day far beyond the month") << "2024-01-200 10:00" << "2024-01-31 10:00";
        QTest::newRow("month 13") << "2024-13-31 10:00" << "1900-01-01 10:00";
        QTest::newRow("day 0") << "2024-05-00 10:00" << "1900-01-01 10:00";
        QTest::newRow("empty slot") << "0-05-10 10:00" << "1900-01-01 10:00";
        QTest::newRow("year 10000") << "10000-05-10 10:00" << "1900-01-01 10:00";
    }
    void repairDate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, repaired);
        // appointment builds the record from the row's text, and repairDate changes it in place.
        TReminderDataRecord record = appointment(stored);
        ::repairDate(record);
        QCOMPARE(dateTimeText(record), repaired);
    }

    void warningMoment_data()
    {
        // Days are used before hours and hours before minutes: days 1 with hours 5 warns one day
        // early, and 14 days still work while 15 days fall to the 3 hours. 24 hours fall to the 5
        // minutes, and 20 days or 60 minutes alone give no warning, switching the timing to ATDATE
        // with offsets cleared. ATDATE or an alarm set to OFF also give none, but leave timing and
        // offsets as stored.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("warning");  // "" for none
        QTest::addColumn<QString>("after");    // timing and offsets afterwards
        QTest::newRow("2 days") << "2024-05-10 10:00 POPUP BEFORE days:2" << "2024-05-08 10:00" << "BEFORE 2/0/0";
        QTest::newRow("14 days") << "2024-05-10 10:00 POPUP BOTH days:14" << "2024-04-26 10:00" << "BOTH 14/0/0";
        QTest::newRow("days before hours")
            << "2024-05-10 10:00 POPUP BEFORE days:1 hours:5" << "2024-05-09 10:00" << "BEFORE 1/5/0";
        QTest::newRow("15 days falls to hours")
            << "2024-05-10 10:00 POPUP BEFORE days:15 hours:3" << "2024-05-10 07:00" << "BEFORE 15/3/0";
        QTest::newRow("2 hours across midnight")
            << "2024-05-10 01:00 POPUP BOTH hours:2" << "2024-05-09 23:00" << "BOTH 0/2/0";
        QTest::newRow("24 hours falls to minutes")
            << "2024-05-10 10:00 MYOWN BEFORE hours:24 mins:5" << "2024-05-10 09:55" << "BEFORE 0/24/5";
        QTest::newRow("30 minutes across midnight")
            << "2024-05-10 00:10 POPUP BEFORE mins:30" << "2024-05-09 23:40" << "BEFORE 0/0/30";
        QTest::newRow("impossible date repaired first")
            << "2023-02-30 10:00 POPUP BEFORE days:1" << "2023-02-27 10:00" << "BEFORE 1/0/0";
        QTest::newRow("20 days: alarm at the date") << "2024-05-10 10:00 POPUP BEFORE days:20" << ""
                                                    << "ATDATE 0/0/0";
        QTest::newRow("60 minutes: alarm at the date")
            << "2024-05-10 10:00 BRISKO BOTH mins:60" << "" << "ATDATE 0/0/0";
        QTest::newRow("at the date only") << "2024-05-10 10:00 POPUP ATDATE days:2" << "" << "ATDATE 2/0/0";
        QTest::newRow("alarm off") << "2024-05-10 10:00 OFF BEFORE days:20" << "" << "BEFORE 20/0/0";
    }
    void warningMoment()
    {
        QFETCH(QString, record);
        QFETCH(QString, warning);
        QFETCH(QString, after);
        TReminderDataRecord subject = appointment(record);
        // An empty result means no warning and is compared with the empty table text; the second
        // compare shows how the call rewrote timing and offsets.
        const std::optional<TMoment> moment = ::warningMoment(subject);
        QCOMPARE(moment ? text(*moment) : QString(), warning);
        QCOMPARE(reminderAlarmTimingWord(subject.reminderAlarmRepeat) +
                     QStringLiteral(" %1/%2/%3")
                         .arg(subject.reminderAlarmBeforeDays)
                         .arg(subject.reminderAlarmBeforeHours)
                         .arg(subject.reminderAlarmBeforeMins),
                 after);
    }

    void findNextReminderEvent_data()
    {
        // kind 0 with index -1 means no event. An alarm at the current minute is due and one
        // minute later it is missed. An ALARMED record offers only its repetition. At one minute,
        // of two alarms the later record wins, of two repetitions the first, and an alarm beats a
        // repetition in either order. Past warnings, empty year slots and stuck repetitions do not
        // hold up other records.
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("kind");  // 0: no event
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("moment");
        // alarm10 raises its alarm at the date; repetition10 repeats daily with the alarm off.
        const QString alarm10 = QStringLiteral("2024-05-10 10:00 POPUP ATDATE");
        const QString repetition10 = QStringLiteral("2024-05-10 10:00 OFF DAILY detail:1");

        QTest::newRow("empty list") << QStringList() << "2024-05-10 10:00" << 0 << -1 << "";
        QTest::newRow("no alarm, no repetition")
            << QStringList{"2024-05-10 10:00 OFF BOTH days:1"} << "2024-05-09 08:00" << 0 << -1 << "";
        QTest::newRow("due at the current minute") << QStringList{alarm10} << "2024-05-10 10:00" << int(nekDue) << 0
                                                   << "2024-05-10 10:00";
        QTest::newRow("missed one minute later") << QStringList{alarm10} << "2024-05-10 10:01" << int(nekMissed)
                                                 << 0 << "2024-05-10 10:00";
        QTest::newRow("raised alarm is not offered again")
            << QStringList{alarm10 + " ALARMED"} << "2024-05-10 10:01" << 0 << -1 << "";
        QTest::newRow("weekly alarm beats its repetition")
            << QStringList{alarm10 + " WEEKLY"} << "2024-05-10 10:00" << int(nekDue) << 0 << "2024-05-10 10:00";
        QTest::newRow("after the alarm, the repetition") << QStringList{alarm10 + " WEEKLY ALARMED"}
                                                         << "2024-05-10 10:00" << int(nekRepetition) << 0
                                                         << "2024-05-10 10:00";
        QTest::newRow("later of two alarms at one minute")
            << QStringList{alarm10, alarm10} << "2024-05-10 09:00" << int(nekDue) << 1 << "2024-05-10 10:00";
        QTest::newRow("earlier alarm whatever the order")
            << QStringList{"2024-05-10 11:00 POPUP ATDATE", alarm10, "2024-05-10 10:30 POPUP ATDATE"}
            << "2024-05-10 09:00" << int(nekDue) << 1 << "2024-05-10 10:00";
        QTest::newRow("later repetition does not take an alarm's minute")
            << QStringList{alarm10, repetition10} << "2024-05-10 09:00" << int(nekDue) << 0 << "2024-05-10 10:00";
        QTest::newRow("later alarm takes a repetition's minute")
            << QStringList{repetition10, alarm10} << "2024-05-10 09:00" << int(nekDue) << 1 << "2024-05-10 10:00";
        QTest::newRow("first of two repetitions at one minute")
            << QStringList{repetition10, repetition10} << "2024-05-10 09:00" << int(nekRepetition) << 0
            << "2024-05-10 10:00";
        QTest::newRow("past repetition without alarm")
            << QStringList{"2024-05-17 08:00 POPUP ATDATE", "2024-04-01 08:00 OFF ATDATE WEEKLY"}
            << "2024-05-10 10:00" << int(nekRepetition) << 1 << "2024-04-01 08:00";
        QTest::newRow("warning before its alarm") << QStringList{"2024-05-12 10:00 POPUP BOTH days:1"}
                                                  << "2024-05-10 10:00" << int(nekWarning) << 0 << "2024-05-11 10:00";
        QTest::newRow("warning and alarm at one minute, later wins")
            << QStringList{"2024-05-12 10:00 POPUP BEFORE days:1", "2024-05-11 10:00 POPUP ATDATE"}
            << "2024-05-10 10:00" << int(nekDue) << 1 << "2024-05-11 10:00";
        QTest::newRow("past warning is not offered") << QStringList{"2024-05-10 10:00 POPUP BOTH days:1"}
                                                     << "2024-05-09 12:00" << int(nekDue) << 0 << "2024-05-10 10:00";
        QTest::newRow("warned record still offers its alarm")
            << QStringList{"2024-05-10 10:00 POPUP BOTH days:1 WARNED"} << "2024-05-09 09:00" << int(nekDue) << 0
            << "2024-05-10 10:00";
        QTest::newRow("advanced after its alarm: no warning")
            << QStringList{"2024-05-17 10:00 POPUP BOTH days:1 WEEKLY ALARMED", "2024-05-16 12:00 POPUP ATDATE"}
            << "2024-05-10 11:00" << int(nekDue) << 1 << "2024-05-16 12:00";
        QTest::newRow("empty slot is skipped") << QStringList{"0-05-10 10:00 POPUP ATDATE WEEKLY"}
                                               << "2024-05-10 10:00" << 0 << -1 << "";
        QTest::newRow("stuck repetition holds nothing up")
            << QStringList{"2024-05-01 09:00 OFF WEEKLY detail:0", "2024-05-12 10:00 POPUP ATDATE"}
            << "2024-05-10 10:00" << int(nekDue) << 1 << "2024-05-12 10:00";
        QTest::newRow("impossible date, repaired") << QStringList{"2024-02-30 10:00 POPUP ATDATE"}
                                                   << "2024-01-01 10:00" << int(nekDue) << 0 << "2024-02-29 10:00";
    }
    void findNextReminderEvent()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, now);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, moment);
        ReminderRecords list = appointments(records);
        // Each record gets the subject "record i", so the event's subject shows it was taken from
        // the record at its index.
        for (size_t i = 0; i < list.size(); ++i)
            list[i].reminderSubject = QStringLiteral("record %1").arg(i);
        const std::optional<TNextEvent> event = ::findNextReminderEvent(list, at(now));
        QCOMPARE(event.has_value(), kind != 0);
        if (!event)
            return;
        QCOMPARE(int(event->kind), kind);
        QCOMPARE(event->index, index);
        QCOMPARE(text(event->moment()), moment);
        QCOMPARE(event->subject, QStringLiteral("record %1").arg(index));
    }

    void searchChangesOnlyWhatItRepairs()
    {
        // The third record is missed now and is offered first, at index 2. Its impossible day is
        // lowered because it has an alarm, while the second record, alarm off, keeps its
        // impossible day untouched.
        ReminderRecords list = appointments({"2024-05-12 10:00 POPUP BEFORE days:20", "2024-02-30 10:00 OFF ATDATE",
                                             "2024-02-30 10:00 POPUP ATDATE"});
        const TMoment now = at("2024-05-10 10:00");
        // The unusable warning turns into an alarm at the date, which the next search offers.
        const std::optional<TNextEvent> first = ::findNextReminderEvent(list, now);
        QVERIFY(first.has_value());
        QCOMPARE(first->kind, nekMissed);
        QCOMPARE(first->index, 2);
        QCOMPARE(list[0].reminderAlarmRepeat, TReminderAlarmTiming::ATDATE);
        QCOMPARE(list[0].reminderAlarmBeforeDays, uint8_t(0));
        QCOMPARE(dateTimeText(list[1]), QStringLiteral("2024-02-30 10:00"));  // nothing to raise: untouched
        QCOMPARE(dateTimeText(list[2]), QStringLiteral("2024-02-29 10:00"));

        // Marking the missed alarm as raised removes it from the next search, which leaves record
        // 0's converted alarm due at its date.
        list[2].reminderHasBeenReminded = TReminderState::ALARMED;
        const std::optional<TNextEvent> second = ::findNextReminderEvent(list, now);
        QVERIFY(second.has_value());
        QCOMPARE(second->kind, nekDue);
        QCOMPARE(second->index, 0);
        QCOMPARE(text(second->moment()), QStringLiteral("2024-05-12 10:00"));
    }

    void advanceRepetition_data()
    {
        // steps counts the periods added until the date passes now. A result counts as stalled
        // when no step was taken and the repaired date was not already ahead of now.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("advanced");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("unusableDetail");  // only read when steps is 0 and the date stayed

        QTest::newRow("future: untouched") << "2024-05-10 10:00 OFF WEEKLY" << "2024-05-10 09:59"
                                           << "2024-05-10 10:00" << 0 << false;
        QTest::newRow("weekly at its minute") << "2024-05-10 10:00 POPUP ATDATE WEEKLY ALARMED" << "2024-05-10 10:00"
                                              << "2024-05-17 10:00" << 1 << false;
        // 20 days behind at 10:00 with now at 12:00: adding 7, 14 and then 21 days gives 3 steps,
        // landing at 10:00 one day after now's date.
        QTest::newRow("weekly, 20 days behind") << "2024-04-20 10:00 OFF WEEKLY" << "2024-05-10 12:00"
                                                << "2024-05-11 10:00" << 3 << false;
        QTest::newRow("every 2 weeks") << "2024-05-10 10:00 OFF WEEKLY detail:2" << "2024-05-10 10:00"
                                       << "2024-05-24 10:00" << 1 << false;
        QTest::newRow("daily") << "2024-05-07 09:00 OFF DAILY detail:1" << "2024-05-10 10:00" << "2024-05-11 09:00"
                               << 4 << false;
        // Every 3 days from day 1 at 09:00: three steps reach day 10 at 09:00, one hour after now
        // at 08:00.
        QTest::newRow("every 3 days") << "2024-05-01 09:00 OFF DAILY detail:3" << "2024-05-10 08:00"
                                      << "2024-05-10 09:00" << 3 << false;
        QTest::newRow("every 100 days") << "2024-01-01 09:00 OFF DAILY detail:100" << "2024-01-01 09:00"
                                        << "2024-04-10 09:00" << 1 << false;
        // A list of two-letter weekday codes moves to the next listed day, so Friday goes to
        // Monday and Monday to Wednesday. A list without any code moves one week.
        QTest::newRow("weekdays, Friday to Monday") << "2024-05-10 09:00 OFF DAILY detail:MO;WE;FR;"
                                                    << "2024-05-10 10:00" << "2024-05-13 09:00" << 1 << false;
        QTest::newRow("weekdays, Monday to Wednesday") << "2024-05-13 09:00 OFF DAILY detail:MO;WE;FR;"
                                                       << "2024-05-13 10:00" << "2024-05-15 09:00" << 1 << false;
        QTest::newRow("weekday list without a code") << "2024-05-10 09:00 OFF DAILY detail:xyz;" << "2024-05-10 10:00"
                                                     << "2024-05-17 09:00" << 1 << false;
        QTest::newRow("monthly, December to January") << "2024-12-05 09:00 OFF MONTHLY" << "2024-12-05 09:00"
                                                      << "2025-01-05 09:00" << 1 << false;
        QTest::newRow("monthly, November to December") << "2024-11-05 09:00 OFF MONTHLY" << "2024-11-05 09:00"
                                                       << "2024-12-05 09:00" << 1 << false;
        QTest::newRow("every 2 months over the year end") << "2024-11-15 09:00 OFF MONTHLY detail:2"
                                                          << "2024-11-15 09:00" << "2025-01-15 09:00" << 1 << false;
        QTest::newRow("every 36 months") << "2024-12-01 09:00 OFF MONTHLY detail:36" << "2024-12-01 09:00"
                                         << "2027-12-01 09:00" << 1 << false;
        // A yearly date on day 29 of month 2 lands on day 28 in a common year. The lowered day is
        // then kept, even through a later leap year, as the five steps from an earlier leap year
        // show.
        QTest::newRow("yearly on 29 February") << "2024-02-29 09:00 OFF YEARLY" << "2024-03-01 09:00"
                                               << "2025-02-28 09:00" << 1 << false;
        QTest::newRow("yearly keeps the lowered day") << "2020-02-29 09:00 OFF YEARLY" << "2024-03-01 09:00"
                                                      << "2025-02-28 09:00" << 5 << false;
        // Starting at the earliest year, the daily advance takes 45421 single-day steps to pass
        // now.
        QTest::newRow("daily from 1900") << "1900-01-01 08:00 OFF DAILY detail:1" << "2024-05-10 10:00"
                                         << "2024-05-11 08:00" << 45421 << false;
        QTest::newRow("impossible date repaired first") << "2024-04-31 09:00 OFF WEEKLY" << "2024-04-30 09:00"
                                                        << "2024-05-07 09:00" << 1 << false;

        // Steps that cannot move the date end the advance with the record as it was.
        const QString past = QStringLiteral("2024-05-10 10:00");
        // Empty, word, zero and negative details stop the advance with the detail flagged
        // unusable. 60 months, 49 months that never pass this now, a step past year 9999, and no
        // repetition also leave the record as it was, but without that flag.
        QTest::newRow("daily, empty detail") << "2024-05-01 09:00 OFF DAILY" << past << "2024-05-01 09:00" << 0
                                             << true;
        QTest::newRow("daily, word") << "2024-05-01 09:00 OFF DAILY detail:x" << past << "2024-05-01 09:00" << 0
                                     << true;
        QTest::newRow("daily, 0 days") << "2024-05-01 09:00 OFF DAILY detail:0" << past << "2024-05-01 09:00" << 0
                                       << true;
        QTest::newRow("daily, -3 days") << "2024-05-01 09:00 OFF DAILY detail:-3" << past << "2024-05-01 09:00" << 0
                                        << true;
        QTest::newRow("weekly, 0 weeks") << "2024-05-01 09:00 OFF WEEKLY detail:0" << past << "2024-05-01 09:00" << 0
                                         << true;
        QTest::newRow("weekly, word") << "2024-05-01 09:00 OFF WEEKLY detail:two" << past << "2024-05-01 09:00" << 0
                                      << true;
        QTest::newRow("monthly, -1 months") << "2024-05-01 09:00 OFF MONTHLY detail:-1" << past
                                            << "2024-05-01 09:00" << 0 << true;
        QTest::newRow("monthly, 60 months") << "2024-05-01 09:00 OFF MONTHLY detail:60" << past
                                            << "2024-05-01 09:00" << 0 << false;
        QTest::newRow("monthly, 49 months, stuck in December")
            << "2024-01-15 09:00 OFF MONTHLY detail:49" << "2100-01-01 00:00" << "2024-01-15 09:00" << 0 << false;
        QTest::newRow("weekly beyond year 9999") << "9999-12-30 09:00 OFF WEEKLY" << "9999-12-31 00:00"
                                                 << "9999-12-30 09:00" << 0 << false;
        QTest::newRow("no repetition") << "2024-05-01 09:00 OFF NONE" << past << "2024-05-01 09:00" << 0 << false;
    }
    void advanceRepetition()
    {
        QFETCH(QString, record);
        QFETCH(QString, now);
        QFETCH(QString, advanced);
        QFETCH(int, steps);
        QFETCH(bool, unusableDetail);
        // The subject is added so the problem text can name it.
        TReminderDataRecord subject = appointment(record + " subject:Yoga");
        TReminderDataRecord expected = subject;
        ::repairDate(expected);
        // ahead tells whether the repaired date already lay after now; only then is zero steps not
        // counted as stalled.
        const bool ahead = appointmentMoment(expected) > at(now);
        const TAdvanceResult result = ::advanceRepetition(subject, at(now));
        QCOMPARE(dateTimeText(subject), advanced);
        QCOMPARE(result.steps, steps);
        QCOMPARE(result.stalled, steps == 0 && !ahead);
        QCOMPARE(result.unusableDetail, unusableDetail);
        // Only the date moves.
        expected.reminderYear = subject.reminderYear;
        expected.reminderMonth = subject.reminderMonth;
        expected.reminderDay = subject.reminderDay;
        // With only the date fields copied over, the whole record must compare equal, so the time,
        // subject and flags stayed as they were.
        QVERIFY(subject == expected);
        if (result.unusableDetail)
            QCOMPARE(repetitionProblemText(subject), QStringLiteral("Problem with repetition of date: \r\nYoga"));
    }

    void monthlyOn31stKeepsTheLoweredDay_data()
    {
        // Starting on day 31 of month 1, the first monthly step lowers the day to the last day of
        // month 2. That lowered day is then kept in months 3 and 4, which have more days.
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("common year") << 2023 << QStringList{"2023-02-28 09:00", "2023-03-28 09:00", "2023-04-28 09:00"};
        QTest::newRow("leap year") << 2024 << QStringList{"2024-02-29 09:00", "2024-03-29 09:00", "2024-04-29 09:00"};
    }
    void monthlyOn31stKeepsTheLoweredDay()
    {
        QFETCH(int, year);
        QFETCH(QStringList, dates);
        TReminderDataRecord record = appointment(QStringLiteral("%1-01-31 09:00 OFF MONTHLY").arg(year));
        for (const QString& date : dates) {
            // now is the record's own moment on each call, so each call takes exactly one step.
            QCOMPARE(::advanceRepetition(record, appointmentMoment(record)).steps, 1);
            QCOMPARE(dateTimeText(record), date);
        }
    }

    void formatTimeText_data()
    {
        // Hours and minutes are zero-padded to two digits each, in 24-hour form.
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("midnight") << 0 << 0 << "00:00";
        QTest::newRow("morning") << 9 << 5 << "09:05";
        QTest::newRow("afternoon") << 14 << 30 << "14:30";
        QTest::newRow("last minute") << 23 << 59 << "23:59";
    }
    void formatTimeText()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, formatted);
        QCOMPARE(::formatTimeText(hour, minute), formatted);
    }

    void anniversaryAge_data()
    {
        // An age is given only for yearly records with a year of birth: the record's year minus
        // that year, 2025 minus 1980 gives 45. Yearly records without one, and weekly records with
        // one, give none.
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("age");  // -1: none
        QTest::newRow("birthday") << "2025-03-14 00:00 YEARLY born:1980" << 45;
        QTest::newRow("yearly without a year of birth") << "2025-03-14 00:00 YEARLY" << -1;
        QTest::newRow("weekly with a year of birth") << "2025-03-14 00:00 WEEKLY born:1980" << -1;
    }
    void anniversaryAge()
    {
        QFETCH(QString, record);
        QFETCH(int, age);
        const std::optional<qint64> result = ::anniversaryAge(appointment(record));
        QCOMPARE(result ? int(*result) : -1, age);
    }

    void agendaOfTheDefaultData_data()
    {
        // Each agenda line is the moment, a tab, the kind, a tab and the subject. Two weeks hold
        // one line and a year holds 53.
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        const QString backup = backupLineTail();
        // For two weeks, the first and last line are the same single backup example line.
        QTest::newRow("two weeks") << 14 << 1 << "2024-03-07 23:00" + backup << "2024-03-07 23:00" + backup;
        // The yearly example of a leap day falls on 28 February.
        QTest::newRow("a year") << 366 << 53 << "2024-03-07 23:00" + backup
                                << "2025-02-28 23:30\tdate\tCheck if there maybe is a Folivo update! " +
                                       makersWebAddress();
    }
    void agendaOfTheDefaultData()
    {
        QFETCH(int, days);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // The default data is created at the same fixed moment the agenda starts from, so neither
        // depends on the clock.
        const ReminderRecords records = createDefaultReminderData(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
        const QStringList lines = agendaLines(records, at("2024-02-29 10:00"), days);
        QCOMPARE(lines.size(), count);
        QCOMPARE(lines.first(), first);
        QCOMPARE(lines.last(), last);
        // In the year range, the line before the last is the backup example again, checked by its
        // moment.
        if (count > 2)
            QCOMPARE(lines.at(lines.size() - 2), "2025-02-27 23:00" + backupLineTail());
    }

    void agendaKinds()
    {
        // Over three days from now, past unraised alarms are listed as missed. Each occurrence of
        // a repetition after now gets its own date line, and a warning gets a line before its date
        // line. A repetition that cannot move gives a problem text instead of a line. The lines
        // come out sorted by moment.
        const ReminderRecords records = appointments({
            "2024-05-01 09:00 POPUP ATDATE subject:dentist",
            "2024-05-12 18:00 POPUP BOTH days:1 subject:party",
            "2024-05-09 07:30 OFF DAILY detail:2 subject:pills",
            "2024-05-10 09:00 OFF WEEKLY detail:0 subject:broken",
            "2024-05-10 08:00 BRISKO BOTH hours:1 subject:call",
        });
        QStringList problems;
        // problems is optional and passed by pointer; it receives a text for each record the
        // agenda could not place.
        const QStringList lines = agendaLines(records, at("2024-05-10 10:00"), 3, &problems);
        QCOMPARE(lines, QStringList({
                            "2024-05-01 09:00\tmissed\tdentist",
                            "2024-05-10 08:00\tmissed\tcall",
                            "2024-05-11 07:30\tdate\tpills",
                            "2024-05-11 18:00\twarning\tparty",
                            "2024-05-12 18:00\tdate\tparty",
                            "2024-05-13 07:30\tdate\tpills",
                        }));
        QCOMPARE(problems, QStringList({"Problem with repetition of date: \r\nbroken"}));
    }

private:
    // The tail shared by the backup example lines of the default data: tab, kind, tab, subject.
    static QString backupLineTail()
    {
        return QStringLiteral(
            "\tdate\tMake Backup! (With F9). This is an example date. You can change it if you want.");
    }
};

// Runs the tests under a non-GUI application object, since they create no widgets.
QTEST_GUILESS_MAIN(OccurrencesTest)
#include "OccurrencesTest.moc"
