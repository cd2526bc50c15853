// The largest plan (32765 instalments, 547 pages) printed into a PDF file: time per
// print, the size of the file, and how far the prints raise the program's memory: the
// peak resident size (VmHWM) since the first print minus the resident size (VmRSS)
// just before it, with the plan already computed; the peak is reset then (clear_refs).
//   build/bench/bench_print --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "calc/plan.h"
#include "print/plan_print.h"
#include "process_memory.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void largestPlanToPdf(benchmark::State &state) {
    const loan::Plan plan = loan::ComputePlan({"100000", "5", "2730.4"});
    if (plan.results.instalmentCount != loan::kMaxInstalments) {
        state.SkipWithError("the largest plan was not computed");
        return;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("plan.pdf");
    // Once, before the first print of the run: the program with the plan computed.
    static const double idleKilobytes = [] {
        ResetPeakMemory();
        return StatusKilobytes("VmRSS");
    }();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (print::PrintPlanOn(printer, plan, print::PrintStyle{{"."}}) !=
            print::PrintOutcome::Printed)
            state.SkipWithError("the plan did not print");
    }
    state.counters["pdf_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
    state.counters["peak_above_idle_MB"] = (StatusKilobytes("VmHWM") - idleKilobytes) / 1024;
}
BENCHMARK(largestPlanToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts and printers need it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
