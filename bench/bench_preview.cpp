// The print preview of the largest plan (32765 instalments, 547 pages), opened from the
// window: the time from the command to its first page painted, and how far the preview
// raises the program's memory while it shows the first page and then the last: the peak
// resident size (VmHWM) minus the resident size (VmRSS) just before the first preview,
// with the plan computed and shown; the peak is reset then (clear_refs).
// Targets: 1 s to the first page, 150 MB above idle.
//   build/bench/bench_preview --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "process_memory.h"
#include "ui/main_window.h"
#include "widgets/plan_preview.h"
#include "widgets/print_actions.h"
#include "window_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// Watches for the preview to show: notes when its first page has been painted, then
// turns to the last page and closes the preview once that is painted too.
class PreviewWatch : public QObject {
public:
    explicit PreviewWatch(int pageCount)
        : pageCount_(pageCount) {
        QApplication::instance()->installEventFilter(this);
    }

    void Start() {
        firstPageMs = -1;
        clock_.start();
    }

    double firstPageMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *preview = qobject_cast<widgets::PlanPreview *>(watched);
        if (preview == nullptr || event->type() != QEvent::Show) {
            return false;
        }
        connect(preview, &widgets::PlanPreview::PagePainted, preview, [this, preview](int page) {
            if (firstPageMs < 0) {
                firstPageMs = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
                QTimer::singleShot(0, preview, [preview] {
                    QTest::keyClick(preview->focusWidget(), Qt::Key_End);
                });
            } else if (page == pageCount_) {
                QTimer::singleShot(0, preview, &QDialog::reject);
            }
        });
        return false;
    }

private:
    int pageCount_;
    QElapsedTimer clock_;
};

void largestPlanPreview(benchmark::State &state) {
    ui::MainWindow form;
    if (!ShowWithLargestPlanInputs(form, state)) {
        return;
    }
    QTest::mouseClick(form.findChild<QPushButton *>("monthlyButton1"), Qt::LeftButton);
    auto *actions = form.findChild<widgets::PrintActions *>();
    PreviewWatch watch(547);
    // Once, before the first preview of the run: the window with the plan shown.
    static const double idleKilobytes = [] {
        ResetPeakMemory();
        return StatusKilobytes("VmRSS");
    }();

    for (auto _ : state) {
        watch.Start();
        actions->Preview(1);
        if (watch.firstPageMs < 0) {
            state.SkipWithError("the preview showed no page");
            break;
        }
        state.SetIterationTime(watch.firstPageMs / 1000);
    }
    state.counters["peak_above_idle_MB"] = (StatusKilobytes("VmHWM") - idleKilobytes) / 1024;
}
BENCHMARK(largestPlanPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
