// The largest plan there can be: what a schedule button asks of the calculation.
//   build/bench/bench_schedule --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "calc/plan.h"

#include <benchmark/benchmark.h>

namespace {

void largestPlan(benchmark::State &state) {
    for (auto _ : state) {
        const loan::Plan plan = loan::ComputePlan({"100000", "5", "2730.4"});
        benchmark::DoNotOptimize(plan.instalments.data());
        if (plan.instalments.size() != 32765) {
            state.SkipWithError("the largest plan was not computed");
        }
    }
}
BENCHMARK(largestPlan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
