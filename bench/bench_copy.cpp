// Copying every row of the largest plan (32765 instalments): Ctrl+A, then the time from
// Ctrl+C to the clipboard holding the text and the HTML table. Target: 100 ms.
//   build/bench/bench_copy --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "ui/main_window.h"
#include "widgets/schedule_grid.h"
#include "window_bench.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

void copyLargestPlan(benchmark::State &state) {
    ui::MainWindow form;
    if (!ShowWithLargestPlanInputs(form, state)) {
        return;
    }
    QTest::mouseClick(form.findChild<QPushButton *>("monthlyButton1"), Qt::LeftButton);
    auto *grid = form.findChild<widgets::ScheduleGrid *>("scheduleGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);

    for (auto _ : state) {
        QGuiApplication::clipboard()->clear();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (data == nullptr || data->text().count(u'\n') != 32766 || !data->hasHtml()) {
            state.SkipWithError("the largest plan was not copied");
        }
    }
}
BENCHMARK(copyLargestPlan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
