// A date as a person types it: into a date box of a window, or after an option of the
// command line. One rule for every place a date is typed, so that a date read in one
// is read alike in the others.
//
// Read, under a reader's regional date style (calc/plan_texts.h):
// - the regional short date, with one or two digits for the day and the month and four
//   for the year: "31/1/2025" and "31/01/2025" under Italian settings, "1/31/2025" under
//   US English ones; between the numbers the style's own separator, or any of "/", "."
//   and "-";
// - the same date as eight digits, with no separator: "31012025";
// - ISO 8601 under any settings: four digits first are always the year, then the month
//   and the day ("2025-01-31", "2025-1-31").
// Blanks around the date and its separators are ignored. A text that names no day of
// the calendar ("30/02/2025", "31/04/2025", "29/02/2025") or a year of other than four
// digits ("31/01/25") reads as no date: a date is never moved to a near one, nor a
// century guessed.
#pragma once

#include "calc/due_dates.h"
#include "calc/plan_texts.h"

#include <optional>
#include <string>
#include <string_view>

namespace loan {

// The plan date the text names; no value when it names none.
std::optional<Date> ReadTypedDate(std::string_view text, const DateStyle &style);

// How a date is written in `style`, for telling the user what to type: "GG/MM/AAAA"
// under Italian settings, "MM/GG/AAAA" under US English ones, "AAAA-MM-GG" under C.
std::string DateLayout(const DateStyle &style);

} // namespace loan
