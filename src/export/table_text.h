// A table of texts written out as CSV, tab-separated text, an HTML table or aligned
// columns for a terminal. Plain text in, UTF-8 text out; the caller chooses what the
// table holds (see ScheduleTable).
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace exports {

// A table as the writers read it, cell by cell, so that a plan of tens of thousands of
// rows is written without making all its texts first. A cell's text may be written into
// `scratch`, which is empty when the cell is asked for, and returned as a view of it.
struct TextTable {
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::function<std::string_view(std::size_t row, std::size_t column, std::string &scratch)> cell;
};

// The header row, then one row per row of the schedule, in the plan's columns
// (loan::ScheduleColumns): the instalment's number as plain digits or "anticipo", the
// due date when the plan has them, the four amounts rounded to the cent. Reads `plan`,
// which must outlive the table; keeps its own copy of `style`.
TextTable ScheduleTable(const loan::Plan &plan, const loan::TextStyle &style);

// The header row, then one row per row of the plan year by year (loan::PlanByYear), in
// its columns (loan::YearColumns). Reads `plan`, which must outlive the table.
TextTable YearTable(const loan::Plan &plan, const loan::TextStyle &style);

// The table of a view of the plan: ScheduleTable or YearTable.
TextTable ViewTable(const loan::Plan &plan, const loan::TextStyle &style, loan::PlanView view);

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

// The plan for a terminal of 80 columns: the description broken at blanks into lines
// that fit, the four results, with WithBankTerms a line "TAE: 5.12 %" for each result of
// the bank's terms (loan::BankResults), and the view's table (the schedule, or the plan
// year by year) in right-aligned columns under titles broken over two lines.
std::string TerminalText(const loan::Plan &plan, const loan::TextStyle &style,
                         loan::ResultSet results, loan::PlanView view = loan::PlanView::Schedule);

} // namespace exports
