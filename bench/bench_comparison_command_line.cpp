// The comparison table from the command line as a whole process: 41 rates by 41
// durations written as CSV to a file, synced to disk, from starting the program to its
// exit, against the plain plan of the same request (100000 at 5 % in 20 years, monthly)
// written the same way. Target: at most 1.5 times the plain plan's time.
//   build/bench/bench_comparison_command_line --benchmark_repetitions=10
//   --benchmark_report_aggregates_only=true
#include "program_run.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<double> &PlanTimes() {
    static std::vector<double> times;
    return times;
}
std::vector<double> &TableTimes() {
    static std::vector<double> times;
    return times;
}

// "a,b,...": `count` numbers from `first` in steps of `step`.
std::string List(double first, double step, int count) {
    std::string list;
    for (int k = 0; k < count; ++k) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", first + step * k);
        list += (k > 0 ? "," : "") + std::string(number);
    }
    return list;
}

void plainPlanAsCsv(benchmark::State &state) {
    RunProgram(state, "20", {}, PlanTimes());
}
BENCHMARK(plainPlanAsCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void comparisonTableAsCsv(benchmark::State &state) {
    RunProgram(state, "20",
               {"--confronto-tassi", List(3, 0.1, 41), "--confronto-anni", List(1, 1, 41)},
               TableTimes());
}
BENCHMARK(comparisonTableAsCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!PlanTimes().empty() && !TableTimes().empty()) {
        const double plan = Median(PlanTimes());
        const double table = Median(TableTimes());
        std::printf("\nWhole process, CSV to a file, synced:\n"
                    "  the plain plan (240 instalments): median %.1f ms\n"
                    "  the 41 x 41 comparison table:     median %.1f ms, %.2f times the plan's "
                    "(target: at most 1.5)\n",
                    plan, table, table / plan);
    }
    return 0;
}
