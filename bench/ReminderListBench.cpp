// The reminder list over 10,000 appointments: the rebuild of all rows
// (refreshReminder), the header double-click that fits every column to its
// widest text, and the rebuild of the preview strip that the reminder timer
// runs every five seconds while it counts minutes. Each is set against a
// baseline of the same run: copying the records, measuring every subject
// once, and formatting one time text.

#include "BenchRatios.h"
#include "LoadSaveReminder.h"
#include "reminder/Occurrences.h"
#include "reminder/PreviewDate.h"
#include "reminder/ReminderPanel.h"
#include "reminder/ReminderRows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTableView>

#include <memory>

namespace {

// A fixed moment, so the rows and the preview strip come out the same in every run.
const QDateTime kNow(QDate(2024, 3, 13), QTime(14, 30));
constexpr int kCount = 10000;

// 10,000 records at 20 per day cover 500 days from kNow; record 45 falls two days on, at 20:45,
// with a popup alarm.
ReminderRecords makeRecords()
{
    ReminderRecords records;
    records.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const QDate date = kNow.date().addDays(i / 20);
        TReminderDataRecord r;
        r.reminderYear = date.year();
        r.reminderMonth = uint8_t(date.month());
        r.reminderDay = uint8_t(date.day());
        r.reminderHour = uint8_t(15 + i % 8);
        r.reminderMinute = uint8_t(i % 60);
        r.reminderSubject = QStringLiteral("Appointment number %1 with a longer subject").arg(i);
        r.reminderLocation = QStringLiteral("Room %1").arg(i % 40);
        r.reminderPriority = i % 3 == 0 ? QStringLiteral("High") : QStringLiteral("Normal");
        r.reminderAlarmType = i % 2 ? TReminderAlarmType::POPUP : TReminderAlarmType::OFF;
        records.push_back(std::move(r));
    }
    return records;
}

const ReminderRecords& records()
{
    // Built once on the first call and shared by every benchmark, so all of them measure the same
    // list.
    static const ReminderRecords kRecords = makeRecords();
    return kRecords;
}

// Kept at namespace scope, so main can destroy the panel while QApplication still exists.
std::unique_ptr<TReminderPanel> shown;

// Created and shown on the first use, so every later benchmark works on a visible panel of the
// same size.
TReminderPanel& panel()
{
    if (!shown) {
        shown = std::make_unique<TReminderPanel>();
        shown->resize(900, 600);
        shown->show();
    }
    return *shown;
}

void copyRecords(benchmark::State& state)
{
    for (auto _ : state) {
        // The baseline for refreshReminder: copying every record once.
        ReminderRecords copy = records();
        benchmark::DoNotOptimize(copy.data());
    }
}

void refreshReminder(benchmark::State& state)
{
    // The rows are rebuilt from the records in every iteration; QLocale::c() keeps the texts
    // independent of the machine's locale.
    for (auto _ : state)
        panel().setRows(reminderRows(records(), kNow.date(), QLocale::c()));
}

void measureSubjects(benchmark::State& state)
{
    // The metrics come from the grid's font, so each subject is measured as the grid would draw
    // it.
    const QFontMetrics metrics(panel().grid()->font());
    for (auto _ : state) {
        int widest = 0;
        for (const TReminderDataRecord& r : records())
            widest = std::max(widest, metrics.horizontalAdvance(r.reminderSubject.toString()));
        benchmark::DoNotOptimize(widest);
    }
}

void fitColumns(benchmark::State& state)
{
    // The rows are set once outside the loop, so only the fitting is timed.
    panel().setRows(reminderRows(records(), kNow.date(), QLocale::c()));
    for (auto _ : state)
        panel().fitColumns();
}

void formatOneTime(benchmark::State& state)
{
    for (auto _ : state) {
        // The baseline for the preview strip, which is rebuilt every five seconds.
        QString text = formatTimeText(14, 32);
        benchmark::DoNotOptimize(text);
    }
}

void rebuildPreviewStrip(benchmark::State& state)
{
    for (auto _ : state) {
        TPreviewLook look = RefreshPreviewDate(records(), kNow, TPreviewMode::ALWAYSVISIBLE, QLocale::c());
        benchmark::DoNotOptimize(look);
    }
}

}  // namespace

BENCHMARK(copyRecords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(refreshReminder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(measureSubjects)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(fitColumns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(formatOneTime)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(rebuildPreviewStrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // With Repetitions(5), the names carry the repeats suffix and the _median aggregate, and those
    // are what the pairs refer to.
    TRatioReporter reporter({{"refreshReminder/repeats:5_median", "copyRecords/repeats:5_median"},
                             {"fitColumns/repeats:5_median", "measureSubjects/repeats:5_median"},
                             {"rebuildPreviewStrip/repeats:5_median", "formatOneTime/repeats:5_median"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The panel goes while the application object still exists.
    shown.reset();
    return 0;
}
