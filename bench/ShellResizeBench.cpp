// Resizing the main window with the largest categories loaded (50 freeform
// pages of 8 to 64 fields): one step while the window is dragged (metrics,
// the window's elements, the page shown) and the full relayout when the drag
// ends (elements, fonts and every page). The ratio of the two and the growth
// with the number of fields are printed at the end; nothing is asserted.

#include "BenchRatios.h"
#include "CategoryFile.h"
#include "FormRun.h"
#include "LargeCategory.h"
#include "pages/MakePageDesign.h"
#include "pages/PageElements.h"
#include "shell/LayoutCoordinator.h"
#include "shell/WindowShell.h"
#include "workspace/Navigation.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFieldCounts[] = {8, 16, 32, 64};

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
        int category = 1;
        for (int fields : kFieldCounts) {
            QFile out(fx.dir.filePath(categoryFileName(1, category++)));
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(writeCategoryFile(largeCategory(50, fields, 200, true)));
        }
        fx.run = std::make_unique<TRun>();
        fx.run->start(fx.dir.path());
        fx.run->runStartUpStages();
        fx.run->form->resize(1400, 900);
        fx.run->form->show();
        return fx;
    }();
    return f;
}

TMainWindow& formWithFields(int fields)
{
    TMainWindow& form = *fixture().run->form;
    int category = 1;
    for (int count : kFieldCounts) {
        if (count == fields)
            break;
        ++category;
    }
    form.navigation().btnCategoryClick(category);
    // Every page built once, so the relayout meets real widgets.
    for (int tab = form.pageElements().pageCount() - 1; tab >= 0; --tab)
        form.pageElements().tabs()->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    return form;
}

void resizeStep(benchmark::State& state)
{
    TMainWindow& form = formWithFields(int(state.range(0)));
    form.shell().beginMoveOrSize();
    int delta = 1;
    for (auto _ : state) {
        form.resize(form.width() + delta, form.height() + delta);
        form.layoutCoordinator().rescaleLayout();
        // The page area follows through the settle timer; its handler runs here at once.
        form.layoutCoordinator().tmrSettleLayoutTimer();
        delta = -delta;
    }
    form.shell().endMoveOrSize();
}

void fullRelayout(benchmark::State& state)
{
    TMainWindow& form = formWithFields(int(state.range(0)));
    QWidget* notebook = form.findChild<QStackedWidget*>(QStringLiteral("nbkPages"));
    int delta = 1;
    for (auto _ : state) {
        form.resize(form.width() + delta, form.height() + delta);
        form.layoutCoordinator().rescaleLayout();
        for (int page = 1; page <= form.pageElements().pageCount(); ++page)
            makePageDesign(form.pageElements(), page, notebook->size());
        delta = -delta;
    }
}

// The end of a drag that changed the window's height enough to change the text
// zoom: the page in view is given the new percent, laid out and drawn at it
// (the other pages follow when they are shown).
void textZoomChange(benchmark::State& state)
{
    TMainWindow& form = formWithFields(int(state.range(0)));
    const int screenHeight = form.screen()->size().height();
    // Heights a tenth of the screen apart give different zoom percents.
    const int heights[] = {qMax(400, screenHeight * 7 / 10), qMax(500, screenHeight * 8 / 10)};
    int which = 0;
    for (auto _ : state) {
        form.resize(form.width(), heights[which]);
        form.layoutCoordinator().rescaleLayout();
        // The zoomed documents are laid out when drawn: draw the page in view.
        form.grab();
        which = 1 - which;
    }
}

}  // namespace

BENCHMARK(textZoomChange)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(resizeStep)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(fullRelayout)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    TRatioReporter reporter({{"fullRelayout/64/repeats:5_median", "resizeStep/64/repeats:5_median"},
                             {"resizeStep/64/repeats:5_median", "resizeStep/8/repeats:5_median"},
                             {"fullRelayout/64/repeats:5_median", "fullRelayout/8/repeats:5_median"},
                             {"fullRelayout/32/repeats:5_median", "fullRelayout/16/repeats:5_median"},
                             {"textZoomChange/64/repeats:5_median", "textZoomChange/8/repeats:5_median"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fixture().run->form->ExitFolivo(true);
    fixture().run.reset();
    return 0;
}
