// The comparison table in its widget: a table of 41 rates by 41 durations computed and
// shown, from the lists handed over to the table's cells painted (the model reset, the
// table with its headers painted into a picture of it). Target: 50 ms. Beside it, the same table
// computed alone, and with the TAEG, which is solved for in every cell.
//   build/bench/bench_comparison --benchmark_repetitions=10
//   --benchmark_report_aggregates_only=true
#include "calc/comparison.h"
#include "comparison/comparison_view.h"

#include <QPixmap>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

std::vector<double> Rates() {
    std::vector<double> rates;
    for (int k = 0; k <= 40; ++k) {
        rates.push_back(3 + 0.1 * k);
    }
    return rates;
}

std::vector<double> Years() {
    std::vector<double> years;
    for (int k = 1; k <= 41; ++k) {
        years.push_back(k);
    }
    return years;
}

loan::PlanRequest Request() {
    loan::PlanRequest request{"100000", "5", "20", loan::Frequency::Monthly,
                              loan::PaymentTiming::EndOfPeriod};
    request.upfrontCosts = 1500;
    return request;
}

void tableComputedAndShown(benchmark::State &state) {
    comparison::ComparisonView view;
    view.resize(1600, 1000); // a large window: about 20 x 13 cells in view
    view.setRequest(Request());
    view.show();
    const std::vector<double> rates = Rates();
    std::vector<double> years = Years();
    bool flip = false;
    for (auto _ : state) {
        // A different table each time, so nothing is left over from the one before.
        years.back() = flip ? 41 : 42;
        flip = !flip;
        view.setLists(rates, years);
        // The table with its headers painted, as the screen will show it.
        benchmark::DoNotOptimize(view.Table()->grab());
    }
    if (view.Model().rowCount() != 41 || view.Model().columnCount() != 41) {
        state.SkipWithError("the table is not 41 x 41");
    }
}
BENCHMARK(tableComputedAndShown)->Unit(benchmark::kMillisecond);

void tableComputed(benchmark::State &state, loan::ComparedValue value) {
    const std::vector<double> rates = Rates();
    const std::vector<double> years = Years();
    for (auto _ : state) {
        benchmark::DoNotOptimize(loan::Compare(Request(), rates, years, value));
    }
}
BENCHMARK_CAPTURE(tableComputed, instalment, loan::ComparedValue::Instalment)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tableComputed, taeg, loan::ComparedValue::Taeg)->Unit(benchmark::kMillisecond);

} // namespace
