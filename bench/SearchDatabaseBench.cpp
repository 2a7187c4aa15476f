// The search over a whole large database against grep on the same folder,
// all with a warm file cache:
//   grep/folder        grep -ril WORD FOLDER
//   search/program     the window's search from 01-01 until the hit in 03-20 is selected
//   search/fvtool      fvtool search FOLDER WORD as a whole process
//   search/notFound    the window's search for a word found nowhere: one full round
// The database is generated at the start (FV_BENCH_DB_MB megabytes, 200 by default)
// with the word planted in the last field of the last page of 03-20.

#include "BenchRatios.h"
#include "FormRun.h"
#include "LargeCategory.h"
#include "pages/Search.h"
#include "workspace/Navigation.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>

namespace {

const QString kWord = QStringLiteral("Quozzwy");  // none of its letters is a hex digit beyond the q

struct TFixture
{
    QTemporaryDir dir;
    std::unique_ptr<TRun> run;
};

TFixture& fixture()
{
    static TFixture f = [] {
        TFixture fx;
        startedFolder(fx.dir);
        const int sizeMb = qEnvironmentVariableIsSet("FV_BENCH_DB_MB") ? qEnvironmentVariableIntValue("FV_BENCH_DB_MB")
                                                                       : 200;
        // FV_BENCH_DB_FOLDER: a folder written by fv_generate_db --plant Quozzwy, copied in
        // instead of generating one (quicker when profiling).
        const QString given = qEnvironmentVariable("FV_BENCH_DB_FOLDER");
        qint64 bytes = 0;
        if (given.isEmpty()) {
            bytes = generateDatabase(fx.dir.path(), sizeMb, kWord);
        } else {
            for (const QFileInfo& file : QDir(given).entryInfoList({QStringLiteral("*.nbw"), QStringLiteral("Column?.xml")})) {
                QFile::remove(fx.dir.filePath(file.fileName()));
                QFile::copy(file.filePath(), fx.dir.filePath(file.fileName()));
                bytes += file.size();
            }
        }
        std::fprintf(stderr, "database: %lld bytes in 60 categories\n", (long long)bytes);
        fx.run = std::make_unique<TRun>();
        fx.run->start(fx.dir.path());
        fx.run->runStartUpStages();
        fx.run->form->resize(1200, 800);
        fx.run->form->show();
        return fx;
    }();
    return f;
}

void runProcess(benchmark::State& state, const QString& program, const QStringList& arguments, int expectedExit)
{
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(-1);
        if (process.exitCode() != expectedExit) {
            state.SkipWithError("unexpected exit code");
            break;
        }
    }
}

void grepFolder(benchmark::State& state)
{
    runProcess(state, QStringLiteral("grep"), {QStringLiteral("-ril"), kWord, fixture().dir.path()}, 0);
}

void fvtoolSearch(benchmark::State& state)
{
    runProcess(state, QStringLiteral(FV_DIST_DIR "/fvtool"), {QStringLiteral("search"), fixture().dir.path(), kWord},
               0);
}

// From 01-01, first page, as a user starting a search there.
void backToStart(TMainWindow& form)
{
    form.navigation().selectColumn(1);
    form.navigation().btnCategoryClick(1);
    QCoreApplication::processEvents();
}

void programSearch(benchmark::State& state, const QString& word, int expectedState)
{
    TMainWindow& form = *fixture().run->form;
    for (auto _ : state) {
        state.PauseTiming();
        backToStart(form);
        state.ResumeTiming();
        form.search().setSearchText(word);
        form.search().StartSearchClick();
        QCoreApplication::processEvents();  // the hit is painted
        if (form.search().searchState() != expectedState) {
            state.SkipWithError("the search did not end as expected");
            break;
        }
    }
}

void searchFound(benchmark::State& state)
{
    programSearch(state, kWord, kSearchFound);
}

void searchNotFound(benchmark::State& state)
{
    programSearch(state, QStringLiteral("Qyzzwvx"), kSearchIdle);
}

}  // namespace

BENCHMARK(grepFolder)->Name("grep/folder")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(searchFound)->Name("search/program")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(fvtoolSearch)->Name("search/fvtool")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(searchNotFound)->Name("search/notFound")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const char* locale = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : std::getenv("LANG");
    std::fprintf(stderr, "locale of grep: %s\n", locale ? locale : "(unset: C)");
    fixture();
    // The files were just written, so the cache is warm for every command; the
    // medians of five runs leave out a first run that still paid for anything.
    TRatioReporter reporter({{"search/program/iterations:1/repeats:5_median", "grep/folder/iterations:1/repeats:5_median"},
                             {"search/fvtool/iterations:1/repeats:5_median", "grep/folder/iterations:1/repeats:5_median"},
                             {"search/notFound/iterations:1/repeats:5_median", "grep/folder/iterations:1/repeats:5_median"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fixture().run->form->ExitFolivo(true);
    fixture().run.reset();
    return 0;
}
