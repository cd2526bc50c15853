// The plan as a spreadsheet workbook (.xlsx): its description and four results above
// the schedule, amounts as numbers with two decimals, the header row frozen, a totals
// row of formulas and a chart of how each instalment splits into interest and
// principal.
#pragma once

#include "calc/plan.h"

#include <string>
#include <string_view>

namespace exports {

// Writes the workbook to `path` (replacing any file there): amounts as the numbers
// computed, shown with two decimals; the description with the decimal separator given.
// Returns the empty text on success, otherwise why it failed.
std::string WriteWorkbook(const std::string &path, const loan::Plan &plan,
                          std::string_view decimalSeparator);

} // namespace exports
