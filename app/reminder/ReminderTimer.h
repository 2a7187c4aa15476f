#pragma once

#include "reminder/ReminderEvents.h"
#include "reminder/Reminders.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The handler of the reminder timer: every tick it acts on the one event the
// search holds, raising warnings, alarms and missed alarms and moving
// repeating appointments on with a notice. It also answers whether the
// program should stay in the background on exit because an appointment is
// near. The timer itself belongs to the main window; "now" comes from the
// appointment list's clock.

struct TReminderTimerHooks
{
    std::function<void()> startTimer;
    std::function<void()> stopTimer;
    // A full-text search is running: nothing is raised meanwhile.
    std::function<bool()> searchRunning;
    // The preview strip: it blinks while it shows a missed or imminent
    // appointment, and is rebuilt every tick while its text depends on the minute.
    std::function<bool()> previewBlink;
    std::function<bool()> previewLive;
    // Swaps the strip's background and font colours unless the mouse is over it.
    std::function<void()> swapPreviewColours;
    std::function<void()> RefreshPreviewDate;
    // The alarm window of the dialog library.
    std::function<void(const QString& kind, const QString& subject, const QString& dateText,
                       const QString& timeText, const QString& location, int repeatCount)>
        ShowAlarm;
    // The program of the timer plug-in slot, read afresh from the plug-in settings.
    std::function<QString()> timerToolPath;
    // Every notice raised, whatever its alarm type shows of it.
    std::function<void(const TReminderNotice&)> noticeRaised;
};

enum class TExitAnswer { Exit, Stay, Failed };

class TReminderTimer
{
public:
    // locale names the days and months of the notices; the default locale when empty.
    TReminderTimer(TReminders& reminders, TReminderTimerHooks hooks, std::optional<QLocale> locale = {});

    void tmrReminderTimer();
    // Raise one notification for the record at index, then search again.
    void startWarning(int index);
    void startAlarm(int index);
    void startMissedAlarm(int index);
    // Whether to end the program, to stay in the background for a near
    // appointment (the user said yes), or neither (the question failed).
    TExitAnswer doNotCloseWatchDate();
    // A hook the program must fill is empty: the names of those missing.
    QStringList missingHooks() const;

private:
    void actOn(const TNextEvent& event, const TMoment& now);
    void announceRepetition(const TReminderNotice& notice, const TReminderDataRecord& original);
    void notify(TReminderNoticeKind kind, int index);
    QString dateTextOf(TReminderNoticeKind kind, qint64 dayNumber) const;
    QLocale locale() const { return m_locale.value_or(QLocale()); }
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
    static bool ask(const std::function<bool()>& hook) { return hook && hook(); }

    TReminders& m_reminders;
    TReminderTimerHooks m_hooks;
    std::optional<QLocale> m_locale;
};
