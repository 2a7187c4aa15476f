/*
 * Drives the reminder timer in Qt tests with a clock the test moves, so no real time passes.
 * TTimerFixture builds a TReminders list in a temporary folder, reading its time from a lambda,
 * and a TReminderTimer whose hooks record timer starts and stops, shown alarms and raised notices.
 * A test loads appointment descriptions, then calls tick, which moves the clock and fires
 * tmrReminderTimer only while the hooks have left the timer running. The tests check alarm kinds
 * and their order, date texts, how repetitions move forward and get saved, pauses during a search,
 * the exit question, and the arguments passed to an external timer tool. The last test checks that
 * the timer's notices match agendaLines over ten days.
 */
#include "Agenda.h"
#include "LoadSavePlugins.h"
#include "ProcessLauncher.h"
#include "ReminderFixtures.h"
#include "RunState.h"
#include "TestContext.h"
#include "reminder/ReminderTimer.h"
#include "reminder/Reminders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Parses "yyyy-MM-dd HH:mm". A malformed literal aborts the run through qFatal instead of quietly
// handing an invalid QDateTime to the code under test.
QDateTime dateTime(const QString& text)
{
    const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!value.isValid())
        qFatal("not a time: %s", qPrintable(text));
    return value;
}

// Holds one ShowAlarm call, keeping only the fields the tests compare. The fifth string argument
// is dropped.
struct TAlarmCall
{
    QString kind;
    QString subject;
    QString dateText;
    QString timeText;
    int count = 0;
};

// Installs itself as the process launcher for its lifetime and puts the previous one back on
// destruction. Tests declare it before the fixture, so the fixture is destroyed while it is still
// installed. It records each program and argument list and reports success without starting
// anything.
class TRecordingLauncher : public TProcessLauncher
{
public:
    TRecordingLauncher() : m_previous(setProcessLauncher(this)) {}
    ~TRecordingLauncher() override { setProcessLauncher(m_previous); }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started << program;
        argumentLists << arguments;
        return true;
    }
    QStringList started;
    QList<QStringList> argumentLists;

private:
    TProcessLauncher* m_previous;
};

// An appointment list on a test folder with a clock the test moves, and a
// reminder timer whose windows, timer starts and stops are noted.
struct TTimerFixture
{
    // The member order below matters: dir, state and clock are declared before reminders, and
    // reminders before timer, so each exists when the next one is built. The clock lambda reads
    // the member on every call, so changing fixture.clock moves the time that reminders sees.
    TTimerFixture()
        : reminders(dir.path(), state, [this] { return clock; }),
          timer(reminders, makeHooks(), QLocale::c())
    {
        // The reminder list and the timer get separate hooks, but both drive the same running
        // flag. Either one can therefore start or stop the simulated timer.
        TReminderHooks hooks;
        hooks.startReminderTimer = [this] { running = true; };
        hooks.stopReminderTimer = [this] { running = false; };
        reminders.setHooks(hooks);
    }

    TReminderTimerHooks makeHooks()
    {
        TReminderTimerHooks hooks;
        hooks.startTimer = [this] { running = true; };
        hooks.stopTimer = [this] { running = false; };
        hooks.searchRunning = [this] { return searching; };
        // The sixth string argument is ignored; only kind, subject, date text, time text and count
        // are kept.
        hooks.ShowAlarm = [this](const QString& kind, const QString& subject, const QString& dateText,
                                 const QString& timeText, const QString&, int count) {
            alarms.push_back({kind, subject, dateText, timeText, count});
        };
        hooks.timerToolPath = [this] { return toolPath; };
        // Stores each notice together with the clock value at the moment it was raised.
        hooks.noticeRaised = [this](const TReminderNotice& notice) { notices.push_back({notice, clock}); };
        return hooks;
    }

    // The clock is set before the search, so findNextReminderEvent measures pending events against
    // the new "now". Empty subjects become "record <index>" so that alarmKinds can still tell
    // records apart. The tests expect the final search to start the timer through the hooks when
    // something is pending.
    void setRecords(const QStringList& descriptions, const QString& now)
    {
        clock = dateTime(now);
        reminders.records() = appointments(descriptions);
        for (size_t i = 0; i < reminders.records().size(); ++i) {
            TReminderDataRecord& record = reminders.records()[i];
            if (record.reminderSubject.isEmpty())
                record.reminderSubject = QStringLiteral("record %1").arg(i);
        }
        reminders.findNextReminderEvent();
    }
    // One tick, `seconds` after the last.
    void tick(int seconds = 5)
    {
        // The clock moves first so the timer sees the new time. While running is false, a tick
        // only advances the clock, like a stopped timer.
        clock = clock.addSecs(seconds);
        if (running)
            timer.tmrReminderTimer();
    }
    // Stops at the first tick at or past end. A step that does not divide the span evenly
    // overshoots end by less than one step.
    void tickUntil(const QDateTime& end, int seconds)
    {
        while (clock < end)
            tick(seconds);
    }
    // Builds "KIND subject" strings so that order and kind can be compared in a single
    // QStringList.
    QStringList alarmKinds() const
    {
        QStringList kinds;
        for (const TAlarmCall& call : alarms)
            kinds << call.kind + u' ' + call.subject;
        return kinds;
    }

    // Its scripted talk queues the answers given to questions and records the question and error
    // texts that tests read back.
    TTestContext context;
    // Folder for the reminder data file; it is removed along with the fixture.
    QTemporaryDir dir;
    TRunState state;
    QDateTime clock;
    TReminders reminders;
    TReminderTimer timer;
    // Mirrors whether the simulated timer is running; tick fires only while it is true.
    bool running = false;
    bool searching = false;
    QString toolPath;
    std::vector<TAlarmCall> alarms;
    std::vector<std::pair<TReminderNotice, QDateTime>> notices;
};

}  // namespace

class ReminderTimerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Uses the C locale by default so day and month names match the English strings the tests
    // expect.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void wakingAfterTheAlarmMinuteRaisesTheAlarm()
    {
        TTimerFixture fixture;
        // Loaded at 10:50, five minutes before the alarm, so the timer must start and then wait.
        fixture.setRecords({"2024-05-10 10:55 POPUP ATDATE subject:meeting"}, "2024-05-10 10:50");
        QVERIFY(fixture.running);
        fixture.tick();
        QVERIFY(fixture.alarms.empty());
        // The computer sleeps over 10:55 and wakes at 11:02.
        fixture.tick(12 * 60);
        QCOMPARE(fixture.alarmKinds(), QStringList{"ALARM meeting"});
        QCOMPARE(fixture.alarms[0].dateText, QStringLiteral("Today, Friday (May.10)"));
        QCOMPARE(fixture.alarms[0].timeText, QStringLiteral("10:55"));
        QCOMPARE(fixture.reminders.records()[0].reminderHasBeenReminded, TReminderState::ALARMED);
        // Once the record is ALARMED it is not raised again, and with nothing pending the timer
        // stops.
        fixture.tick();
        QCOMPARE(fixture.alarms.size(), size_t(1));
        QVERIFY(!fixture.running);  // nothing left to raise
    }

    void oneEventPerTickLatestInTheListFirst()
    {
        TTimerFixture fixture;
        // Three alarms in the same minute. Each tick raises only one, walking the list from its
        // end: c, then b, then a.
        fixture.setRecords({"2024-05-10 10:00 POPUP ATDATE subject:a", "2024-05-10 10:00 POPUP ATDATE subject:b",
                            "2024-05-10 10:00 POPUP ATDATE subject:c"},
                           "2024-05-10 09:59");
        fixture.tick(60);
        QCOMPARE(fixture.alarmKinds(), QStringList{"ALARM c"});
        fixture.tick();
        QCOMPARE(fixture.alarmKinds(), QStringList({"ALARM c", "ALARM b"}));
        fixture.tick();
        QCOMPARE(fixture.alarmKinds(), QStringList({"ALARM c", "ALARM b", "ALARM a"}));
    }

    void pastAlarmIsMissedOnEveryStart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("ReminderData.xml");
        // The past appointment is written to disk first, so each loop pass loads it the way a
        // fresh program start would.
        QVERIFY(saveReminderDataFile(appointments({"2024-05-09 08:00 POPUP ATDATE subject:dentist"}), file, true));
        // Each pass builds a new list and timer from the same file. The appointment comes out
        // MISSED both times, because nothing from the first start stops the second from reporting
        // it.
        for (int start = 0; start < 2; ++start) {
            TTestContext context;
            TRunState state;
            QDateTime clock = dateTime("2024-05-10 10:00");
            TReminders reminders(dir.path(), state, [&clock] { return clock; });
            QStringList shown;
            TReminderTimerHooks hooks;
            hooks.ShowAlarm = [&shown](const QString& kind, const QString& subject, const QString& date,
                                       const QString&, const QString&, int) {
                shown << kind + u'|' + subject + u'|' + date;
            };
            TReminderTimer timer(reminders, hooks, QLocale::c());
            reminders.loadReminder();
            // Called directly; this timer has no start or stop hooks, and loadReminder alone sets
            // up the pending event.
            timer.tmrReminderTimer();
            QCOMPARE(shown, QStringList{"MISSED|dentist|Yesterday, Thursday (May.09)"});
        }
    }

    void missedDateTexts_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("text");
        // Every row is measured against 2024-05-10. Up to two days back the text gets a relative
        // word; anything earlier shows only weekday and date.
        QTest::newRow("today") << "2024-05-10" << "Today, Friday (May.10)";
        QTest::newRow("yesterday") << "2024-05-09" << "Yesterday, Thursday (May.09)";
        QTest::newRow("day before yesterday") << "2024-05-08" << "Day before yesterday, Wednesday (May.08)";
        QTest::newRow("earlier") << "2024-04-30" << "Tuesday (Apr.30)";
    }
    void missedDateTexts()
    {
        QFETCH(QString, date);
        QFETCH(QString, text);
        const qint64 day = at(date + " 00:00").date;
        QCOMPARE(missedDateText(day, at("2024-05-10 10:00").date, QLocale::c()), text);
        // Warning texts have no relative word and use "weekday, month.day".
        QCOMPARE(warningDateText(at("2024-05-10 00:00").date, QLocale::c()), QStringLiteral("Friday, May.10"));
        // The names come from the locale.
        QCOMPARE(alarmDateText(at("2024-05-10 00:00").date, QLocale(QLocale::German)),
                 QStringLiteral("Today, Freitag (Mai.10)"));
    }

    void weeklyAlarmThenRepetitionWithCountOne()
    {
        TTimerFixture fixture;
        fixture.setRecords({"2024-05-10 10:00 POPUP ATDATE WEEKLY subject:team"}, "2024-05-10 09:59");
        // 09:59 plus 60 s reaches 10:00 and raises the alarm. The next tick reports the repetition
        // with count 1, for the single occurrence passed.
        fixture.tick(60);
        fixture.tick();
        QCOMPARE(fixture.alarmKinds(), QStringList({"ALARM team", "REPETITION team"}));
        QCOMPARE(fixture.alarms[1].count, 1);
        // The repetition's date text is the occurrence just passed (May 10), not the new date.
        QCOMPARE(fixture.alarms[1].dateText, QStringLiteral("Friday, May.10"));
        const TReminderDataRecord& record = fixture.reminders.records()[0];
        // A weekly record moves seven days forward, from 10:00 on May 10 to 10:00 on May 17.
        QCOMPARE(text(appointmentMoment(record)), QStringLiteral("2024-05-17 10:00"));
        // The moved appointment is on disk.
        ReminderRecords saved;
        QCOMPARE(readReminderDataFile(fixture.reminders.reminderDataFileName(), 0, saved), RESULT_LOADSAVEOKAY);
        QCOMPARE(saved.size(), size_t(1));
        QCOMPARE(int(saved[0].reminderDay), 17);
        // Next week's occurrence has its own alarm.
        fixture.tickUntil(dateTime("2024-05-17 10:01"), 60);
        QCOMPARE(fixture.alarmKinds(),
                 QStringList({"ALARM team", "REPETITION team", "ALARM team", "REPETITION team"}));
    }

    void repetitionTwentyDaysBehindCountsThree()
    {
        TTimerFixture fixture;
        // Weekly from April 20 to now, 12:00 on May 10: April 20, April 27 and May 4 have passed,
        // so the count is 3. Adding seven more days gives May 11, the first date still ahead.
        fixture.setRecords({"2024-04-20 10:00 OFF WEEKLY subject:club"}, "2024-05-10 12:00");
        fixture.tick();
        QCOMPARE(fixture.alarmKinds(), QStringList{"REPETITION club"});
        QCOMPARE(fixture.alarms[0].count, 3);
        // The date text names the oldest occurrence passed, the one stored in the record.
        QCOMPARE(fixture.alarms[0].dateText, QStringLiteral("Saturday, April.20"));
        QCOMPARE(text(appointmentMoment(fixture.reminders.records()[0])), QStringLiteral("2024-05-11 10:00"));
    }

    void nothingIsRaisedDuringASearch()
    {
        TTimerFixture fixture;
        fixture.setRecords({"2024-05-10 10:00 POPUP ATDATE subject:x"}, "2024-05-10 10:00");
        fixture.searching = true;
        // A running search suppresses raising, and the tick stops the timer. The second tick then
        // does not fire at all.
        fixture.tick();
        QVERIFY(fixture.alarms.empty());
        QVERIFY(!fixture.running);
        fixture.tick();
        QVERIFY(fixture.alarms.empty());
        // The search ends; the next search of the list starts the timer again.
        fixture.searching = false;
        // Nothing restarts the timer by itself after a search; the pending event must be looked up
        // again.
        fixture.reminders.findNextReminderEvent();
        fixture.tick();
        QCOMPARE(fixture.alarmKinds(), QStringList{"ALARM x"});
    }

    void warningBeforeEveryOccurrence()
    {
        TTimerFixture fixture;
        // With days:1 the warning falls at 18:00 the day before, so the run starts an hour ahead
        // of it. Each week gives warning, alarm and repetition.
        fixture.setRecords({"2024-05-10 18:00 POPUP BOTH days:1 WEEKLY subject:choir"}, "2024-05-09 17:00");
        fixture.tickUntil(dateTime("2024-05-17 19:00"), 60);
        QCOMPARE(fixture.alarmKinds(), QStringList({"VORALARM choir", "ALARM choir", "REPETITION choir",
                                                    "VORALARM choir", "ALARM choir", "REPETITION choir"}));
        // The second warning, the fourth call, names the occurrence it warns about, May 17.
        QCOMPARE(fixture.alarms[3].dateText, QStringLiteral("Friday, May.17"));
    }

    void timerToolGetsTheSubjectAsOneArgument_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("text");
        // Each kind gets its own prefix ahead of the subject: Soon for the warning, Now at the
        // date, Missed afterwards.
        QTest::newRow("warning") << "2024-05-10 10:00 BRISKO BEFORE hours:1" << "2024-05-10 09:00" << "-sSoon:_";
        QTest::newRow("alarm") << "2024-05-10 10:00 BRISKO ATDATE" << "2024-05-10 10:00" << "-sNow:_";
        QTest::newRow("missed") << "2024-05-10 10:00 BRISKO ATDATE" << "2024-05-10 11:00" << "-sMissed:_";
    }
    void timerToolGetsTheSubjectAsOneArgument()
    {
        QFETCH(QString, record);
        QFETCH(QString, now);
        QFETCH(QString, text);
        // Quotes, shell syntax and a newline must reach the tool unchanged as part of one
        // argument.
        const QString subject = QStringLiteral("Call \"Bob\"; 'now' $(rm -rf ~) `id` & | > x\nsecond line");
        TRecordingLauncher launcher;
        TTimerFixture fixture;
        // The trailing space in the tool path is removed before the launch, as the expected
        // program name shows.
        fixture.toolPath = QStringLiteral("/opt/folivo/Plugins/Brisko-Timer ");
        fixture.setRecords({record}, now);
        fixture.reminders.records()[0].reminderSubject = subject;
        fixture.timer.tmrReminderTimer();
        QCOMPARE(launcher.started, QStringList{"/opt/folivo/Plugins/Brisko-Timer"});
        QCOMPARE(launcher.argumentLists[0], QStringList({"-t0", text + subject}));
        // BRISKO records go only to the external tool, never to ShowAlarm.
        QVERIFY(fixture.alarms.empty());
    }

    // The real launcher, no shell between: the started program sees the subject as one argument.
    void startedTimerToolReceivesTheSubjectVerbatim()
    {
        const QString subject = QStringLiteral("He said \"stop\"; echo $(id) `id` 'x' && rm *\nline two \u00e9");
        TTimerFixture fixture;
        const QString received = fixture.dir.filePath("arguments");
        // These variables tell the helper program named by FV_ARGUMENT_ECHO where to write the
        // arguments it receives.
        qputenv("FV_ARGUMENT_ECHO_FILE", received.toLocal8Bit());
        qputenv("FV_ARGUMENT_ECHO_PARTIAL", fixture.dir.filePath("arguments.part").toLocal8Bit());
        fixture.toolPath = QStringLiteral(FV_ARGUMENT_ECHO);
        fixture.setRecords({"2024-05-10 10:00 BRISKO ATDATE"}, "2024-05-10 10:00");
        fixture.reminders.records()[0].reminderSubject = subject;
        fixture.timer.tmrReminderTimer();
        // The helper runs detached, so the test polls for up to 10 s until its output file
        // appears.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);
        QFile file(received);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The helper ends every argument with a NUL, so splitting leaves one empty element at the
        // end.
        QList<QByteArray> arguments = file.readAll().split('\0');
        QCOMPARE(arguments.takeLast(), QByteArray());  // after the last NUL
        QCOMPARE(arguments, QList<QByteArray>({"-t0", ("-sNow:_" + subject).toUtf8()}));
    }

    void exitQuestion_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("asked");
        // Only whole hours count. From 12:40 to 23:30 the hours are 12 and 23, 11 apart, so
        // nothing is asked. From 13:59 the hours are 13 and 23, 10 apart, so the question comes.
        QTest::newRow("11 hours ahead") << "2024-05-10 23:30 POPUP ATDATE" << "2024-05-10 12:40" << false;
        QTest::newRow("10 hours ahead, minutes not counted") << "2024-05-10 23:30 POPUP ATDATE" << "2024-05-10 13:59"
                                                             << true;
        // Across midnight, 15:00 to 01:00 is 10 hours and is asked; 02:00 is 11 hours and is not.
        QTest::newRow("tomorrow 01:00 at 15:00") << "2024-05-11 01:00 POPUP ATDATE" << "2024-05-10 15:00" << true;
        QTest::newRow("tomorrow 02:00 at 15:00") << "2024-05-11 02:00 POPUP ATDATE" << "2024-05-10 15:00" << false;
        QTest::newRow("same hour") << "2024-05-10 13:10 POPUP ATDATE" << "2024-05-10 13:50" << true;
        QTest::newRow("in two days") << "2024-05-12 01:00 POPUP ATDATE" << "2024-05-10 23:00" << false;
        // A pending repetition also counts as a reason to ask; a record with nothing pending does
        // not.
        QTest::newRow("repetition soon") << "2024-05-10 14:00 OFF WEEKLY" << "2024-05-10 13:00" << true;
        QTest::newRow("nothing pending") << "2024-05-10 14:00 OFF NONE" << "2024-05-10 13:00" << false;
    }
    void exitQuestion()
    {
        QFETCH(QString, record);
        QFETCH(QString, now);
        QFETCH(bool, asked);
        // Each answer runs against a fresh fixture, so queued answers and recorded questions never
        // carry over between passes.
        for (const TAnswer answer : {TAnswer::Yes, TAnswer::No, TAnswer::Failed}) {
            TTimerFixture fixture;
            fixture.setRecords({record + " subject:dentist"}, now);
            fixture.context.scripted.queueAnswer(answer);
            const TExitAnswer result = fixture.timer.doNotCloseWatchDate();
            const QStringList questions = fixture.context.scripted.texts(TScriptedTalk::TKind::Question);
            QCOMPARE(questions.size(), asked ? 1 : 0);
            if (!asked) {
                QCOMPARE(result, TExitAnswer::Exit);
                continue;
            }
            // Takes the HH:mm part of the record text, characters 11 to 15.
            const QString time = record.mid(11, 5);
            const QString opening = record.contains("OFF") ? "There is a repetition date soon:\r\n"
                                                           : "You wanted to be reminded to a date:\r\n";
            QCOMPARE(questions[0], opening + "At " + time +
                                       " o'clock dentist\r\nDo you want Folivo to stay in the background and "
                                       "remind you?");
            // Yes keeps the program running, No lets it exit, and a failed question gives Failed.
            QCOMPARE(result, answer == TAnswer::Yes  ? TExitAnswer::Stay
                             : answer == TAnswer::No ? TExitAnswer::Exit
                                                     : TExitAnswer::Failed);
        }
    }
    void exitWithoutAppointmentsStopsTheTimer()
    {
        TTimerFixture fixture;
        fixture.running = true;
        // With no appointments nothing is asked, and the timer is stopped even though it was
        // running.
        QCOMPARE(fixture.timer.doNotCloseWatchDate(), TExitAnswer::Exit);
        QVERIFY(!fixture.running);
    }

    void emptySlotRaisesNothing()
    {
        TTimerFixture fixture;
        // Records with year 0 or a negative year yield no next event.
        fixture.setRecords({"0-05-10 10:00 POPUP ATDATE WEEKLY", "-3-01-01 10:00 POPUP ATDATE"}, "2024-05-10 10:00");
        QVERIFY(!fixture.reminders.nextEvent());
        fixture.timer.tmrReminderTimer();
        QVERIFY(fixture.alarms.empty());
        // Looking for events leaves the empty year untouched.
        QCOMPARE(fixture.reminders.records()[0].reminderYear, 0);  // not "repaired" into 1900
    }

    void stuckRepetitionIsReportedOnceAndBlocksNothing()
    {
        TTimerFixture fixture;
        // The first record cannot be moved forward, as the reported error shows. The second, five
        // minutes later, must still raise its alarm.
        fixture.setRecords({"2024-05-01 09:00 OFF WEEKLY detail:0 subject:broken",
                            "2024-05-10 10:05 POPUP ATDATE subject:later"},
                           "2024-05-10 10:00");
        fixture.tickUntil(dateTime("2024-05-10 10:10"), 5);
        QCOMPARE(fixture.alarmKinds(), QStringList{"ALARM later"});
        // Twice a minute's worth of 5-second ticks, yet the error text appears only once.
        QCOMPARE(fixture.context.scripted.texts(TScriptedTalk::TKind::Error),
                 QStringList{"Problem with repetition of date: \r\nbroken"});
    }

    // fvtool's agenda and the timer of a program left running, on the same records.
    void agendaListsWhatTheTimerRaises()
    {
        // One record per case: a warning, a repetition passed over at start, a daily repetition, a
        // missed date, the external tool, a monthly alarm and an empty year.
        const QStringList records{
            "2024-05-10 18:00 POPUP BOTH days:1 WEEKLY subject:choir",
            // Stored a week back at the minute of now: the advance passes over now.
            "2024-05-03 10:00 OFF WEEKLY subject:passed-over",
            "2024-05-09 07:30 OFF DAILY detail:2 subject:pills",
            "2024-05-08 09:00 POPUP ATDATE subject:missed",
            "2024-05-11 12:00 BRISKO BOTH hours:2 subject:call",
            "2024-05-12 08:00 POPUP ATDATE MONTHLY subject:rent",
            "0-05-11 09:00 POPUP ATDATE subject:slot",
        };
        const QString start = "2024-05-10 10:00";
        const int days = 10;
        TRecordingLauncher launcher;
        TTimerFixture fixture;
        fixture.toolPath = QStringLiteral("/opt/folivo/Plugins/Brisko-Timer");
        fixture.setRecords(records, start);
        // Ten days at 5-second ticks is 172,800 ticks.
        fixture.tickUntil(dateTime(start).addDays(days), 5);

        QStringList fromTimer;
        // Turns the notices into agenda-style lines. Any kind other than Warning or Missed becomes
        // "date".
        for (const auto& [notice, when] : fixture.notices) {
            const char* kind = notice.kind == TReminderNoticeKind::Warning  ? "warning"
                               : notice.kind == TReminderNoticeKind::Missed ? "missed"
                                                                            : "date";
            // Catch-up repetitions for occurrences before the start fall outside the agenda
            // window, so they are skipped.
            if (notice.kind == TReminderNoticeKind::Repetition && notice.occurrence < at(start))
                continue;
            const QString line = text(notice.occurrence) + u'\t' + QLatin1String(kind) + u'\t' +
                                 notice.record.reminderSubject.toString();
            // Duplicates are dropped and both lists are sorted, since only the set of lines is
            // compared.
            if (!fromTimer.contains(line))
                fromTimer << line;
        }
        fromTimer.sort();
        QStringList agenda = agendaLines(appointments(records), at(start), days);
        agenda.sort();
        QCOMPARE(agenda, fromTimer);
        // The cases that once differed.
        QVERIFY(!agenda.contains("2024-05-10 10:00\tdate\tpassed-over"));
        QVERIFY(agenda.contains("2024-05-17 10:00\tdate\tpassed-over"));
        QVERIFY(agenda.contains("2024-05-16 18:00\twarning\tchoir"));
        QVERIFY(agenda.contains("2024-05-17 18:00\tdate\tchoir"));
        QVERIFY(!agenda.join(u'\n').contains("slot"));
        // The call record has hours:2 and BOTH, so the tool is started twice: two hours before
        // with Soon, then at the date with Now.
        QCOMPARE(launcher.argumentLists, QList<QStringList>({{"-t0", "-sSoon:_call"}, {"-t0", "-sNow:_call"}}));
    }
};

QTEST_GUILESS_MAIN(ReminderTimerTest)
#include "ReminderTimerTest.moc"
