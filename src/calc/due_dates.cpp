#include "calc/due_dates.h"

#include <algorithm>
#include <cstdio>

namespace loan {

namespace {

constexpr Date kFirstPlanDate = std::chrono::year(1) / 1 / 1;
constexpr Date kLastPlanDate = std::chrono::year(9999) / 12 / 31;

// The plan dates' months, counted from January of year 0: from January of year 1 to
// before January of year 10000.
constexpr long long kFirstMonth = 1LL * 12;
constexpr long long kEndMonth = 10000LL * 12;

// The number the ASCII digits of `text` write; -1 when a character is not a digit.
int DigitsValue(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool IsPlanDate(Date date) {
    return date.ok() && date >= kFirstPlanDate && date <= kLastPlanDate;
}

std::optional<Date> DueDate(Date first, int monthsPerPeriod, int k) {
    using namespace std::chrono;
    if (!IsPlanDate(first)) {
        return std::nullopt;
    }
    // Counted in a type that no plan can overflow (std::chrono::year stops at 32767).
    const long long monthIndex = static_cast<long long>(static_cast<int>(first.year())) * 12 +
                                 (static_cast<unsigned>(first.month()) - 1) +
                                 (static_cast<long long>(k) - 1) * monthsPerPeriod;
    if (monthIndex < kFirstMonth || monthIndex >= kEndMonth) {
        return std::nullopt;
    }
    const year_month month{year(static_cast<int>(monthIndex / 12)),
                           std::chrono::month(static_cast<unsigned>(monthIndex % 12 + 1))};
    return month / std::min(first.day(), (month / last).day());
}

std::optional<Date> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const int year = DigitsValue(text.substr(0, 4));
    const int month = DigitsValue(text.substr(5, 2));
    const int day = DigitsValue(text.substr(8, 2));
    if (year < 0 || month < 0 || day < 0) {
        return std::nullopt;
    }
    const Date date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                    std::chrono::day(static_cast<unsigned>(day))};
    if (!IsPlanDate(date)) {
        return std::nullopt;
    }
    return date;
}

std::string IsoDate(Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

} // namespace loan
