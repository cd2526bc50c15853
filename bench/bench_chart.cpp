// The largest plan's chart (32765 instalments): shown in its view and painted (the plan
// set, its series reduced to the plot's pixels, the chart drawn), target 200 ms; the
// same as the PNG picture that --grafico writes; and the series with their reduction
// alone, without Qt.
//   build/bench/bench_chart --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "calc/plan.h"
#include "chart/chart_picture.h"
#include "chart/chart_series.h"
#include "chart/plan_chart.h"
#include "chart/plan_chart_view.h"
#include "qttext/text_style.h"
#include "widgets/document_service.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::shared_ptr<const loan::Plan> LargestPlan(bool withTerms) {
    loan::PlanRequest request;
    request.amount = "100000";
    request.rate = "5";
    request.years = "2730.4"; // 32765 monthly instalments, the most a plan has
    request.frequency = loan::Frequency::Monthly;
    if (withTerms) {
        request.firstDueDate = std::chrono::year(2025) / std::chrono::January / 31;
        for (std::int32_t k = 1; k <= 100; ++k) {
            request.prepayments.push_back({100, k * 300});
        }
    }
    return std::make_shared<const loan::Plan>(loan::ComputePlan(std::move(request)));
}

// The view at the size of a picture, shown; each run sets the plan and paints the view.
void largestPlanShown(benchmark::State &state) {
    const auto plan = LargestPlan(state.range(0) != 0);
    widgets::DocumentService documents(nullptr, [](const QString &, const QString &) {});
    chart::PlanChartView view(documents);
    view.resize(chart::kPictureSize);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the view was not shown");
        return;
    }
    for (auto _ : state) {
        view.setPlan(plan);
        const QPixmap painted = view.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        view.setPlan(nullptr);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["columns"] = double(view.Chart()->Columns());
}
BENCHMARK(largestPlanShown)->Arg(0)->Arg(1)->ArgNames({"with_dates_and_prepayments"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// What --grafico draws and encodes, without writing it.
void largestPlanPicture(benchmark::State &state) {
    const auto plan = LargestPlan(false);
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    const auto format =
        state.range(0) != 0 ? chart::PictureFormat::Svg : chart::PictureFormat::Png;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chart::ChartPicture(*plan, format, style).size());
    }
}
BENCHMARK(largestPlanPicture)->Arg(0)->Arg(1)->ArgNames({"svg"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The series of the plan and their reduction to 1100 columns, plain C++.
void largestPlanSeriesReduced(benchmark::State &state) {
    const auto plan = LargestPlan(false);
    for (auto _ : state) {
        const chart::PlanSeries series = chart::SeriesOf(*plan);
        for (const auto *line : {&series.principal, &series.instalment, &series.owed}) {
            benchmark::DoNotOptimize(chart::ReduceToColumns(*line, 1100).size());
        }
    }
}
BENCHMARK(largestPlanSeriesReduced)->Unit(benchmark::kMillisecond);

} // namespace
