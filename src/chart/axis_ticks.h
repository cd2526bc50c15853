// Where the chart's x axis puts its ticks: on round values, which a reader takes in at a
// glance. Instalment numbers tick at the multiples of 1, 2 or 5 times a power of ten;
// due dates on the first day of a month every 1, 2, 3 or 6 months, or of January every
// 1, 2 or 5 times a power of ten years. Of these steps, the finest that gives no more
// ticks than their labels have room for. Plain C++, no Qt.
#pragma once

#include <vector>

namespace chart {

struct AxisTicks {
    // The ticks, rising, each within the range asked for: instalment numbers, or days
    // since 1970-01-01.
    std::vector<double> values;
    // Months from one date tick to the next (12 or a multiple of it: whole years); 0 for
    // instalment numbers.
    int months = 0;
};

// Ticks on instalment numbers from `first` to `last`, at most `most`.
AxisTicks NumberTicks(double first, double last, int most);

// Ticks on due dates from day `first` to day `last`: at most `mostMonths` when they fall
// on months, whose labels are wider, and at most `mostYears` on years.
AxisTicks DateTicks(double first, double last, int mostMonths, int mostYears);

} // namespace chart
