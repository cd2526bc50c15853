// Writing a plan to a file, in any of its formats, the careful way
// (filewrite/careful_file.h): the file appears whole under its name or not at all, and
// an earlier file of that name stays as it was on failure.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "filewrite/careful_file.h"

#include <string>
#include <string_view>

namespace exports {

enum class FileFormat {
    Text,          // the plan for a terminal (TerminalText)
    Csv,           // RFC 4180, UTF-8, separator chosen by the decimal separator
    TabSeparated,  // tab-separated, UTF-8
    ExcelWorkbook, // .xlsx
};

// The file's whole content for the text formats (everything but ExcelWorkbook), in the
// regional style given; with WithBankTerms the terminal text adds the results of the
// bank's terms after the four (loan::BankResults).
std::string PlanText(const loan::Plan &plan, FileFormat format, const loan::TextStyle &style,
                     loan::ResultSet results);

// Writes the plan into `file` and commits it. Returns the empty text on success,
// otherwise why it failed, in the user's language: the system's own message (such as
// "Spazio esaurito sul device") where the system refused. The terminal text and the
// workbook show `results`.
std::string WritePlan(filewrite::CarefulFile &file, FileFormat format, const loan::Plan &plan,
                      const loan::TextStyle &style, loan::ResultSet results);

// The same into the file named `path`.
std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          const loan::TextStyle &style, loan::ResultSet results);

// The three above for a plan as the main window shows it: amounts with the decimal
// separator given, ISO dates, the four results alone.
std::string PlanText(const loan::Plan &plan, FileFormat format, std::string_view decimalSeparator);
std::string WritePlan(filewrite::CarefulFile &file, FileFormat format, const loan::Plan &plan,
                      std::string_view decimalSeparator);
std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          std::string_view decimalSeparator);

} // namespace exports
