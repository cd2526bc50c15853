// The largest plan (32765 instalments) shown by the window: from the click on the
// monthly button to a grid that holds every row and has been painted. Target: 30 ms.
//   build/bench/bench_window --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "ui/main_window.h"
#include "widgets/schedule_grid.h"
#include "window_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

void largestPlanShown(benchmark::State &state) {
    ui::MainWindow form;
    if (!ShowWithLargestPlanInputs(form, state)) {
        return;
    }
    auto *years = form.findChild<QLineEdit *>("yearsBox1");
    auto *button = form.findChild<QPushButton *>("monthlyButton1");
    auto *grid = form.findChild<widgets::ScheduleGrid *>("scheduleGrid1");

    bool trailingZero = false;
    for (auto _ : state) {
        // Editing the years empties the grid, as it stands before a user's click.
        years->setText(trailingZero ? "2730.40" : "2730.4");
        trailingZero = !trailingZero;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        grid->viewport()->repaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (grid->RowCount() != 32767) {
            state.SkipWithError("the largest plan was not shown");
        }
    }
}
BENCHMARK(largestPlanShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
