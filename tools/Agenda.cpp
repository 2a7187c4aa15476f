/*
 * Lists what the reminder would raise in a time window without touching the database. agendaLines
 * copies the records, tags each copy with its index so entries keep their origin, clears their
 * reminded state, and adds single appointments that have no alarm at their date. simulateTimer
 * then drives findNextReminderEvent and actOnReminderEvent on the copies, jumping the clock to
 * each event until one lies past the end. The entries are deduplicated, sorted by moment and
 * origin, and formatted as tab-separated lines. runAgenda parses the command line, reads
 * ReminderData.xml, and prints lines to standard output and problems to standard error.
 */
#include "Agenda.h"

#include "GeneralHelperLibrary.h"
#include "reminder/ReminderEvents.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Largest value --days accepts; runAgenda rejects anything above it with exit code 2.
constexpr int kMostDays = 36600;

// One agenda line before formatting; kind points at a string literal, so entries compare kinds
// with qstrcmp rather than by pointer.
struct TAgendaEntry
{
    TMoment moment;
    const char* kind;
    QString subject;
    int origin;  // the record's place in the file
};

// Converts the day number to a calendar date and the minute of the day to hours and minutes:
// minute 605 gives 10:05.
QString momentText(const TMoment& moment)
{
    const TCivilDate date = civilDateOfDayNumber(moment.date);
    return QString::asprintf("%04lld-%02d-%02d %02d:%02d", static_cast<long long>(date.year), date.month, date.day,
                             moment.minute / 60, moment.minute % 60);
}

// The records carry their place in the file in a text the reminder never reads,
// so entries keep their origin while the simulated timer reorders the list.
int originOf(const TReminderDataRecord& record)
{
    return record.reminderFree1.toString().toInt();
}

// Linear search over the entries so far: an occurrence reached twice with the same kind, such as
// by its alarm and then its repetition notice, gives one line.
bool listed(const std::vector<TAgendaEntry>& entries, const TAgendaEntry& entry)
{
    return std::any_of(entries.begin(), entries.end(), [&entry](const TAgendaEntry& other) {
        return other.origin == entry.origin && other.moment == entry.moment && qstrcmp(other.kind, entry.kind) == 0;
    });
}

// Runs the reminder timer over the copies from now to end, the clock jumping
// from one event to the next as a program left running would see them.
void simulateTimer(ReminderRecords records, const TMoment& start, const TMoment& end,
                   std::vector<TAgendaEntry>& entries, QStringList* problems)
{
    TMoment now = start;
    // Origins already reported as stuck, so a record that findNextReminderEvent names again at
    // every step yields one problem message.
    std::vector<int> reported;
    for (;;) {
        std::vector<int> stuck;
        const std::optional<TNextEvent> event = findNextReminderEvent(records, now, &stuck);
        for (const int index : stuck) {
            const int origin = originOf(records[size_t(index)]);
            if (problems && std::find(reported.begin(), reported.end(), origin) == reported.end()) {
                reported.push_back(origin);
                problems->append(repetitionProblemText(records[size_t(index)]));
            }
        }
        if (!event)
            return;
        // A missed event is acted on at the current clock; a later one moves the clock to its
        // moment unless it lies past end, which finishes the run. An event at or before now is
        // acted on without moving the clock.
        if (event->kind != nekMissed && event->moment() > now) {
            if (event->moment() > end)
                return;
            now = event->moment();
        }
        const TReminderTickResult result = actOnReminderEvent(records, *event, now);
        if (!result.notice) {
            // Nothing to do at this minute: the timer would find it again a minute later.
            now = TMoment::fromTotalMinutes(now.totalMinutes() + 1);
            continue;
        }
        const TReminderNotice& notice = *result.notice;
        const QString subject = notice.record.reminderSubject.toString().replace(u'\t', u' ');
        TAgendaEntry entry{notice.occurrence, "date", subject, originOf(notice.record)};
        switch (notice.kind) {
        case TReminderNoticeKind::Warning:
            entry.kind = "warning";
            break;
        case TReminderNoticeKind::Missed:
            entry.kind = "missed";
            break;
        case TReminderNoticeKind::Alarm:
            break;
        case TReminderNoticeKind::Repetition:
            // The repetition reorders the records, which is why entries take their origin from the
            // tag rather than from notice.index.
            moveToDateOrder(records, notice.index);
            break;
        }
        // An occurrence announced by its alarm and then by its repetition is one date;
        // a repetition of an occurrence before now is not coming.
        if (notice.kind == TReminderNoticeKind::Repetition && notice.occurrence < start)
            continue;
        if (!listed(entries, entry))
            entries.push_back(entry);
    }
}

int agendaUsage()
{
    std::fprintf(stderr, "usage: fvtool agenda FOLDER [--now \"YYYY-MM-DD HH:MM\"] [--days N]\n");
    return 2;
}

}  // namespace

QStringList agendaLines(const ReminderRecords& records, const TMoment& now, int days, QStringList* problems)
{
    // End of the window in total minutes: --days 14 adds 14 × 1440 = 20160 minutes to now.
    const TMoment end = TMoment::fromTotalMinutes(now.totalMinutes() + qint64(days) * 1440);
    std::vector<TAgendaEntry> entries;
    ReminderRecords copies;
    copies.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        TReminderDataRecord copy = records[i];
        copy.reminderFree1 = QString::number(i);
        // Every copy starts as not yet alarmed, as right after a load, so alarms before now come
        // out as missed.
        copy.reminderHasBeenReminded = TReminderState::NOTALARMED;
        // A single appointment without an alarm at its date raises nothing, but is a date all the same.
        if (copy.reminderYear > 0 && copy.reminderRepetitionTerm == TReminderRepetitionTerm::NONE) {
            (void)warningMoment(copy);
            const TMoment at = appointmentMoment(copy);
            const bool alarmAtDate = copy.reminderAlarmType != TReminderAlarmType::OFF &&
                                     copy.reminderAlarmRepeat != TReminderAlarmTiming::BEFORE;
            // Only single appointments whose alarm is off or fires before the date are added here,
            // and only when their moment falls from now to end inclusive.
            if (!alarmAtDate && now <= at && at <= end)
                entries.push_back({at, "date", copy.reminderSubject.toString().replace(u'\t', u' '), int(i)});
        }
        copies.push_back(std::move(copy));
    }
    simulateTimer(std::move(copies), now, end, entries, problems);
    // Ties in moment go by origin, the record's place in the file; stable_sort keeps equal entries
    // in the order they were found.
    std::stable_sort(entries.begin(), entries.end(), [](const TAgendaEntry& a, const TAgendaEntry& b) {
        return a.moment < b.moment || (a.moment == b.moment && a.origin < b.origin);
    });
    QStringList lines;
    lines.reserve(qsizetype(entries.size()));
    for (const TAgendaEntry& entry : entries)
        lines << momentText(entry.moment) + u'\t' + QLatin1String(entry.kind) + u'\t' + entry.subject;
    return lines;
}

int runAgenda(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return agendaUsage();
    const QString folderArgument = arguments[0];
    QDateTime now = QDateTime::currentDateTime();
    int days = 14;
    // Options come in pairs after the folder; a trailing option without a value, or an unknown
    // one, prints the usage.
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return agendaUsage();
        const QString& value = arguments[i + 1];
        if (arguments[i] == QLatin1String("--now")) {
            now = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm"));
            if (!now.isValid()) {
                std::fprintf(stderr, "not a time (YYYY-MM-DD HH:MM): %s\n", qPrintable(value));
                return 2;
            }
        } else if (arguments[i] == QLatin1String("--days")) {
            bool ok = false;
            days = value.toInt(&ok);
            if (!ok || days < 0 || days > kMostDays) {
                std::fprintf(stderr, "not a number of days (0 to %d): %s\n", kMostDays, qPrintable(value));
                return 2;
            }
        } else {
            return agendaUsage();
        }
    }
    // The folder is checked only after every option has been parsed, so option errors are reported
    // first.
    if (!QFileInfo(folderArgument).isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", qPrintable(folderArgument));
        return 2;
    }

    const QString file =
        withTrailingSeparator(QFileInfo(folderArgument).absoluteFilePath()) + QStringLiteral("ReminderData.xml");
    ReminderRecords records;
    const TInternalLoadSaveState state = readReminderDataFile(file, 0, records);
    if (state != RESULT_LOADSAVEOKAY) {
        std::fprintf(stderr, "%s %s\n", qPrintable(loadStateName(state)), qPrintable(file));
        return 1;
    }
    QStringList problems;
    const QStringList lines = agendaLines(records, momentFromDateTime(now), days, &problems);
    for (const QString& problem : problems)
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
    // Lines are written as UTF-8 bytes; an empty agenda still exits with 0.
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
