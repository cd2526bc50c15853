/*
 * Turns a plan's rows into the chart's point lists and thins those lists for drawing. SeriesOf
 * walks the rows once: every row adds a point to the balance line, prepayments go to their own
 * list, pre-amortisation rows go nowhere else, and instalments feed the two bands with their row
 * index kept alongside. The rate step line is then built from the instalment points.
 * NearestInstalmentRow searches those points by x, and ReduceToColumns keeps at most four points
 * per pixel column.
 */
#include "chart/chart_series.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace chart {

namespace {

double XOf(const loan::Instalment &row, bool byDate) {
    // A row without a due date falls back to its number, even in a plan drawn by date.
    if (byDate && row.due) {
        return static_cast<double>(std::chrono::sys_days(*row.due).time_since_epoch().count());
    }
    return row.number;
}

// The rate's step line over the instalments of `series` (see PlanSeries::rates).
std::vector<Point> RateSteps(const loan::Plan &plan, const PlanSeries &series) {
    std::vector<Point> steps;
    if (plan.request.rateChanges.empty() || plan.rateSteps.empty() || series.instalment.empty()) {
        return steps;
    }
    // The x of instalment `number`: the instalments are in order, numbered from 1.
    const auto xOf = [&](std::int16_t number) {
        const auto rows = series.instalmentRows.begin();
        // A binary search over the instalment rows, which are in number order; a number past the
        // last instalment lands on the last x.
        const auto at =
            std::partition_point(rows, series.instalmentRows.end(), [&](std::size_t row) {
                return plan.instalments[row].number < number;
            });
        return at == series.instalmentRows.end()
                   ? series.instalment.back().x
                   : series.instalment[static_cast<std::size_t>(at - rows)].x;
    };
    for (const loan::RateStep &step : plan.rateSteps) {
        // The first step starts at the first instalment whatever number it names; each later one
        // adds a flat point at the old rate, then rises or falls upright to the new. Steps (1, 3%)
        // and (13, 4%) give (x1, 3), (x13, 3), (x13, 4), then (xlast, 4).
        const double x = steps.empty() ? series.instalment.front().x : xOf(step.instalment);
        if (!steps.empty()) {
            steps.push_back({x, steps.back().y});
        }
        steps.push_back({x, step.ratePercent});
    }
    // Carries the last rate flat to the last instalment.
    steps.push_back({series.instalment.back().x, steps.back().y});
    return steps;
}

} // namespace

PlanSeries SeriesOf(const loan::Plan &plan) {
    PlanSeries series;
    if (!plan.HasFigures()) {
        return series;
    }
    series.byDate = plan.request.firstDueDate.has_value();
    const std::size_t rows = plan.instalments.size();
    series.principal.reserve(rows);
    series.instalment.reserve(rows);
    series.owed.reserve(rows);
    series.instalmentRows.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const loan::Instalment &r = plan.instalments[row];
        const double x = XOf(r, series.byDate);
        series.owed.push_back({x, r.owed});
        if (r.kind == loan::RowKind::Prepayment) {
            series.prepayments.push_back({x, r.principal});
            series.owedAfterPrepayments.push_back(r.owed);
            continue;
        }
        if (r.kind == loan::RowKind::PreAmortisation) {
            continue;
        }
        series.principal.push_back({x, r.principal});
        series.instalment.push_back({x, r.principal + r.interest});
        series.instalmentRows.push_back(row);
    }
    series.rates = RateSteps(plan, series);
    return series;
}

std::optional<std::size_t> NearestInstalmentRow(const PlanSeries &series, double x) {
    const std::vector<Point> &points = series.instalment;
    if (points.empty()) {
        return std::nullopt;
    }
    const auto after = std::lower_bound(points.begin(), points.end(), x,
                                        [](const Point &p, double value) { return p.x < value; });
    std::size_t index = static_cast<std::size_t>(after - points.begin());
    // Takes the nearer neighbour, the earlier on a tie: with points at x 10 and 20, x = 15 finds
    // index 1, and 15 − 10 ≤ 20 − 15 steps back to index 0.
    if (index == points.size() || (index > 0 && x - points[index - 1].x <= points[index].x - x)) {
        --index;
    }
    return series.instalmentRows[index];
}

std::vector<Point> ReduceToColumns(std::span<const Point> points, int columns) {
    if (columns <= 0 || points.size() <= static_cast<std::size_t>(columns)) {
        return {points.begin(), points.end()};
    }
    const double first = points.front().x;
    const double width = points.back().x - first;
    const auto columnOf = [&](double x) {
        // Points all at one x, or a width that is NaN, fall into column 0.
        if (!(width > 0)) {
            return 0;
        }
        const double c = std::floor((x - first) / width * columns);
        // The clamp puts the last point, which would land on column `columns` itself, into the
        // last column.
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(columns - 1)));
    };

    std::vector<Point> kept;
    kept.reserve(std::min(points.size(), static_cast<std::size_t>(columns) * 4));
    std::size_t start = 0;
    while (start < points.size()) {
        // One column: points [start, end).
        const int column = columnOf(points[start].x);
        std::size_t end = start + 1;
        std::size_t lowest = start;
        std::size_t highest = start;
        while (end < points.size() && columnOf(points[end].x) == column) {
            if (points[end].y < points[lowest].y) {
                lowest = end;
            }
            if (points[end].y > points[highest].y) {
                highest = end;
            }
            ++end;
        }
        // Sorted indices, so any repeats sit next to each other and `previous` skips them: a
        // column of one point yields one point, and lowest and highest stay in x order.
        std::array<std::size_t, 4> chosen = {start, std::min(lowest, highest),
                                             std::max(lowest, highest), end - 1};
        std::size_t previous = points.size();
        for (const std::size_t index : chosen) {
            if (index != previous) {
                kept.push_back(points[index]);
                previous = index;
            }
        }
        start = end;
    }
    return kept;
}

} // namespace chart
