// The search that the reminder timer runs every five seconds, over lists of
// growing length (time per record should stay flat), and the advance of a
// daily appointment left more than a century behind.

#include "LoadSaveReminder.h"
#include "reminder/Occurrences.h"

#include <benchmark/benchmark.h>

namespace {

// 29 February 2024, 10:00.
constexpr TMoment kNow{45351, 600};

// A mix of what a long list holds: appointments with and without alarms,
// advance warnings and repetitions, in date order from a week back on.
ReminderRecords makeRecords(int64_t count)
{
    ReminderRecords records;
    records.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        TReminderDataRecord record;
        const TCivilDate date = civilDateOfDayNumber(kNow.date - 7 + i / 24);
        record.reminderYear = qint32(date.year);
        record.reminderMonth = uint8_t(date.month);
        record.reminderDay = uint8_t(date.day);
        record.reminderHour = uint8_t(i % 24);
        record.reminderMinute = uint8_t((i * 7) % 60);
        record.reminderSubject = QStringLiteral("Appointment %1").arg(i);
        record.reminderPriority = QStringLiteral("Normal");
        if (i % 3 == 0)
            record.reminderAlarmType = TReminderAlarmType::POPUP;
        if (i % 5 == 0) {
            record.reminderAlarmRepeat = TReminderAlarmTiming::BOTH;
            record.reminderAlarmBeforeDays = 1;
        }
        if (i % 4 == 0)
            record.reminderRepetitionTerm = TReminderRepetitionTerm::WEEKLY;
        records.push_back(std::move(record));
    }
    return records;
}

void BM_FindNextReminderEvent(benchmark::State& state)
{
    ReminderRecords records = makeRecords(state.range(0));
    for (auto _ : state) {
        std::optional<TNextEvent> event = findNextReminderEvent(records, kNow);
        benchmark::DoNotOptimize(event);
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_record"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindNextReminderEvent)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

void BM_AdvanceDailyFrom1900(benchmark::State& state)
{
    TReminderDataRecord start;
    start.reminderYear = 1900;
    start.reminderMonth = 1;
    start.reminderDay = 1;
    start.reminderHour = 8;
    start.reminderSubject = QStringLiteral("Take the pills");
    start.reminderRepetitionTerm = TReminderRepetitionTerm::DAILY;
    start.reminderRepetitionDetail = QStringLiteral("1");
    int steps = 0;
    for (auto _ : state) {
        TReminderDataRecord record = start;
        steps = advanceRepetition(record, kNow).steps;
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = steps;
    state.counters["per_step"] = benchmark::Counter(double(state.iterations()) * steps,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdvanceDailyFrom1900)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
