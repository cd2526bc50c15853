// The workbook's module (export/workbook_module.h).
#include "export/workbook_module.h"

#include "export/xlsx_workbook.h"

#include <type_traits>

extern "C" {

// Marked extern "C" with default visibility, so dlsym can find the function under its plain name.
// Success means the writer returned an empty text; otherwise that text is left in `why`.
__attribute__((visibility("default"))) bool
PianoRatePlanWorkbook(filewrite::CarefulFile &file, const loan::Plan &plan,
                      const loan::TextStyle &style, loan::ResultSet results, loan::PlanView view,
                      std::string &why) {
    why = exports::WriteWorkbook(file, plan, style, results, view);
    return why.empty();
}

// Same shape as the plan's function, here for the comparison's workbook.
__attribute__((visibility("default"))) bool
PianoRateComparisonWorkbook(filewrite::CarefulFile &file, const loan::Comparison &comparison,
                            std::string_view decimalSeparator, std::string &why) {
    why = exports::WriteComparisonWorkbook(file, comparison, decimalSeparator);
    return why.empty();
}

// Same shape again, here for the scenarios' workbook.
__attribute__((visibility("default"))) bool
PianoRateScenarioWorkbook(filewrite::CarefulFile &file, const loan::ComparedScenarios &scenarios,
                          const loan::TextStyle &style, std::string &why) {
    why = exports::WriteScenarioWorkbook(file, scenarios, style);
    return why.empty();
}

} // extern "C"

// The types the program looks the functions up as.
static_assert(std::is_same_v<decltype(&PianoRatePlanWorkbook), exports::WritePlanWorkbookFunction>);
// If either side's signature changes, the build stops here, instead of the program calling through
// a pointer of the wrong type.
static_assert(std::is_same_v<decltype(&PianoRateComparisonWorkbook),
                             exports::WriteComparisonWorkbookFunction>);
static_assert(
    std::is_same_v<decltype(&PianoRateScenarioWorkbook), exports::WriteScenarioWorkbookFunction>);
