// The largest plan the grid can hold, computed with every cell text.
//   build/bench/bench_schedule --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "calc/schedule.h"

#include <benchmark/benchmark.h>

namespace {

void largestPlan(benchmark::State &state) {
    for (auto _ : state) {
        loan::ScheduleResult r =
            loan::ComputeSchedule({"100000", "5", "2730.4"}, loan::ScheduleKind::Mensile,
                                  loan::PaymentTiming::EndOfPeriod, {});
        benchmark::DoNotOptimize(r.rows.data());
        if (r.rows.size() != 32765) {
            state.SkipWithError("the largest plan was not computed");
        }
    }
}
BENCHMARK(largestPlan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
