// Where the plan's files get their workbook from. The program and its windows' modules
// load the workbook's module, beside the program, the first time a workbook is written
// (export/workbook_from_module.cpp); the tests and benchmarks that write workbooks in one
// process link the writer in (export/workbook_linked.cpp). Each program and module that
// writes files links exactly one of the two.
#pragma once

#include "export/workbook_module.h"

#include <optional>
#include <string>

namespace exports {

struct WorkbookWriters {
    WritePlanWorkbookFunction plan;
    WriteComparisonWorkbookFunction comparison;
    WriteScenarioWorkbookFunction scenarios;
};

// The workbook's writers; none, with why in `why` in the user's language, when they
// cannot be had.
std::optional<WorkbookWriters> FindWorkbookWriters(std::string &why);

} // namespace exports
