// Switching between two categories of the largest size (50 freeform pages of
// 64 fields) in the main window until the first page of the other one is
// painted, with the category left clean and dirty (its save included). The
// baselines of the same run: a raw read plus write of the same bytes, and the
// widget floor, showing the same page layout with as many empty text fields.

#include "BenchRatios.h"
#include "CategoryFile.h"
#include "FormRun.h"
#include "LargeCategory.h"
#include "pages/PageElements.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"

#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

struct TFixture
{
    QTemporaryDir dir;
    QByteArray bytes;
    std::unique_ptr<TRun> run;
};

TFixture& fixture()
{
    static TFixture f = [] {
        TFixture fx;
        startedFolder(fx.dir);
        fx.bytes = writeCategoryFile(largeCategory(50, 64, 350, true));
        for (int category : {1, 2}) {
            QFile out(fx.dir.filePath(categoryFileName(1, category)));
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(fx.bytes);
        }
        fx.run = std::make_unique<TRun>();
        fx.run->start(fx.dir.path());
        fx.run->runStartUpStages();
        fx.run->form->resize(1200, 800);
        fx.run->form->show();
        return fx;
    }();
    return f;
}

void switchCategory(benchmark::State& state, bool dirty)
{
    TMainWindow& form = *fixture().run->form;
    int next = 2;
    for (auto _ : state) {
        if (dirty)
            form.runState().dirty.category = true;
        form.navigation().btnCategoryClick(next);
        QCoreApplication::processEvents();  // the first page is painted
        next = 3 - next;
    }
}

// The same after every page of the category left was shown once, as while
// browsing: those pages' widgets hold its content.
void switchAfterBrowsing(benchmark::State& state)
{
    TMainWindow& form = *fixture().run->form;
    int next = 2;
    for (auto _ : state) {
        state.PauseTiming();
        for (int tab = 0; tab < form.pageElements().pageCount(); ++tab)
            form.pageTabs().showPage(tab);
        form.pageTabs().showPage(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        form.navigation().btnCategoryClick(next);
        QCoreApplication::processEvents();  // the first page is painted
        next = 3 - next;
    }
}

void switchClean(benchmark::State& state)
{
    switchCategory(state, false);
}

void switchDirty(benchmark::State& state)
{
    switchCategory(state, true);
}

void rawReadWrite(benchmark::State& state)
{
    const QString source = fixture().dir.filePath(categoryFileName(1, 1));
    const QString target = fixture().dir.filePath("raw-write.bin");
    for (auto _ : state) {
        QFile in(source);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }
}

void widgetFloor(benchmark::State& state)
{
    QStackedWidget notebook;
    notebook.resize(1050, 740);
    notebook.show();
    for (auto _ : state) {
        auto* page = new QWidget(&notebook);
        for (int f = 0; f < 64; ++f) {
            auto* field = new QTextEdit(page);
            field->setGeometry((f % 8) * 130, (f / 8) * 90, 125, 85);
        }
        notebook.addWidget(page);
        notebook.setCurrentWidget(page);
        QCoreApplication::processEvents();
        notebook.removeWidget(page);
        delete page;
    }
}

}  // namespace

BENCHMARK(switchClean)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(switchDirty)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(rawReadWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(widgetFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
// Last: the pages it shows stay built for whatever runs after it.
BENCHMARK(switchAfterBrowsing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    TRatioReporter reporter({{"switchClean/repeats:5_median", "widgetFloor/repeats:5_median"},
                             {"switchDirty/repeats:5_median", "widgetFloor/repeats:5_median"},
                             {"switchClean/repeats:5_median", "rawReadWrite/repeats:5_median"},
                             {"switchDirty/repeats:5_median", "rawReadWrite/repeats:5_median"},
                             {"switchAfterBrowsing/repeats:5_median", "widgetFloor/repeats:5_median"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fixture().run->form->ExitFolivo(true);
    // The window goes while the application object still exists, not among the statics at exit.
    fixture().run.reset();
    return 0;
}
