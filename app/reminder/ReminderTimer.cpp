/*
 * Handles each tick of the reminder timer. A tick stops the timer, blinks the preview strip, and,
 * when the list holds a next event, has records and no search is running, lets actOnReminderEvent
 * decide what is due at the current moment. actOn turns the resulting notice into one of three
 * things: an alarm window, a launch of the timer tool, or an advanced and saved repetition. The
 * timer is started again only inside that acting branch. doNotCloseWatchDate separately answers,
 * for the record of the held event, whether the program should stay in the background on exit.
 */
#include "reminder/ReminderTimer.h"
#include "HookCheck.h"

#include "AppMessages.h"
#include "ProcessLauncher.h"

TReminderTimer::TReminderTimer(TReminders& reminders, TReminderTimerHooks hooks, std::optional<QLocale> locale)
    : m_reminders(reminders), m_hooks(std::move(hooks)), m_locale(std::move(locale))
{
}

QStringList TReminderTimer::missingHooks() const
{
    // noticeRaised is for those who listen; every other hook is the program's to fill.
    THookCheck check;
    check(bool(m_hooks.startTimer), "startTimer");
    check(bool(m_hooks.stopTimer), "stopTimer");
    check(bool(m_hooks.searchRunning), "searchRunning");
    check(bool(m_hooks.previewBlink), "previewBlink");
    check(bool(m_hooks.previewLive), "previewLive");
    check(bool(m_hooks.swapPreviewColours), "swapPreviewColours");
    check(bool(m_hooks.RefreshPreviewDate), "RefreshPreviewDate");
    check(bool(m_hooks.ShowAlarm), "ShowAlarm");
    check(bool(m_hooks.timerToolPath), "timerToolPath");
    return check.unset();
}

void TReminderTimer::tmrReminderTimer()
{
    // The only start in this file is in the acting branch below, so a tick with no event, no
    // records or a running search leaves the timer stopped here.
    call(m_hooks.stopTimer);
    // The strip blinks on every tick, whether or not an event is due.
    if (ask(m_hooks.previewBlink))
        call(m_hooks.swapPreviewColours);
    const std::optional<TNextEvent> event = m_reminders.nextEvent();
    if (event && !m_reminders.records().empty() && !ask(m_hooks.searchRunning)) {
        // Taken once, so actOn and the repetition check below compare against the same moment.
        const TMoment now = momentFromDateTime(m_reminders.now());
        actOn(*event, now);
        // A repetition still ahead: look again, the list may have changed under it.
        const std::optional<TNextEvent>& next = m_reminders.nextEvent();
        if (next && next->kind == nekRepetition && next->moment() >= now)
            m_reminders.findNextReminderEvent();
        call(m_hooks.startTimer);
    }
    if (ask(m_hooks.previewLive))
        call(m_hooks.RefreshPreviewDate);
}

void TReminderTimer::actOn(const TNextEvent& event, const TMoment& now)
{
    // A repetition moves the record on in place; the file knows it as it was.
    std::optional<TReminderDataRecord> original;
    if (event.index >= 0 && event.index < int(m_reminders.records().size()))
        original = m_reminders.records()[size_t(event.index)];
    // A problem text is shown, but any notice that came with it is still handled.
    const TReminderTickResult result = actOnReminderEvent(m_reminders.records(), event, now);
    if (!result.problem.isEmpty())
        AppMessages::showError(result.problem);
    // No notice means nothing was raised: the strip is not refreshed and no new search runs here.
    if (!result.notice)
        return;
    const TReminderNotice& notice = *result.notice;
    // Listeners hear every notice, including repetitions, before its kind is handled.
    if (m_hooks.noticeRaised)
        m_hooks.noticeRaised(notice);
    switch (notice.kind) {
    case TReminderNoticeKind::Repetition:
        // If the index was out of range, no copy was taken and the advanced record also serves as
        // the original. The return skips the refresh and search below, because announceRepetition
        // refreshes the strip itself and the tick searches again for a repetition still ahead.
        announceRepetition(notice, original.value_or(notice.record));
        return;
    case TReminderNoticeKind::Warning:
        startWarning(notice.index);
        break;
    case TReminderNoticeKind::Alarm:
        startAlarm(notice.index);
        break;
    case TReminderNoticeKind::Missed:
        startMissedAlarm(notice.index);
        break;
    }
    call(m_hooks.RefreshPreviewDate);
    m_reminders.findNextReminderEvent();
}

void TReminderTimer::announceRepetition(const TReminderNotice& notice, const TReminderDataRecord& original)
{
    // The advanced record goes to its new place in the date order and is saved.
    m_reminders.DialogReminderRecord() = notice.record;
    // Gets the old and the new record so the entry can be found as it was stored and moved to its
    // new date.
    m_reminders.replaceReminderDate(notice.index, original, notice.record);
    m_reminders.saveReminder();
    call(m_hooks.RefreshPreviewDate);
    // The window receives notice.steps as its repeat count; a missing ShowAlarm hook only skips
    // the window, since the record is already saved.
    try {
        if (m_hooks.ShowAlarm)
            m_hooks.ShowAlarm(alarmWindowKind(notice.kind), notice.record.reminderSubject.toString(),
                              repetitionDateText(notice.occurrence.date, locale()),
                              formatTimeText(notice.record.reminderHour, notice.record.reminderMinute),
                              notice.record.reminderLocation.toString(), notice.steps);
    } catch (...) {
        // A notice that cannot be shown is not worth stopping the reminder for.
    }
}

void TReminderTimer::startWarning(int index)
{
    notify(TReminderNoticeKind::Warning, index);
}

void TReminderTimer::startAlarm(int index)
{
    notify(TReminderNoticeKind::Alarm, index);
}

void TReminderTimer::startMissedAlarm(int index)
{
    notify(TReminderNoticeKind::Missed, index);
}

QString TReminderTimer::dateTextOf(TReminderNoticeKind kind, qint64 dayNumber) const
{
    switch (kind) {
    case TReminderNoticeKind::Warning:
        return warningDateText(dayNumber, locale());
    case TReminderNoticeKind::Alarm:
        return alarmDateText(dayNumber, locale());
    case TReminderNoticeKind::Missed:
        // A missed alarm's text is worded against today's date as well as the appointment's day.
        return missedDateText(dayNumber, momentFromDateTime(m_reminders.now()).date, locale());
    case TReminderNoticeKind::Repetition:
        return repetitionDateText(dayNumber, locale());
    }
    // Reached only for a kind that none of the cases handles.
    return QString();
}

void TReminderTimer::notify(TReminderNoticeKind kind, int index)
{
    try {
        ReminderRecords& records = m_reminders.records();
        if (index >= 0 && index < int(records.size())) {
            TReminderDataRecord& record = records[size_t(index)];
            const QString subject = record.reminderSubject.toString();
            // BRISKO starts the timer tool and POPUP opens the alarm window; any other alarm type
            // raises nothing visible.
            if (record.reminderAlarmType == TReminderAlarmType::BRISKO) {
                // Arguments, not a command line: the subject is never read by a shell.
                const QString program = m_hooks.timerToolPath ? m_hooks.timerToolPath().trimmed() : QString();
                // An empty or blank tool path launches nothing.
                if (!program.isEmpty())
                    processLauncher().startDetached(program, timerToolArguments(kind, subject));
            } else if (record.reminderAlarmType == TReminderAlarmType::POPUP && m_hooks.ShowAlarm) {
                // The record's date is repaired before appointmentMoment reads it for the date
                // text.
                repairDate(record);
                m_hooks.ShowAlarm(alarmWindowKind(kind), subject, dateTextOf(kind, appointmentMoment(record).date),
                                  formatTimeText(record.reminderHour, record.reminderMinute),
                                  record.reminderLocation.toString(), 0);
            }
        }
    } catch (...) {
        // One notification that fails must not keep the others from coming.
    }
    // Runs even when the index was out of range or the notification threw, so the next event is
    // always looked up again.
    m_reminders.findNextReminderEvent();
}

TExitAnswer TReminderTimer::doNotCloseWatchDate()
{
    // With no appointments left there is nothing to wait for, so the timer is stopped and the
    // program may end.
    if (m_reminders.records().empty()) {
        call(m_hooks.stopTimer);
        return TExitAnswer::Exit;
    }
    const std::optional<TNextEvent>& event = m_reminders.nextEvent();
    // No event, or one whose index falls outside the list, means exit; the timer is left as it is.
    if (!event || event->index < 0 || event->index >= int(m_reminders.records().size()))
        return TExitAnswer::Exit;
    const TReminderDataRecord& record = m_reminders.records()[size_t(event->index)];
    if (!exitQuestionNeeded(record, momentFromDateTime(m_reminders.now())))
        return TExitAnswer::Exit;
    switch (AppMessages::askQuestion(exitQuestionText(record))) {
    case TAnswer::Yes:
        return TExitAnswer::Stay;
    case TAnswer::No:
        return TExitAnswer::Exit;
    // A failed question is kept apart from No, so the caller neither stays nor exits on it.
    case TAnswer::Failed:
        break;
    }
    return TExitAnswer::Failed;
}
