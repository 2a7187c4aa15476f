// The category file scan of the search against a plain read of the same file:
// the scan is meant to cost little more than reading the bytes.
#include "BenchRatios.h"
#include "CategoryFile.h"
#include "LargeCategory.h"
#include "SearchScan.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString& benchFile()
{
    static QTemporaryDir dir;
    static QString file = [&]() {
        const QString name = dir.filePath("01-01-Category.nbw");
        QFile out(name);
        if (out.open(QIODevice::WriteOnly))
            out.write(writeCategoryFile(largeCategory(50, 4, 4000, false, 3)));
        return name;
    }();
    return file;
}

void rawRead(benchmark::State& state)
{
    const QString file = benchFile();
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray all = in.readAll();
        benchmark::DoNotOptimize(all.data());
        bytes += all.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(rawRead)->Name("read/file");

void scan(benchmark::State& state)
{
    const QString file = benchFile();
    const TSearchMatcher matcher(QStringLiteral("quixotry"));  // found nowhere: the whole file is scanned
    for (auto _ : state)
        benchmark::DoNotOptimize(checkCategoryForSearchWord(file, matcher));
}
BENCHMARK(scan)->Name("scan/file");

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{{"scan/file", "read/file"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
