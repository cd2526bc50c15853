// The plan as a spreadsheet workbook (.xlsx): its description and four results above
// the schedule, amounts as numbers with two decimals, the header row frozen, a totals
// row of formulas and a chart of how each instalment splits into interest and
// principal.
#pragma once

#include "calc/plan.h"
#include "filewrite/careful_file.h"

#include <string>
#include <string_view>

namespace exports {

// Writes the workbook into `file` (not committed): amounts as the numbers computed,
// shown with two decimals; the description with the decimal separator given. Numbers
// inside the file are written with a point whatever the regional settings, and the
// finished file is checked whole. Returns the empty text on success, otherwise why it
// failed, in the user's language.
std::string WriteWorkbook(filewrite::CarefulFile &file, const loan::Plan &plan,
                          std::string_view decimalSeparator);

} // namespace exports
