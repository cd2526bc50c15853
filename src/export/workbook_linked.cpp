// The workbook's writer linked in (export/workbook_writers.h).
#include "export/workbook_writers.h"

namespace exports {

std::optional<WorkbookWriters> FindWorkbookWriters(std::string &) {
    return WorkbookWriters{&PianoRatePlanWorkbook, &PianoRateComparisonWorkbook,
                           &PianoRateScenarioWorkbook};
}

} // namespace exports
