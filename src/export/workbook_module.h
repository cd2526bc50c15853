// What the workbook's module (pianorate-workbook.so) offers the program and its
// windows, which load it with dlopen only when a workbook is written
// (export/workbook_writers.h): the workbook library and what it pulls in (the zip and
// cryptography libraries) then cost no start anything. The names looked up and their
// types, each the function of export/xlsx_workbook.h of the same meaning: false when the
// workbook was not written, with why in `why`, in the user's language. Both sides are
// built from the same sources with the same compiler, so a plan and the file being
// written pass between them as they are. The module has its own copy of the careful
// writing's code: it reaches the file only through members that touch none of what that
// code keeps for the whole process (the signals' clean-up), namely RegularDescriptor(),
// WorkFolder() and Fail(); the program opens and commits it.
#pragma once

#include "calc/comparison.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/scenario_figures.h"
#include "filewrite/careful_file.h"

#include <string>
#include <string_view>

namespace exports {

// WriteWorkbook: the plan.
using WritePlanWorkbookFunction = bool (*)(filewrite::CarefulFile &file, const loan::Plan &plan,
                                           const loan::TextStyle &style, loan::ResultSet results,
                                           loan::PlanView view, std::string &why);
inline constexpr const char *kWritePlanWorkbookName = "PianoRatePlanWorkbook";

// WriteComparisonWorkbook: the table of rates and durations.
using WriteComparisonWorkbookFunction = bool (*)(filewrite::CarefulFile &file,
                                                 const loan::Comparison &comparison,
                                                 std::string_view decimalSeparator,
                                                 std::string &why);
inline constexpr const char *kWriteComparisonWorkbookName = "PianoRateComparisonWorkbook";

// WriteScenarioWorkbook: scenarios side by side.
using WriteScenarioWorkbookFunction = bool (*)(filewrite::CarefulFile &file,
                                               const loan::ComparedScenarios &scenarios,
                                               const loan::TextStyle &style, std::string &why);
inline constexpr const char *kWriteScenarioWorkbookName = "PianoRateScenarioWorkbook";

} // namespace exports

// The module's functions, under the names above.
extern "C" {
bool PianoRatePlanWorkbook(filewrite::CarefulFile &file, const loan::Plan &plan,
                           const loan::TextStyle &style, loan::ResultSet results,
                           loan::PlanView view, std::string &why);
bool PianoRateComparisonWorkbook(filewrite::CarefulFile &file, const loan::Comparison &comparison,
                                 std::string_view decimalSeparator, std::string &why);
bool PianoRateScenarioWorkbook(filewrite::CarefulFile &file,
                               const loan::ComparedScenarios &scenarios,
                               const loan::TextStyle &style, std::string &why);
}
