// The plan's chart as numbers: what each series plots, point by point, and the points
// a plot of so many pixel columns needs. Plain C++, no Qt, so that what the chart shows
// is tested and measured apart from its drawing (chart/plan_chart.h draws it).
//
// Every series is a list of (x, y) points in the order of the plan's rows, x never
// decreasing. x is the instalment's number, or, when the plan has due dates, its due
// date as days since 1970-01-01 (a prepayment takes its instalment's x). The
// pre-amortisation's row is no instalment: the balance starts at its x.
#pragma once

#include "calc/plan.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace chart {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

// What the chart of a plan plots.
struct PlanSeries {
    // Whether x is a due date (days since 1970-01-01) rather than an instalment number.
    bool byDate = false;
    // For each instalment (prepayments and the pre-amortisation's interest left out): its
    // principal, the lower band of the
    // stack; and its principal plus its interest, the top of the band above it. The
    // interest is the band between the two.
    std::vector<Point> principal;
    std::vector<Point> instalment;
    // The principal still owed after each row, prepayments included: a prepayment adds a
    // point at its instalment's x, below the one before, so the line steps down there.
    std::vector<Point> owed;
    // Each prepayment: its instalment's x and the amount prepaid; and the balance after
    // it, the foot of its step.
    std::vector<Point> prepayments;
    std::vector<double> owedAfterPrepayments;
    // For each point of `principal` and `instalment`: the row of the plan it comes from
    // (plan.instalments[row]), for the figures shown on hovering.
    std::vector<std::size_t> instalmentRows;
    // For a plan with rate changes, the nominal annual rate in percent as a step line:
    // from the first instalment's x to the last's, rising or falling upright at the x of
    // each instalment a new rate starts with. Empty for a plan at one rate.
    std::vector<Point> rates;
};

// The series of a plan; all empty for a plan without figures.
PlanSeries SeriesOf(const loan::Plan &plan);

// The row of the instalment whose x is nearest to `x` (the earlier one of two as near);
// no value when the series have no instalment.
std::optional<std::size_t> NearestInstalmentRow(const PlanSeries &series, double x);

// The points a line through `points` needs when drawn `columns` pixel columns wide, the
// x range of the points spread evenly over the columns: in each column, its first point,
// its lowest, its highest and its last, in their order, each once. The line drawn
// through them covers exactly the pixels the whole line covers: every peak and every
// trough stays, and the line enters and leaves each column where it did. `points`
// sorted by x; given no more points than columns, or no columns, they come back as they
// are.
std::vector<Point> ReduceToColumns(std::span<const Point> points, int columns);

} // namespace chart
