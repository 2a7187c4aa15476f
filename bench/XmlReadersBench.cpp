// Loading a large data file and reading its values, against reading the same
// bytes with QFile alone (the baseline of the same run).

#include "CodePage1252.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A storage context whose sleepMs returns at once, so any wait the storage code asks for adds
// nothing to the timings.
class TBenchContext : public TStorageContext
{
public:
    void sleepMs(int) override {}
};

// About 4 MB of value lines inside a root element.
QString writeLargeFile(const QTemporaryDir& dir)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                      QStringLiteral("<!-- Folivo Category 1.0 - Do not change! -->"),
                      QStringLiteral("<FolivoCategory>")};
    // 60000 value lines, numbered so no two are alike, between the opening and closing root tags.
    for (int i = 0; i < 60000; ++i) {
        lines << QStringLiteral("                    <FieldDecriptionLine>                = \"Line %1 of the "
                                "benchmark text\" </FieldDecriptionLine>")
                     .arg(i);
    }
    lines << QStringLiteral("</FolivoCategory>");
    const QString name = dir.filePath(QStringLiteral("large.nbw"));
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(CodePage1252::joinLines(lines));
    return name;
}

struct TFixture
{
    // Members are built in declaration order, so dir exists before writeLargeFile(dir) fills file;
    // the body then installs the context for the storage code the benchmarks call.
    TFixture() : file(writeLargeFile(dir)) { setStorageContext(&context); }
    TBenchContext context;
    QTemporaryDir dir;
    QString file;
};

// Built once, on first use, and shared by all three benchmarks so they read the same file.
TFixture& fixture()
{
    static TFixture f;
    return f;
}

// The baseline: the same bytes read with QFile alone, without parsing.
void BM_RawRead(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(fixture().file);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// A fresh list each iteration, so loadXmlFile never starts from lines left by an earlier run.
void BM_LoadXmlFile(benchmark::State& state)
{
    for (auto _ : state) {
        QStringList lines;
        benchmark::DoNotOptimize(loadXmlFile(fixture().file, QStringLiteral("FolivoCategory"), 0, lines));
    }
}
BENCHMARK(BM_LoadXmlFile)->Unit(benchmark::kMillisecond);

// Adds getXmlValueAsString on every loaded line; summing the sizes keeps the work from being
// optimised away, and the gap to BM_LoadXmlFile is the cost of reading the values.
void BM_LoadAndReadValues(benchmark::State& state)
{
    for (auto _ : state) {
        QStringList lines;
        loadXmlFile(fixture().file, QStringLiteral("FolivoCategory"), 0, lines);
        qsizetype total = 0;
        for (const QString& line : lines)
            total += getXmlValueAsString(line, QString()).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LoadAndReadValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
