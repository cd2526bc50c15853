// The built program timed as a whole process, from starting it to its exit, for the
// command line's benchmarks. Every run writes a CSV plan of 100000 at 5 % a year,
// monthly, over `years`, to a file in a folder of its own (synced to disk, as every file
// the program writes), with `more` options after those.
#pragma once

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// One run per iteration; each iteration's time goes to the benchmark and, in
// milliseconds, to `times`.
inline void RunProgram(benchmark::State &state, const std::string &years,
                       const std::vector<std::string> &more, std::vector<double> &times) {
    char folder[] = "/tmp/bench_program.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string output = std::string(folder) + "/piano.csv";
    std::vector<std::string> arguments = {
        PIANORATE_PROGRAM, "--importo", "100000",    "--tasso", "5",        "--anni", years,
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
