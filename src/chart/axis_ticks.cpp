/*
 * Chooses tick positions for a chart axis: round numbers for a numeric axis, and first days of
 * months or years for a date axis counted in days since the epoch. Both walk candidate steps from
 * finest to coarsest and keep the first whose multiples within the range number no more than the
 * caller's limit. MultiplesOf counts those multiples, and MonthIndex and FirstDayOf convert
 * between dates and a month count.
 */
#include "chart/axis_ticks.h"

#include <array>
#include <chrono>
#include <cmath>

namespace chart {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::array<long long, 3> kRoundMultiples = {1, 2, 5};
// Beyond any range a plan's axis spans: 10^12 instalments, 10^5 years.
constexpr int kNumberPowers = 12;
constexpr int kYearPowers = 5;
constexpr std::array<int, 4> kMonthSteps = {1, 2, 3, 6};

// How many multiples of `step` lie from `low` to `high`, and the first of them.
struct Multiples {
    long long first = 0;
    long long count = 0;
};

// Step 5 over 3 to 27 gives first 1 and count 5, the ticks 5 to 25; a range holding no multiple
// gives count 0.
Multiples MultiplesOf(double step, double low, double high) {
    const auto first = static_cast<long long>(std::ceil(low / step));
    const auto last = static_cast<long long>(std::floor(high / step));
    return {first, last >= first ? last - first + 1 : 0};
}

// Months counted from January of year 0, so that whole years are the multiples of 12.
long long MonthIndex(const year_month_day &date) {
    return static_cast<long long>(static_cast<int>(date.year())) * 12 +
           static_cast<long long>(static_cast<unsigned>(date.month())) - 1;
}

year_month_day DateOf(double day) {
    return year_month_day{sys_days{days{static_cast<long long>(day)}}};
}

// Undoes MonthIndex: index 24302 is year 2025 and month 2 + 1, so 1 March 2025.
double FirstDayOf(long long monthIndex) {
    const std::chrono::year year{static_cast<int>(monthIndex / 12)};
    const std::chrono::month month{static_cast<unsigned>(monthIndex % 12 + 1)};
    return static_cast<double>(sys_days{year / month / 1}.time_since_epoch().count());
}

} // namespace

AxisTicks NumberTicks(double first, double last, int most) {
    AxisTicks ticks;
    if (!(last >= first) || most < 1) {
        return ticks;
    }
    long long power = 1;
    for (int k = 0; k <= kNumberPowers; ++k, power *= 10) {
        for (const long long multiple : kRoundMultiples) {
            const auto step = static_cast<double>(multiple * power);
            const Multiples at = MultiplesOf(step, first, last);
            // From 0 to 37 with at most 5, steps 1, 2 and 5 give 38, 19 and 8 ticks, and step 10
            // gives 0, 10, 20, 30; if no step fits, no ticks are returned.
            if (at.count <= most) {
                for (long long i = 0; i < at.count; ++i) {
                    ticks.values.push_back(static_cast<double>(at.first + i) * step);
                }
                return ticks;
            }
        }
    }
    return ticks;
}

AxisTicks DateTicks(double first, double last, int mostMonths, int mostYears) {
    AxisTicks ticks;
    if (!(last >= first)) {
        return ticks;
    }
    // The first day of a month on or after `first`, the last one on or before `last`.
    const year_month_day from = DateOf(std::ceil(first));
    // A first that falls mid-month starts at the next month; the month of last always qualifies,
    // since its first day lies on or before last.
    const long long start = MonthIndex(from) + (from.day() == std::chrono::day{1} ? 0 : 1);
    const long long end = MonthIndex(DateOf(std::floor(last)));

    const auto take = [&](int months, int most) {
        if (most < 1) {
            return false;
        }
        const Multiples at =
            MultiplesOf(months, static_cast<double>(start), static_cast<double>(end));
        // From 15 January to 30 June 2025 with at most 3, monthly steps give 5 ticks and two-month
        // steps give 1 March and 1 May.
        if (at.count > most) {
            return false;
        }
        ticks.months = months;
        for (long long i = 0; i < at.count; ++i) {
            ticks.values.push_back(FirstDayOf((at.first + i) * months));
        }
        return true;
    };
    for (const int months : kMonthSteps) {
        if (take(months, mostMonths)) {
            return ticks;
        }
    }
    int power = 1;
    // Year steps are 12, 24, 60, 120 months and so on, so ticks fall on Januaries of years
    // divisible by 1, 2, 5, 10 and so on.
    for (int k = 0; k <= kYearPowers; ++k, power *= 10) {
        for (const long long multiple : kRoundMultiples) {
            if (take(12 * static_cast<int>(multiple) * power, mostYears)) {
                return ticks;
            }
        }
    }
    return ticks;
}

} // namespace chart
