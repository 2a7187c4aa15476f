// The largest category the format allows (50 freeform pages of 64 fields,
// about 4 MB): parsing it, showing its first page, saving it; each against
// reading or writing the same bytes with QFile in the same run.

#include "BenchRatios.h"
#include "CategoryFile.h"
#include "FileOperations.h"
#include "LargeCategory.h"
#include "RunState.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "pages/PageElements.h"
#include "workspace/CategoryStore.h"

#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

// A storage context whose sleepMs returns at once; main installs it, so any pause asked of it
// through sleepMs adds nothing to the timings.
class TQuietContext : public TStorageContext
{
public:
    void sleepMs(int) override {}
};

// Files shared by every benchmark; the temporary directory holds them and removes them when the
// static fixture is destroyed at exit.
struct TFixture
{
    QTemporaryDir dir;
    QString file;
    // The same bytes kept in memory, so the raw read and write baselines handle exactly what the
    // category code reads and saves.
    QByteArray bytes;
    // Keyed by page count, matching the Arg values of parseByPages.
    std::map<int, QString> byPages;  // smaller categories, to show the cost grows with content
};

// Built on the first call through a function-local static; main calls it before the benchmarks
// run, so the files are not generated inside a timed loop.
TFixture& fixture()
{
    static TFixture f = [] {
        TFixture fx;
        fx.file = fx.dir.filePath("01-01-Category.nbw");
        // The serialized bytes are written out verbatim, so the file on disk and the buffer are
        // identical.
        fx.bytes = writeCategoryFile(largeCategory(50, 64, 350, true));
        QFile out(fx.file);
        out.open(QIODevice::WriteOnly);
        out.write(fx.bytes);
        out.close();
        // The 50-page entry has the same content as the main file, so the page series ends at the
        // largest size.
        for (int pages : {10, 25, 50}) {
            const QString name = fx.dir.filePath(QStringLiteral("pages-%1.nbw").arg(pages));
            QFile part(name);
            part.open(QIODevice::WriteOnly);
            part.write(writeCategoryFile(largeCategory(pages, 64, 350, true)));
            fx.byPages[pages] = name;
        }
        return fx;
    }();
    return f;
}

void rawRead(benchmark::State& state)
{
    // The file is opened again in each iteration, so the cost of opening counts, as it does for
    // loadCategoryFile.
    for (auto _ : state) {
        QFile file(fixture().file);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.counters["bytes"] = double(fixture().bytes.size());
}

void parseToRecords(benchmark::State& state)
{
    for (auto _ : state) {
        TCategoryRecord record;
        // DoNotOptimize keeps the call's result, so the parse cannot be dropped as unused.
        benchmark::DoNotOptimize(loadCategoryFile(fixture().file, record));
    }
}

// What the window needs before it can show a category: its bytes, and the
// shown page read by itself (the whole file is read beside it on another thread).
void readShownPage(benchmark::State& state)
{
    for (auto _ : state) {
        QFile in(fixture().file);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        TCategoryPage page;
        benchmark::DoNotOptimize(readCategoryPage(bytes, 1, page));
    }
}

void parseByPages(benchmark::State& state)
{
    // For example, Arg(25) selects pages-25.nbw.
    const QString file = fixture().byPages[int(state.range(0))];
    for (auto _ : state) {
        TCategoryRecord record;
        benchmark::DoNotOptimize(loadCategoryFile(file, record));
    }
}

// A window's notebook with the store, laid out like fixed pages: the fields of
// the shown page are made visible.
struct TWindow
{
    TWindow()
    {
        // The elements get the notebook and tab bar, which are members built before the
        // constructor body runs; the store then gets references to state and elements.
        elements = std::make_unique<TPageElements>(&notebook, &tabs);
        store = std::make_unique<TCategoryStore>(state, *elements);
        TCategoryStore::THooks hooks;
        hooks.fileName = []() { return fixture().file; };
        hooks.categoryName = []() { return QStringLiteral("Large"); };
        // Lays out fields 1 to 64 of the page in an 8-wide grid and stops at the first field that
        // does not exist; field 9 goes to x 100, y 80.
        hooks.layoutPage = [this](int page) {
            for (int f = 1; f <= 64; ++f) {
                QTextEdit* field = elements->textField(page, f);
                if (!field)
                    break;
                field->setGeometry((f % 8) * 100, (f / 8) * 80, 95, 75);
                field->show();
            }
        };
        store->setHooks(hooks);
        notebook.resize(800, 700);
        // The notebook is shown, so layout and painting happen as in a visible window, even on the
        // offscreen platform.
        notebook.show();
    }
    // Members are destroyed in reverse order, so the store goes before the elements and state it
    // refers to.
    TRunState state;
    QStackedWidget notebook;
    QTabBar tabs;
    std::unique_ptr<TPageElements> elements;
    std::unique_ptr<TCategoryStore> store;
};

void loadFirstPageVisible(benchmark::State& state)
{
    TWindow window;
    for (auto _ : state) {
        window.store->LoadCategory();
        // Running pending events lets the paint of the shown page happen inside the timed
        // iteration.
        QCoreApplication::processEvents();  // the page is painted
        benchmark::DoNotOptimize(window.notebook.currentWidget());
    }
}

void rawWrite(benchmark::State& state)
{
    const QString target = fixture().dir.filePath("raw-write.bin");
    for (auto _ : state) {
        QFile file(target);
        // Truncate makes each iteration replace the whole file rather than write over an existing
        // one.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(fixture().bytes);
        file.close();
    }
}

void rawWriteDurable(benchmark::State& state)
{
    const QString target = fixture().dir.filePath("raw-write.bin");
    // Same target and bytes as rawWrite, so the two baselines differ only in how the file is
    // written.
    for (auto _ : state)
        writeFileDurably(target, fixture().bytes);
}

void saveCategory(benchmark::State& state)
{
    TWindow window;
    // The category is loaded once outside the loop, so only the saves are timed.
    window.store->LoadCategory();
    for (auto _ : state) {
        // The dirty flag is set again before each save, as an edit would leave it.
        window.state.dirty.category = true;
        window.store->SaveCategory();
    }
}

}  // namespace

BENCHMARK(rawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(parseToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(readShownPage)->Unit(benchmark::kMillisecond);
BENCHMARK(parseByPages)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFirstPageVisible)->Unit(benchmark::kMillisecond);
BENCHMARK(rawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(rawWriteDurable)->Unit(benchmark::kMillisecond);
BENCHMARK(saveCategory)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Set before QApplication is created, so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TQuietContext context;
    setStorageContext(&context);
    benchmark::Initialize(&argc, argv);
    // Calling fixture here builds the files before any benchmark starts.
    std::printf("largest category: %lld bytes\n", (long long)fixture().bytes.size());
    // Pairs of benchmark names, the first measured against the second, as the header describes.
    TRatioReporter reporter({{"parseToRecords", "rawRead"},
                             {"readShownPage", "rawRead"},
                             {"loadFirstPageVisible", "rawRead"},
                             {"saveCategory", "rawWrite"},
                             {"saveCategory", "rawWriteDurable"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Cleared before the context object on the stack goes out of scope.
    setStorageContext(nullptr);
    return 0;
}
