// The comparison table from the command line as a whole process: 41 rates by 41
// durations written as CSV to a file, synced to disk, from starting the program to its
// exit, against the plain plan of the same request (100000 at 5 % in 20 years, monthly)
// written the same way. Target: at most 1.5 times the plain plan's time.
//   build/bench/bench_comparison_command_line --benchmark_repetitions=10
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::vector<double> &PlanTimes() {
    static std::vector<double> times;
    return times;
}
std::vector<double> &TableTimes() {
    static std::vector<double> times;
    return times;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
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

void Run(benchmark::State &state, const std::vector<std::string> &more,
         std::vector<double> &times) {
    char folder[] = "/tmp/bench_comparison.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string output = std::string(folder) + "/out.csv";
    std::vector<std::string> arguments = {
        PIANORATE_PROGRAM, "--importo", "100000",    "--tasso", "5",        "--anni", "20",
        "--frequenza",     "mensile",   "--formato", "csv",     "--output", output};
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
    }
    std::remove(output.c_str());
    rmdir(folder);
}

void plainPlanAsCsv(benchmark::State &state) {
    Run(state, {}, PlanTimes());
}
BENCHMARK(plainPlanAsCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void comparisonTableAsCsv(benchmark::State &state) {
    Run(state, {"--confronto-tassi", List(3, 0.1, 41), "--confronto-anni", List(1, 1, 41)},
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
