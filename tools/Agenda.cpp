#include "Agenda.h"

#include "GeneralHelperLibrary.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Longest advance warning, so warnings of occurrences just after the end still show.
constexpr qint64 kLongestWarningDays = 14;
constexpr int kMostDays = 36600;

struct TAgendaEntry
{
    TMoment moment;
    const char* kind;
    QString subject;
};

QString momentText(const TMoment& moment)
{
    const TCivilDate date = civilDateOfDayNumber(moment.date);
    return QString::asprintf("%04lld-%02d-%02d %02d:%02d", static_cast<long long>(date.year), date.month, date.day,
                             moment.minute / 60, moment.minute % 60);
}

bool within(const TMoment& moment, const TMoment& from, const TMoment& to)
{
    return from <= moment && moment <= to;
}

void addRecordEvents(TReminderDataRecord record, const TMoment& now, const TMoment& end,
                     std::vector<TAgendaEntry>& entries, QStringList* problems)
{
    const QString subject = record.reminderSubject.toString().replace(u'\t', u' ');
    auto add = [&](const TMoment& moment, const char* kind) { entries.push_back({moment, kind, subject}); };
    auto addWarning = [&]() {
        if (const std::optional<TMoment> warning = warningMoment(record); warning && within(*warning, now, end))
            add(*warning, "warning");
    };
    auto reportStall = [&](const TAdvanceResult& result) {
        if (result.unusableDetail && problems)
            problems->append(repetitionProblemText(record));
    };

    repairDate(record);
    // A warning without a usable offset is an alarm at the date: settle that first.
    (void)warningMoment(record);
    const TReminderAlarmTiming timing = record.reminderAlarmRepeat;
    if (record.reminderAlarmType != TReminderAlarmType::OFF &&
        (timing == TReminderAlarmTiming::ATDATE || timing == TReminderAlarmTiming::BOTH) &&
        appointmentMoment(record) < now)
        add(appointmentMoment(record), "missed");

    if (record.reminderRepetitionTerm == TReminderRepetitionTerm::NONE) {
        if (within(appointmentMoment(record), now, end))
            add(appointmentMoment(record), "date");
        addWarning();
        return;
    }
    // First the occurrence not before now, then one occurrence after another.
    TAdvanceResult result = advanceRepetition(record, TMoment::fromTotalMinutes(now.totalMinutes() - 1));
    if (result.stalled) {
        reportStall(result);
        return;
    }
    const TMoment lastWarned = TMoment{end.date + qint32(kLongestWarningDays), end.minute};
    for (TMoment at = appointmentMoment(record); at <= lastWarned; at = appointmentMoment(record)) {
        if (at <= end)
            add(at, "date");
        addWarning();
        result = advanceRepetition(record, at);
        if (result.stalled) {
            reportStall(result);
            return;
        }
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
    const TMoment end = TMoment::fromTotalMinutes(now.totalMinutes() + qint64(days) * 1440);
    std::vector<TAgendaEntry> entries;
    for (const TReminderDataRecord& record : records)
        addRecordEvents(record, now, end, entries, problems);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TAgendaEntry& a, const TAgendaEntry& b) { return a.moment < b.moment; });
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
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
