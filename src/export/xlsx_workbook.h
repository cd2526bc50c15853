// The plan as a spreadsheet workbook (.xlsx): its description and four results above
// the schedule, amounts as numbers with two decimals, the header row frozen, a totals
// row of formulas and a chart of how each instalment splits into interest and
// principal.
#pragma once

#include "export/plan_document.h"

#include <string>

namespace exports {

// Writes the workbook to `path` (replacing any file there). Returns the empty text on
// success, otherwise why it failed.
std::string WriteWorkbook(const std::string &path, const PlanDocument &plan);

} // namespace exports
