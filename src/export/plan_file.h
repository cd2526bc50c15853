// Writing a plan to a file, in any of its formats, the careful way
// (filewrite/careful_file.h): the file appears whole under its name or not at all, and
// an earlier file of that name stays as it was on failure.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/plan_words.h"
#include "filewrite/careful_file.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace exports {

enum class FileFormat {
    Text,          // the plan for a terminal (TerminalText)
    Csv,           // RFC 4180, UTF-8, separator chosen by the decimal separator
    TabSeparated,  // tab-separated, UTF-8
    ExcelWorkbook, // .xlsx
};
inline constexpr std::size_t kFileFormatCount =
    static_cast<std::size_t>(FileFormat::ExcelWorkbook) + 1;

struct FormatWords {
    std::string_view option; // "csv": --formato
    std::string_view suffix; // "csv": a file's name
    std::string_view filter; // how a file dialog lists it (a literal, so null-terminated)
};

inline constexpr std::array<FormatWords, kFileFormatCount> kFormatWords = {{
    /* Text          */ {"testo", "txt", "Testo per il terminale (*.txt)"},
    /* Csv           */ {"csv", "csv", "CSV, valori separati (*.csv)"},
    /* TabSeparated  */ {"tsv", "tsv", "Testo separato da tabulazioni (*.tsv)"},
    /* ExcelWorkbook */ {"xlsx", "xlsx", "Cartella di lavoro Excel (*.xlsx)"},
}};
static_assert(loan::EveryRowHasWords(kFormatWords, &FormatWords::option, &FormatWords::suffix,
                                     &FormatWords::filter));
inline constexpr auto kAllFileFormats = loan::AllValues<FileFormat, kFileFormatCount>();

constexpr const FormatWords &WordsOf(FileFormat format) {
    return kFormatWords[static_cast<std::size_t>(format)];
}

// The file's whole content for the text formats (everything but ExcelWorkbook), in the
// regional style given; with WithBankTerms the terminal text adds the results of the
// bank's terms after the four (loan::BankResults). The table is the view's: the
// schedule, or the plan year by year.
std::string PlanText(const loan::Plan &plan, FileFormat format, const loan::TextStyle &style,
                     loan::ResultSet results, loan::PlanView view = loan::PlanView::Schedule);

struct WorkbookWriters;

// Writes into `file` and commits it: the text that `text` gives, or for ExcelWorkbook
// the workbook that `workbook` writes with the workbook's writers
// (export/workbook_writers.h). The empty text on success, otherwise why it failed, in
// the user's language: why the writers could not be had, or the system's own message
// where the system refused.
std::string
WriteInFormat(filewrite::CarefulFile &file, FileFormat format,
              const std::function<std::string()> &text,
              const std::function<bool(const WorkbookWriters &, std::string &why)> &workbook);

// Writes the plan into `file` and commits it. Returns the empty text on success,
// otherwise why it failed, in the user's language: the system's own message (such as
// "Spazio esaurito sul device") where the system refused. The terminal text and the
// workbook show `results`, every format the view's table.
std::string WritePlan(filewrite::CarefulFile &file, FileFormat format, const loan::Plan &plan,
                      const loan::TextStyle &style, loan::ResultSet results,
                      loan::PlanView view = loan::PlanView::Schedule);

// The same into the file named `path`.
std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          const loan::TextStyle &style, loan::ResultSet results,
                          loan::PlanView view = loan::PlanView::Schedule);

} // namespace exports
