// The calendar of a plan: when each instalment falls due, and the one date text that
// needs no regional settings (ISO 8601, "AAAA-MM-GG"), for the command line and files.
//
// Dates are the standard library's civil dates (std::chrono::year_month_day): a Qt
// reader makes its own regional text with QDate(int(d.year()), unsigned(d.month()),
// unsigned(d.day())).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace loan {

using Date = std::chrono::year_month_day;

// The dates a plan may carry: real dates from 0001-01-01 to 9999-12-31, whose years
// are written with four digits.
bool IsPlanDate(Date date);

// The due date of instalment k when instalment 1 falls due on `first` and
// instalments are `monthsPerPeriod` months apart:
//   first + (k - 1) * monthsPerPeriod months,
// always counted from the first date, never from the previous one, so that a day the
// month lacks (31, or 29 February) falls on the month's last day and comes back in the
// months that have it: from 31/01/2025 monthly, 28/02/2025, 31/03/2025, 30/04/2025.
// No value when `first` is not a plan date or the result is not one (beyond 9999).
std::optional<Date> DueDate(Date first, int monthsPerPeriod, int k);

// "AAAA-MM-GG": exactly four digits, "-", two digits, "-", two digits, naming a plan
// date; no value for anything else ("2025-2-28", "2025-02-30", " 2025-02-28").
std::optional<Date> ParseIsoDate(std::string_view text);

// A plan date as "AAAA-MM-GG".
std::string IsoDate(Date date);

} // namespace loan
