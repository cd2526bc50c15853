// A table of texts written out as CSV, tab-separated text, an HTML table or aligned
// columns for a terminal. Plain text in, UTF-8 text out; the caller chooses what the
// table holds (see ScheduleTable).
#pragma once

#include "export/plan_document.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace exports {

// A table as the writers read it, cell by cell, so that a plan of tens of thousands of
// rows is written without copying its texts first.
struct TextTable {
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::function<std::string_view(std::size_t row, std::size_t column)> cell;
};

// A schedule cell as a spreadsheet wants it: the instalment number, written with a
// leading blank for its sign, without that blank; any other text as it is.
std::string_view SpreadsheetCell(std::string_view text, std::size_t column);

// The header row, then one row per instalment: the instalment number without its
// leading blank and the four amounts as written. Reads `plan`, which must outlive it.
TextTable ScheduleTable(const PlanDocument &plan);

// The field separator of a CSV file: ";" where amounts are written with a decimal
// comma, "," otherwise.
char CsvDelimiter(std::string_view decimalSeparator);

// CSV as RFC 4180 has it: fields quoted only when they hold the separator, a quote or a
// line break (quotes doubled), each record ended by CR LF.
std::string CsvText(const TextTable &table, char delimiter);

// One line per row, fields separated by tabs, each line ended by LF.
std::string TabSeparatedText(const TextTable &table);

// A whole HTML document holding one table; with headerRow the first row is written as
// column headings. Texts are escaped.
std::string HtmlTable(const TextTable &table, bool headerRow);

// The plan for a terminal: the description, the four results and the schedule in
// right-aligned columns.
std::string TerminalText(const PlanDocument &plan);

} // namespace exports
