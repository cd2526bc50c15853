// The largest plan (32765 instalments) shown by the window: from the click on the
// monthly button to a grid that holds every row and has been painted. Target: 30 ms.
//   build/bench/bench_window --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "window_bench.h"

#include <benchmark/benchmark.h>

namespace {

void largestPlanShown(benchmark::State &state) {
    TimeLargestPlanShown(state);
}
BENCHMARK(largestPlanShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
