// The command line as a whole process: the largest plan (32765 instalments) written as
// CSV to a file, from starting the program to its exit. Target: 30 ms.
//   build/bench/bench_command_line --benchmark_repetitions=10
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace {

void largestPlanAsCsv(benchmark::State &state) {
    char folder[] = "/tmp/bench_command_line.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string output = std::string(folder) + "/piano.csv";
    std::vector<std::string> arguments = {
        PIANORATE_PROGRAM, "--importo", "100000",    "--tasso", "5",        "--anni", "2730.4",
        "--frequenza",     "mensile",   "--formato", "csv",     "--output", output};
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
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::remove(output.c_str());
    rmdir(folder);
}
BENCHMARK(largestPlanAsCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
