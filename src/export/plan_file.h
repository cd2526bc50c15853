// Writing a plan to a file. The file is first written under a temporary name in the
// same folder and then renamed over the chosen name, so that a failure never leaves
// a partial file there (and an earlier file of that name stays as it was).
#pragma once

#include "calc/plan.h"

#include <string>
#include <string_view>

namespace exports {

enum class FileFormat {
    Text,          // the plan for a terminal (TerminalText)
    Csv,           // RFC 4180, UTF-8, separator chosen by the decimal separator
    TabSeparated,  // tab-separated, UTF-8
    ExcelWorkbook, // .xlsx
};

// The file's whole content for the text formats (everything but ExcelWorkbook), amounts
// written with the decimal separator given.
std::string PlanText(const loan::Plan &plan, FileFormat format, std::string_view decimalSeparator);

// Writes the plan to `path`. Returns the empty text on success, otherwise why it failed
// (a short phrase such as the system's "Permission denied").
std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          std::string_view decimalSeparator);

} // namespace exports
