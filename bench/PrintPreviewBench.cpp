// The print preview of the largest category the format allows (50 pages of 64
// fields, about 4 MB): building its document, and building and laying it out
// as the preview shows it, each against the program's LoadCategory of the same
// file in the same run. The longest pause between two progress steps says how
// often the progress bar can repaint while the document is built.

#include "BenchRatios.h"
#include "CategoryFile.h"
#include "CategoryPrintDocument.h"
#include "LargeCategory.h"
#include "RunState.h"
#include "StorageContext.h"
#include "pages/PageElements.h"
#include "workspace/CategoryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

class TQuietContext : public TStorageContext
{
public:
    void sleepMs(int) override {}
};

struct TFixture
{
    QTemporaryDir dir;
    QString file;
    qint64 bytes = 0;
};

TFixture& fixture()
{
    static TFixture f = [] {
        TFixture fx;
        fx.file = fx.dir.filePath("01-01-Category.nbw");
        const QByteArray bytes = writeCategoryFile(largeCategory(50, 64, 350, true));
        QFile out(fx.file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        fx.bytes = bytes.size();
        return fx;
    }();
    return f;
}

// The longest time between two progress steps of one build, in milliseconds.
struct TProgressGaps
{
    QElapsedTimer clock;
    qint64 longest = 0;
    void step()
    {
        longest = std::max(longest, clock.restart());
    }
};

void buildPreviewDocument(benchmark::State& state)
{
    qint64 longest = 0;
    for (auto _ : state) {
        QTextDocument document;
        TProgressGaps gaps;
        gaps.clock.start();
        TCategoryPrintDocument builder(document, [&gaps] { gaps.step(); });
        builder.build(fixture().file, 1, QStringLiteral("Large"));
        gaps.step();
        longest = std::max(longest, gaps.longest);
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.counters["longestStepMs"] = double(longest);
}

// Built into the preview editor and laid out at its width, as the user then sees it.
void buildAndLayOutPreview(benchmark::State& state)
{
    QTextEdit preview;
    preview.resize(1000, 700);
    for (auto _ : state) {
        TCategoryPrintDocument builder(*preview.document());
        builder.build(fixture().file, 1, QStringLiteral("Large"));
        benchmark::DoNotOptimize(preview.document()->size());
    }
}

// The program's own load of the same category: its file read and the first page shown.
void loadCategory(benchmark::State& state)
{
    TRunState runState;
    QStackedWidget notebook;
    QTabBar tabs;
    TPageElements elements(&notebook, &tabs);
    TCategoryStore store(runState, elements);
    TCategoryStore::THooks hooks;
    hooks.fileName = []() { return fixture().file; };
    hooks.categoryName = []() { return QStringLiteral("Large"); };
    store.setHooks(hooks);
    notebook.resize(800, 700);
    notebook.show();
    for (auto _ : state) {
        store.LoadCategory();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(notebook.currentWidget());
    }
}

// Reading and parsing the file into records, without any widget.
void parseToRecords(benchmark::State& state)
{
    for (auto _ : state) {
        TCategoryRecord record;
        benchmark::DoNotOptimize(loadCategoryFile(fixture().file, record));
    }
}

}  // namespace

BENCHMARK(parseToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(loadCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(buildPreviewDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(buildAndLayOutPreview)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TQuietContext context;
    setStorageContext(&context);
    benchmark::Initialize(&argc, argv);
    std::printf("largest category: %lld bytes\n", (long long)fixture().bytes);
    TRatioReporter reporter({{"buildPreviewDocument", "loadCategory"},
                             {"buildAndLayOutPreview", "loadCategory"},
                             {"buildPreviewDocument_median", "loadCategory_median"},
                             {"buildAndLayOutPreview_median", "loadCategory_median"},
                             {"buildPreviewDocument", "parseToRecords"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setStorageContext(nullptr);
    return 0;
}
