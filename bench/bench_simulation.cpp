// The "Simulazioni" window with the largest plan (32765 instalments), beside the main
// grid's time for the same plan in the same run. Target: within one frame (16.7 ms) of
// the main grid.
// - mainGridLargestPlan: the click on the monthly button to a painted grid (as
//   bench_window);
// - simulationOpened: F6 in a window that has never opened it to the whole
//   "Simulazioni" window built, computed (TAE and TAEG included) and painted;
// - simulationRecomputed: the window open, a new number of years to the plan computed
//   again and painted: what each pause in the typing costs.
//   build/bench/bench_simulation --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "simulation/simulation_window.h"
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

void mainGridLargestPlan(benchmark::State &state) {
    TimeLargestPlanShown(state);
}
BENCHMARK(mainGridLargestPlan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void simulationOpened(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        ui::MainWindow form;
        if (!ShowWithLargestPlanInputs(form, state)) {
            return;
        }
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form)) {
            state.SkipWithError("the window is not active");
            return;
        }
        form.findChild<QLineEdit *>("amountBox1")->setFocus();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(form.findChild<QLineEdit *>("amountBox1"), Qt::Key_F6);
        simulation::SimulationWindow *simulation = form.Simulation();
        if (simulation == nullptr) {
            state.SkipWithError("F6 did not open the window");
            return;
        }
        simulation->repaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (simulation->Grid().RowCount() != kLargestPlanRows) {
            state.SkipWithError("the largest plan was not shown");
        }
    }
}
BENCHMARK(simulationOpened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void simulationRecomputed(benchmark::State &state) {
    simulation::SimulationWindow window;
    loan::RequestTexts largest;
    largest.amount = "100000";
    largest.rate = "5";
    largest.years = "2730.4";
    window.SetRequest(largest);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window did not open");
        return;
    }
    auto *years = window.findChild<QLineEdit *>("yearsBox");
    bool trailingZero = false;
    for (auto _ : state) {
        years->setText(trailingZero ? "2730.40" : "2730.4");
        trailingZero = !trailingZero;
        QElapsedTimer clock;
        clock.start();
        window.ComputeNow();
        window.repaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (window.Grid().RowCount() != kLargestPlanRows) {
            state.SkipWithError("the largest plan was not shown");
        }
    }
}
BENCHMARK(simulationRecomputed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
