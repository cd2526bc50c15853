// The window's start-up, side by side with a bare Qt Widgets program built beside it
// (bench/bare_window.cpp: a main window with three line edits and a table), both started
// as whole processes on a virtual X server of the benchmark's own (Xvfb, 1920 x 1080), in
// alternating pairs (bare first, then the program first, and so on), so that a change in
// the machine's load falls on both alike. Each runs in a session of the benchmark's own,
// as on a desktop: a session bus and a runtime folder besides the display. A third
// program runs in turn with each pair: the same bare window loaded as the program loads
// its window, from a module (bench/bare_window_host.cpp), which shows what that way of
// loading costs by itself.
// - mapped: from starting the process to its main window mapped on the X server;
//   target: the program within 1.1 times the bare window's time;
// - ready: to the program's answer to a ping after that, its window's first paint done;
// - first F6: in the window just started (and idle), from the key to the second window
//   mapped (the "Simulazioni" window; the bare program's second window); repeated F6:
//   the same after closing that window; target: the first within twice the repeated.
// Besides each time on the clock, the processor time of the process when its window was
// mapped, which hardly depends on the machine's load.
//   build/bench/bench_startup --benchmark_repetitions=2 --benchmark_report_aggregates_only=true
#include "x_display.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

// One start of one program, in milliseconds.
struct StartTimes {
    double mapped = 0;
    double processorAtMap = 0;
    double ready = 0;
    double firstF6 = 0;
    double repeatedF6 = 0;
};

struct Program {
    const char *name;
    std::string path;
    std::vector<StartTimes> runs;
};

Program &Bare() {
    static Program program{"bare window", BARE_WINDOW_PROGRAM, {}};
    return program;
}
Program &PianoRate() {
    static Program program{"pianorate", PIANORATE_PROGRAM, {}};
    return program;
}
Program &BareModule() {
    static Program program{"bare module", BARE_WINDOW_HOST, {}};
    return program;
}

double Since(BenchClock::time_point start) {
    return Milliseconds(BenchClock::now() - start).count();
}

// What a desktop session gives a program: a display (virtual here, 1920 x 1080), a
// session bus and a runtime folder, each the benchmark's own.
struct Desktop {
    Desktop()
        : display("1920x1080x24") {
        char folder[] = "/tmp/bench_startup.XXXXXX";
        if (mkdtemp(folder) != nullptr) {
            runtime = folder;
        }
    }
    ~Desktop() {
        if (!runtime.empty()) {
            std::error_code error;
            std::filesystem::remove_all(runtime, error);
        }
    }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // Why the programs cannot be started here; empty when they can.
    std::string WhyNot() const {
        if (!display.Ready()) {
            return "no virtual display (package xvfb)";
        }
        if (bus.Address().empty()) {
            return "no session bus (package dbus-daemon)";
        }
        return runtime.empty() ? "no runtime folder" : "";
    }

    // The benchmark's environment in this session, on Qt's X11 platform.
    std::vector<std::string> Environment() const {
        std::vector<std::string> environment;
        for (char **variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            const std::string name = text.substr(0, text.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
                name != "DBUS_SESSION_BUS_ADDRESS" && name != "XDG_RUNTIME_DIR") {
                environment.push_back(text);
            }
        }
        environment.push_back("DISPLAY=" + display.Name());
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.Address());
        environment.push_back("XDG_RUNTIME_DIR=" + runtime);
        return environment;
    }

    VirtualDisplay display;
    SessionBus bus;
    std::string runtime;
};

// Waits until the process spends no processor time over 50 ms (at most 5 s).
void WaitUntilIdle(pid_t child) {
    constexpr auto kQuiet = std::chrono::milliseconds(50);
    double before = ProcessorMilliseconds(child);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(kQuiet);
        const double now = ProcessorMilliseconds(child);
        if (now == before) {
            return;
        }
        before = now;
    }
}

// Starts the program, times its window and its F6 as the head of the file says, and ends
// it; false with why when a step did not come.
bool TimeStart(const Program &program, const Desktop &desktop, WindowWatch &watch,
               StartTimes &times, std::string &why) {
    watch.Drain();
    pid_t child = 0;
    const auto start = BenchClock::now();
    if (!StartProgram({program.path}, desktop.Environment(), child)) {
        why = "could not start " + program.path;
        return false;
    }
    const auto step = [&](bool done, const char *what) {
        if (!done) {
            why = std::string(program.name) + ": " + what;
        }
        return done;
    };
    const std::optional<xcb_window_t> window = watch.NextMapped(child);
    times.mapped = Since(start);
    times.processorAtMap = ProcessorMilliseconds(child);
    bool ok = step(window.has_value(), "no window was mapped") &&
              step(watch.Answers(child, *window), "no answer after the window was mapped");
    times.ready = Since(start);

    // F6 with the window given the keyboard and idle (as a user's first key comes, long
    // after the window appeared: what the program does once it is painted is done), to
    // the second window mapped. On a desktop the window manager gives the window the
    // keyboard as it appears; here, without one, the benchmark gives it, and waits for
    // what that sets off (the window drawn again as the active one) to be done.
    const auto pressF6 = [&](double &took) {
        watch.Focus(*window);
        if (!step(watch.Answers(child, *window), "no answer after the focus was given")) {
            return std::optional<xcb_window_t>();
        }
        WaitUntilIdle(child);
        const auto pressed = BenchClock::now();
        watch.PressF6(*window);
        const std::optional<xcb_window_t> second = watch.NextMapped(child);
        took = Since(pressed);
        if (step(second.has_value(), "F6 mapped no window") &&
            step(watch.Answers(child, *second), "no answer after F6")) {
            return second;
        }
        return std::optional<xcb_window_t>();
    };
    std::optional<xcb_window_t> second;
    ok = ok && (second = pressF6(times.firstF6)).has_value();
    if (ok) {
        watch.Close(*second);
        ok = step(watch.Unmapped(child, *second), "the second window did not close") &&
             pressF6(times.repeatedF6).has_value();
    }
    EndProgram(child);
    return ok;
}

void startupSideBySide(benchmark::State &state) {
    static Desktop desktop;
    if (const std::string why = desktop.WhyNot(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    WindowWatch watch(desktop.display.Name());
    if (!watch.Connected()) {
        state.SkipWithError("cannot watch the virtual display");
        return;
    }
    static bool bareFirst = true;
    for (auto _ : state) {
        std::array<Program *, 3> order = {&Bare(), &PianoRate(), &BareModule()};
        if (!bareFirst) {
            std::swap(order[0], order[1]);
        }
        bareFirst = !bareFirst;
        for (Program *program : order) {
            StartTimes times;
            std::string why;
            if (!TimeStart(*program, desktop, watch, times, why)) {
                state.SkipWithError(why.c_str());
                return;
            }
            program->runs.push_back(times);
        }
        state.SetIterationTime(PianoRate().runs.back().mapped / 1000);
    }
}
BENCHMARK(startupSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double MedianOf(const Program &program, double StartTimes::*field) {
    std::vector<double> values;
    for (const StartTimes &times : program.runs) {
        values.push_back(times.*field);
    }
    return Median(values);
}

// The median of the pairs' own ratios, `program` over the bare window: each pair ran at
// one load.
double MedianPairRatio(const Program &program, double StartTimes::*field) {
    std::vector<double> ratios;
    const std::size_t pairs = std::min(Bare().runs.size(), program.runs.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        ratios.push_back(program.runs[i].*field / Bare().runs[i].*field);
    }
    return Median(ratios);
}

void Report() {
    if (PianoRate().runs.empty() || Bare().runs.empty()) {
        return;
    }
    std::printf("\nStart-up, %zu alternating pairs, whole processes on Xvfb 1920 x 1080 (medians, "
                "ms):\n",
                std::min(Bare().runs.size(), PianoRate().runs.size()));
    std::printf("  %-12s %8s %10s %8s %9s %12s\n", "", "mapped", "processor", "ready", "first F6",
                "repeated F6");
    for (const Program *program : {&Bare(), &PianoRate(), &BareModule()}) {
        std::printf(
            "  %-12s %8.1f %10.1f %8.1f %9.1f %12.1f\n", program->name,
            MedianOf(*program, &StartTimes::mapped),
            MedianOf(*program, &StartTimes::processorAtMap), MedianOf(*program, &StartTimes::ready),
            MedianOf(*program, &StartTimes::firstF6), MedianOf(*program, &StartTimes::repeatedF6));
    }
    const auto ratio = [](const Program &program, double StartTimes::*field) {
        return MedianOf(program, field) / MedianOf(Bare(), field);
    };
    std::printf(
        "  pianorate over the bare window:\n"
        "    mapped     %.2f (target at most 1.10; median of the pairs' ratios %.2f)\n"
        "    processor  %.2f (median of the pairs' ratios %.2f)\n"
        "    ready      %.2f (median of the pairs' ratios %.2f)\n"
        "    first F6   %.2f times the bare program's second window\n",
        ratio(PianoRate(), &StartTimes::mapped), MedianPairRatio(PianoRate(), &StartTimes::mapped),
        ratio(PianoRate(), &StartTimes::processorAtMap),
        MedianPairRatio(PianoRate(), &StartTimes::processorAtMap),
        ratio(PianoRate(), &StartTimes::ready), MedianPairRatio(PianoRate(), &StartTimes::ready),
        ratio(PianoRate(), &StartTimes::firstF6));
    std::printf("  the bare window loaded as a module, over the bare window:\n"
                "    mapped     %.2f (median of the pairs' ratios %.2f)\n"
                "    processor  %.2f (median of the pairs' ratios %.2f)\n",
                ratio(BareModule(), &StartTimes::mapped),
                MedianPairRatio(BareModule(), &StartTimes::mapped),
                ratio(BareModule(), &StartTimes::processorAtMap),
                MedianPairRatio(BareModule(), &StartTimes::processorAtMap));
    std::vector<double> firstOverRepeated;
    for (const StartTimes &times : PianoRate().runs) {
        firstOverRepeated.push_back(times.firstF6 / times.repeatedF6);
    }
    std::printf("  pianorate's first F6 over a repeated one: %.2f (target at most 2; median of "
                "each run's ratio %.2f)\n",
                MedianOf(PianoRate(), &StartTimes::firstF6) /
                    MedianOf(PianoRate(), &StartTimes::repeatedF6),
                Median(firstOverRepeated));
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Report();
    return 0;
}
