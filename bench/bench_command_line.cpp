// The command line as a whole process: the largest plan (32765 instalments) written as
// CSV to a file, synced to disk as every file the program writes, from starting the
// program to its exit. Target: 30 ms, and at least 50 times faster than a spreadsheet
// engine computing the same plan, which the benchmark runs after its own figures when
// the yardstick is there (../shared/bench/peer_spreadsheet.sh beside the sources, or
// PIANORATE_PEER_SCRIPT; it needs Gnumeric's ssconvert). Beside it, the same plan with
// the bank's terms: a first due date (a column of dates), upfront costs (the TAEG by
// its sum) and 100 prepayments, which should stay close to the plain plan's time.
//   build/bench/bench_command_line --benchmark_repetitions=10
//   --benchmark_report_aggregates_only=true
#include "program_run.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

// The duration of the largest plan: 32765 monthly instalments.
constexpr const char *kLargestPlanYears = "2730.4";

// Every iteration's time in milliseconds, over all repetitions, for the comparisons.
std::vector<double> &Times() {
    static std::vector<double> times;
    return times;
}
std::vector<double> &BankTermsTimes() {
    static std::vector<double> times;
    return times;
}

void largestPlanAsCsv(benchmark::State &state) {
    RunProgram(state, kLargestPlanYears, {}, Times());
}
BENCHMARK(largestPlanAsCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A due date column, the TAEG with costs, and 100 prepayments of 100 spread over the
// plan (instalments 300, 600, ..., 30000).
void largestPlanWithBankTermsAsCsv(benchmark::State &state) {
    std::vector<std::string> terms = {"--prima-scadenza", "2025-01-31", "--spese-iniziali", "1500"};
    for (int k = 1; k <= 100; ++k) {
        terms.emplace_back("--anticipo");
        terms.push_back("100@" + std::to_string(300 * k));
    }
    RunProgram(state, kLargestPlanYears, terms, BankTermsTimes());
}
BENCHMARK(largestPlanWithBankTermsAsCsv)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The spreadsheet engine's median for the same plan, in milliseconds, or a negative
// number when the yardstick or the engine is not there.
double PeerMilliseconds(std::string &said) {
    const char *given = std::getenv("PIANORATE_PEER_SCRIPT"); // NOLINT(concurrency-mt-unsafe)
    const std::string script = given != nullptr ? given : PEER_SPREADSHEET_SCRIPT;
    if (!std::filesystem::exists(script) || std::system("command -v ssconvert >/dev/null") != 0) {
        said = "not run: needs " + script + " and ssconvert (package gnumeric)";
        return -1;
    }
    FILE *peer = popen(("bash '" + script + "' 2>&1").c_str(), "r");
    if (peer == nullptr) {
        said = "could not be started";
        return -1;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), peer) != nullptr) {
        said += buffer.data();
    }
    pclose(peer);
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back())) != 0) {
        said.pop_back();
    }
    std::smatch median;
    if (!std::regex_search(said, median, std::regex("median ([0-9]+) ms"))) {
        return -1;
    }
    return std::stod(median[1]);
}

void ReportPeer() {
    if (Times().empty()) {
        return;
    }
    const double ours = Median(Times());
    std::string said;
    std::printf("\nThe largest plan as CSV to a file, whole process, synced:\n"
                "  pianorate:          median %.1f ms (target 30 ms)\n",
                ours);
    if (!BankTermsTimes().empty()) {
        const double bank = Median(BankTermsTimes());
        std::printf("  with a due date, costs and 100 prepayments: median %.1f ms "
                    "(%.2f times the plain plan's)\n",
                    bank, bank / ours);
    }
    const double peer = PeerMilliseconds(said);
    if (peer < 0) {
        std::printf("  spreadsheet engine: %s\n", said.c_str());
        return;
    }
    std::printf("  spreadsheet engine: median %.0f ms\n"
                "  pianorate is %.0f times faster (target: at least 50)\n"
                "  (the engine's own line: %s)\n",
                peer, peer / ours, said.c_str());
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportPeer();
    return 0;
}
