#include "export/xlsx_workbook.h"

#include "calc/plan_texts.h"
#include "export/comparison_table.h"
#include "export/workbook_check.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <span>
#include <vector>

namespace exports {

namespace {

constexpr const char *kSheetName = "Piano";

// Where things stand on the sheet (rows and columns from 0): the description, the
// names of the results over their values (the four, then those of the bank's terms),
// an empty row, the header row, then one row per row of the schedule and the totals
// row. The chart stands one column right of the schedule.
constexpr lxw_row_t kDescriptionRow = 0;
constexpr lxw_row_t kResultNameRow = 2;
constexpr lxw_row_t kResultValueRow = 3;
constexpr lxw_row_t kHeaderRow = 5;
constexpr lxw_row_t kFirstInstalmentRow = 6;

// The earliest date the workbook writes as a date: a spreadsheet's calendar starts in
// 1900 and counts a 29 February 1900 that never was. An earlier due date is written as
// its text.
constexpr loan::Date kFirstSpreadsheetDate = std::chrono::year(1900) / 3 / 1;

std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The results above the table: their names and texts in order, the four first.
struct ResultCells {
    std::vector<std::string_view> names;
    std::vector<std::string> texts;
    std::vector<loan::BankResult> bank; // those after the four
};

ResultCells ResultsShown(const loan::Plan &plan, const loan::TextStyle &style,
                         loan::ResultSet resultSet) {
    ResultCells cells;
    const std::array<std::string, 4> four = loan::ResultTexts(plan, style);
    const std::array<std::string_view, 4> titles = loan::ResultTitles(plan);
    cells.names.assign(titles.begin(), titles.end());
    cells.texts.assign(four.begin(), four.end());
    if (resultSet == loan::ResultSet::WithBankTerms) {
        cells.bank = loan::BankResults(plan);
        for (const loan::BankResult result : cells.bank) {
            cells.names.push_back(loan::BankResultTitle(result));
            loan::AppendBankResult(cells.texts.emplace_back(), plan, result, style);
        }
    }
    return cells;
}

// Column widths in characters: the widest text of the column as the window shows it,
// and a little air. The four results' texts count in every column of the table, the
// others' only in their own. `widestInTable` is that of the table's own texts in the
// column (its title, its cells), 0 for a column beyond the table.
double ColumnWidth(std::size_t widestInTable, bool inTable, const ResultCells &results,
                   std::size_t column) {
    std::size_t widest = widestInTable;
    if (inTable) {
        for (std::size_t i = 0; i < loan::kResultTitles.size(); ++i) {
            widest = std::max(widest, results.texts[i].size());
        }
    }
    if (column >= loan::kResultTitles.size() && column < results.names.size()) {
        widest = std::max(
            {widest, Characters(results.names[column]), Characters(results.texts[column])});
    }
    return static_cast<double>(widest) + 2;
}

std::string Cell(lxw_row_t row, lxw_col_t column) {
    std::string name(1, static_cast<char>('A' + column));
    name += std::to_string(row + 1);
    return name;
}

// The number format that shows a date as the text formats write it: the style's
// fields, its texts written literally (each character escaped) whatever the
// spreadsheet's own settings.
std::string DateFormat(const loan::DateStyle &style) {
    std::string format;
    const auto literal = [&format](std::string_view text) {
        for (const char c : text) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                format += '\\';
            }
            format += c;
        }
    };
    literal(style.texts[0]);
    for (std::size_t i = 0; i < style.order.size(); ++i) {
        switch (style.order[i]) {
        case loan::DateStyle::Field::Day:
            format += style.padDay ? "dd" : "d";
            break;
        case loan::DateStyle::Field::Month:
            format += style.padMonth ? "mm" : "m";
            break;
        case loan::DateStyle::Field::Year:
            format += "yyyy";
            break;
        }
        literal(style.texts[i + 1]);
    }
    return format;
}

// The first refusal among the library's calls; a call that gives no object counts as
// out of memory, the only reason it gives none.
class Calls {
public:
    void operator()(lxw_error error) {
        if (first_ == LXW_NO_ERROR) {
            first_ = error;
        }
    }
    template <typename T> T *operator()(T *made) {
        if (made == nullptr) {
            (*this)(LXW_ERROR_MEMORY_MALLOC_FAILED);
        }
        return made;
    }
    lxw_error First() const { return first_; }

private:
    lxw_error first_ = LXW_NO_ERROR;
};

// A new workbook with its title and one sheet, and `Formats` formats: the first for the
// column headings (bold, right-aligned, ruled below), the others to set. No book (and
// `call` holding why) when the library refused.
template <std::size_t Formats> struct NewBook {
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::array<lxw_format *, Formats> formats{};
};

template <std::size_t Formats>
NewBook<Formats> OpenBook(const std::string &name, const std::string &folder, std::string title,
                          const char *sheetName, Calls &call) {
    std::string tmpdir = folder; // the library takes it as a char *
    lxw_workbook_options bookOptions = {};
    bookOptions.tmpdir = tmpdir.data();
    NewBook<Formats> opened;
    lxw_workbook *book = call(workbook_new_opt(name.c_str(), &bookOptions));
    if (book == nullptr) {
        return opened;
    }
    lxw_doc_properties properties = {};
    properties.title = title.data();
    call(workbook_set_properties(book, &properties));
    opened.sheet = call(workbook_add_worksheet(book, sheetName));
    for (lxw_format *&format : opened.formats) {
        format = call(workbook_add_format(book));
    }
    if (call.First() != LXW_NO_ERROR) {
        workbook_close(book);
        return opened;
    }
    opened.book = book;
    // The headings' format.
    lxw_format *heading = opened.formats[0];
    format_set_bold(heading);
    format_set_align(heading, LXW_ALIGN_RIGHT);
    format_set_bottom(heading, LXW_BORDER_THIN);
    return opened;
}

// A date as a date cell, or before the spreadsheet's calendar as its text.
void WriteDate(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, loan::Date date,
               const loan::DateStyle &style, lxw_format *format, Calls &call) {
    if (date < kFirstSpreadsheetDate) {
        call(worksheet_write_string(sheet, row, column, loan::DateText(date, style).c_str(),
                                    nullptr));
        return;
    }
    lxw_datetime when = {static_cast<int>(date.year()),
                         static_cast<int>(static_cast<unsigned>(date.month())),
                         static_cast<int>(static_cast<unsigned>(date.day())),
                         0,
                         0,
                         0};
    call(worksheet_write_datetime(sheet, row, column, &when, format));
}

// Where the interest and the principal stand among the plan's columns.
struct AmountColumns {
    lxw_col_t interest = 0;
    lxw_col_t principal = 0;
};

void AddChart(lxw_workbook *book, lxw_worksheet *sheet, lxw_row_t lastRow, AmountColumns amounts,
              lxw_col_t chartColumn, Calls &call) {
    lxw_chart *chart = call(workbook_add_chart(book, LXW_CHART_AREA_STACKED));
    if (chart == nullptr) {
        return;
    }
    // Interest at the bottom, principal on top: together they make the instalment.
    for (const lxw_col_t column : {amounts.interest, amounts.principal}) {
        lxw_chart_series *series = call(chart_add_series(chart, nullptr, nullptr));
        if (series == nullptr) {
            return;
        }
        chart_series_set_categories(series, kSheetName, kFirstInstalmentRow, 0, lastRow, 0);
        chart_series_set_values(series, kSheetName, kFirstInstalmentRow, column, lastRow, column);
        chart_series_set_name_range(series, kSheetName, kHeaderRow, column);
    }
    chart_title_set_name(chart, "Composizione delle rate");
    chart_axis_set_name(chart->x_axis, "Rata n°");
    chart_axis_set_name(chart->y_axis, "Euro");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    lxw_chart_options options = {};
    options.x_scale = 1.5;
    options.y_scale = 1.5;
    call(worksheet_insert_chart_opt(sheet, kFirstInstalmentRow, chartColumn, chart, &options));
}

// The formats of the table under the results.
struct SheetFormats {
    lxw_format *heading;
    lxw_format *amount;
    lxw_format *total;
    lxw_format *totalName;
    lxw_format *date; // null for a plan without due dates
};

// The schedule under the results: the header row, a row per row of the plan, the totals
// row, and the chart beside them.
void WriteSchedule(lxw_workbook *book, lxw_worksheet *sheet, const loan::Plan &plan,
                   const loan::TextStyle &style, const ResultCells &results,
                   const SheetFormats &formats, Calls &call) {
    const std::span<const loan::ScheduleColumn> columns = loan::ScheduleColumns(plan);
    AmountColumns amounts;
    for (std::size_t c = 0; c < std::max(columns.size(), results.names.size()); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        if (c < columns.size()) {
            call(worksheet_write_string(sheet, kHeaderRow, column,
                                        std::string(loan::ColumnTitle(columns[c])).c_str(),
                                        formats.heading));
            if (columns[c] == loan::ScheduleColumn::Interest) {
                amounts.interest = column;
            } else if (columns[c] == loan::ScheduleColumn::Principal) {
                amounts.principal = column;
            }
        }
        std::size_t widest = 0;
        if (c < columns.size()) {
            widest = loan::ColumnTitle(columns[c]).size();
            std::string text;
            for (std::size_t i = 0; i < plan.instalments.size(); ++i) {
                text.clear();
                loan::AppendCell(text, plan, i, columns[c], loan::NumberStyle::Signed, style);
                widest = std::max(widest, Characters(text));
            }
        }
        call(worksheet_set_column(sheet, column, column,
                                  ColumnWidth(widest, c < columns.size(), results, c), nullptr));
    }

    // The amounts as computed; the sheet shows them to the cent, and its totals equal
    // the plan's results. The number column holds each instalment's number, and
    // "anticipo" for a prepayment.
    std::array<double, 2> sums = {0, 0}; // interest, principal
    lxw_row_t row = kFirstInstalmentRow;
    for (const loan::Instalment &instalment : plan.instalments) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            switch (columns[c]) {
            case loan::ScheduleColumn::Number:
                if (instalment.kind == loan::RowKind::Instalment) {
                    call(worksheet_write_number(sheet, row, column, instalment.number, nullptr));
                } else {
                    std::string text;
                    loan::AppendCell(text, plan,
                                     static_cast<std::size_t>(row - kFirstInstalmentRow),
                                     columns[c], loan::NumberStyle::Plain, style);
                    call(worksheet_write_string(sheet, row, column, text.c_str(), nullptr));
                }
                break;
            case loan::ScheduleColumn::DueDate:
                if (instalment.due) {
                    WriteDate(sheet, row, column, *instalment.due, style.dates, formats.date, call);
                }
                break;
            case loan::ScheduleColumn::Interest:
            case loan::ScheduleColumn::Principal:
            case loan::ScheduleColumn::Repaid:
            case loan::ScheduleColumn::Owed: {
                const double value = loan::ColumnAmount(instalment, columns[c]).value_or(0);
                call(worksheet_write_number(sheet, row, column, value, formats.amount));
                if (column == amounts.interest) {
                    sums[0] += value;
                } else if (column == amounts.principal) {
                    sums[1] += value;
                }
                break;
            }
            }
        }
        ++row;
    }
    const lxw_row_t lastRow = row - 1;

    // Totals of interest and principal as formulas, with their values stored for
    // readers that do not calculate.
    call(worksheet_write_string(sheet, row, 0, "Totale", formats.totalName));
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        if (column != amounts.interest && column != amounts.principal) {
            call(worksheet_write_blank(sheet, row, column, formats.totalName));
            continue;
        }
        const std::string formula =
            "=SUM(" + Cell(kFirstInstalmentRow, column) + ":" + Cell(lastRow, column) + ")";
        call(worksheet_write_formula_num(sheet, row, column, formula.c_str(), formats.total,
                                         sums[column == amounts.interest ? 0 : 1]));
    }

    worksheet_freeze_panes(sheet, kFirstInstalmentRow, 0);
    if (!plan.instalments.empty()) {
        AddChart(book, sheet, lastRow, amounts, static_cast<lxw_col_t>(columns.size() + 1), call);
    }
}

// The plan year by year under the results: the header row, then the rows of
// loan::PlanByYear, amounts as numbers, the last (the total) in bold under a line.
void WriteByYear(lxw_worksheet *sheet, const loan::Plan &plan, const loan::TextStyle &style,
                 const ResultCells &results, const SheetFormats &formats, Calls &call) {
    const std::span<const loan::YearColumn> columns = loan::YearColumns(plan);
    const std::vector<loan::YearRow> rows = loan::PlanByYear(plan);
    std::string text;
    for (std::size_t c = 0; c < std::max(columns.size(), results.names.size()); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        std::size_t widest = 0;
        if (c < columns.size()) {
            const std::string_view title = loan::YearColumnTitle(columns[c]);
            call(worksheet_write_string(sheet, kHeaderRow, column, std::string(title).c_str(),
                                        formats.heading));
            widest = title.size();
            for (const loan::YearRow &row : rows) {
                text.clear();
                loan::AppendYearCell(text, plan, row, columns[c], style);
                widest = std::max(widest, Characters(text));
            }
        }
        call(worksheet_set_column(sheet, column, column,
                                  ColumnWidth(widest, c < columns.size(), results, c), nullptr));
    }
    lxw_row_t row = kFirstInstalmentRow;
    for (const loan::YearRow &yearRow : rows) {
        const bool totals = yearRow.kind == loan::YearRowKind::Total;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            if (const std::optional<double> value = loan::YearColumnAmount(yearRow, columns[c])) {
                call(worksheet_write_number(sheet, row, column, *value,
                                            totals ? formats.total : formats.amount));
            } else if (columns[c] == loan::YearColumn::DueDate && yearRow.due) {
                WriteDate(sheet, row, column, *yearRow.due, style.dates, formats.date, call);
            } else if (columns[c] == loan::YearColumn::Period) {
                text.clear();
                loan::AppendYearCell(text, plan, yearRow, columns[c], style);
                call(worksheet_write_string(sheet, row, column, text.c_str(),
                                            totals ? formats.totalName : nullptr));
            } else if (totals) {
                call(worksheet_write_blank(sheet, row, column, formats.totalName));
            }
        }
        ++row;
    }
    worksheet_freeze_panes(sheet, kFirstInstalmentRow, 0);
}

// The whole workbook, written to the file of that name with the library's own
// temporary files in `folder`. The first refusal of any call, if one refused.
lxw_error Compose(const std::string &name, const std::string &folder, const loan::Plan &plan,
                  const std::string &description, const loan::TextStyle &style,
                  loan::ResultSet resultSet, loan::PlanView view) {
    Calls call;
    const NewBook<5> opened = OpenBook<5>(name, folder, "Piano di restituzione", kSheetName, call);
    if (opened.book == nullptr) {
        return call.First();
    }
    lxw_workbook *book = opened.book;
    lxw_worksheet *sheet = opened.sheet;
    const auto [heading, bold, amount, total, totalName] = opened.formats;
    format_set_bold(bold);
    format_set_num_format(amount, "0.00");
    format_set_num_format(total, "0.00");
    format_set_bold(total);
    format_set_top(total, LXW_BORDER_THIN);
    format_set_bold(totalName);
    format_set_top(totalName, LXW_BORDER_THIN);
    const ResultCells results = ResultsShown(plan, style, resultSet);
    const bool dated = plan.request.firstDueDate.has_value();
    const bool rated = std::any_of(results.bank.begin(), results.bank.end(), [](auto result) {
        return result == loan::BankResult::Tae || result == loan::BankResult::Taeg ||
               result == loan::BankResult::ScenarioTaeg;
    });
    lxw_format *date = dated ? call(workbook_add_format(book)) : nullptr;
    lxw_format *rate = rated ? call(workbook_add_format(book)) : nullptr;
    if (date != nullptr) {
        format_set_num_format(date, DateFormat(style.dates).c_str());
    }
    if (rate != nullptr) {
        format_set_num_format(rate, "0.00 %");
    }

    call(worksheet_write_string(sheet, kDescriptionRow, 0, description.c_str(), bold));
    const loan::PlanResults &r = plan.results;
    const std::array<double, 4> resultValues = loan::ResultValues(plan);
    for (std::size_t i = 0; i < results.names.size(); ++i) {
        const auto column = static_cast<lxw_col_t>(i);
        call(worksheet_write_string(sheet, kResultNameRow, column,
                                    std::string(results.names[i]).c_str(), heading));
        if (i < resultValues.size()) {
            call(worksheet_write_number(sheet, kResultValueRow, column, resultValues[i], amount));
            continue;
        }
        switch (results.bank[i - resultValues.size()]) {
        case loan::BankResult::Tae:
            call(worksheet_write_number(sheet, kResultValueRow, column, r.tae.value_or(0) / 100,
                                        rate));
            break;
        case loan::BankResult::Taeg:
            if (r.taeg) {
                call(worksheet_write_number(sheet, kResultValueRow, column, *r.taeg / 100, rate));
            } else {
                call(worksheet_write_string(sheet, kResultValueRow, column,
                                            std::string(loan::NoTaegText(plan)).c_str(), nullptr));
            }
            break;
        case loan::BankResult::ScenarioTaeg:
            call(worksheet_write_number(sheet, kResultValueRow, column,
                                        r.scenarioTaeg.value_or(0) / 100, rate));
            break;
        case loan::BankResult::InstalmentAfterPrepayments:
            call(worksheet_write_number(sheet, kResultValueRow, column,
                                        r.instalmentAfterPrepayments, amount));
            break;
        case loan::BankResult::InterestSaved:
            call(worksheet_write_number(sheet, kResultValueRow, column, r.interestSaved, amount));
            break;
        case loan::BankResult::InstalmentCount:
            call(
                worksheet_write_number(sheet, kResultValueRow, column, r.instalmentCount, nullptr));
            break;
        case loan::BankResult::LastDueDate:
            if (r.lastDueDate) {
                WriteDate(sheet, kResultValueRow, column, *r.lastDueDate, style.dates, date, call);
            }
            break;
        }
    }
    const SheetFormats formats = {heading, amount, total, totalName, date};
    if (view == loan::PlanView::ByYear) {
        WriteByYear(sheet, plan, style, results, formats, call);
    } else {
        WriteSchedule(book, sheet, plan, style, results, formats, call);
    }
    if (call.First() != LXW_NO_ERROR) {
        workbook_close(book); // frees it; what it wrote is thrown away
        return call.First();
    }
    return workbook_close(book);
}

// Where the comparison's sheet puts things: the header row, then the rates' rows; the
// rates in the first column, then one column per duration.
constexpr const char *kComparisonSheetName = "Confronto";
constexpr lxw_row_t kComparisonHeaderRow = 0;

// The colour scale over the cells: the lowest figure green, the middle yellow, the
// highest red, as a borrower reads a cost.
constexpr lxw_color_t kLowestColour = 0x63BE7B;
constexpr lxw_color_t kMiddleColour = 0xFFEB84;
constexpr lxw_color_t kHighestColour = 0xF8696B;

lxw_error ComposeComparison(const std::string &name, const std::string &folder,
                            const loan::Comparison &comparison, std::string_view decimalSeparator) {
    Calls call;
    const NewBook<3> opened = OpenBook<3>(
        name, folder,
        "Confronto per tasso e durata: " + std::string(loan::ComparedValueTitle(comparison.value)),
        kComparisonSheetName, call);
    if (opened.book == nullptr) {
        return call.First();
    }
    lxw_workbook *book = opened.book;
    lxw_worksheet *sheet = opened.sheet;
    const auto [heading, rate, amount] = opened.formats;
    format_set_bold(rate);
    format_set_num_format(rate, "0.00##########");
    format_set_num_format(amount, "0.00");

    const std::size_t columns = comparison.years.size();
    call(worksheet_write_string(sheet, kComparisonHeaderRow, 0,
                                std::string(loan::kRatesTitle).c_str(), heading));
    call(worksheet_set_column(sheet, 0, 0, 10, nullptr));
    for (std::size_t c = 0; c < columns; ++c) {
        const auto column = static_cast<lxw_col_t>(c + 1);
        call(worksheet_write_string(sheet, kComparisonHeaderRow, column,
                                    loan::YearsTitle(comparison.years[c], decimalSeparator).c_str(),
                                    heading));
        call(worksheet_set_column(sheet, column, column, 13, nullptr));
    }
    for (std::size_t r = 0; r < comparison.rates.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(kComparisonHeaderRow + 1 + r);
        call(worksheet_write_number(sheet, row, 0, comparison.rates[r], rate));
        for (std::size_t c = 0; c < columns; ++c) {
            const auto column = static_cast<lxw_col_t>(c + 1);
            const loan::ComparisonCell &cell = comparison.At(r, c);
            if (cell.value) {
                call(worksheet_write_number(sheet, row, column, *cell.value, amount));
            } else {
                call(worksheet_write_comment(sheet, row, column,
                                             std::string(loan::CellReason(cell)).c_str()));
            }
        }
    }
    if (!comparison.rates.empty() && columns > 0) {
        lxw_conditional_format scale = {};
        scale.type = LXW_CONDITIONAL_3_COLOR_SCALE;
        scale.min_color = kLowestColour;
        scale.mid_color = kMiddleColour;
        scale.max_color = kHighestColour;
        call(worksheet_conditional_format_range(
            sheet, kComparisonHeaderRow + 1, 1,
            static_cast<lxw_row_t>(kComparisonHeaderRow + comparison.rates.size()),
            static_cast<lxw_col_t>(columns), &scale));
    }
    worksheet_freeze_panes(sheet, kComparisonHeaderRow + 1, 1);
    if (call.First() != LXW_NO_ERROR) {
        workbook_close(book);
        return call.First();
    }
    return workbook_close(book);
}

// The number format of a figure and of its difference.
const char *FigureFormat(loan::ScenarioFigure figure, bool difference) {
    switch (figure) {
    case loan::ScenarioFigure::InstalmentCount:
        return difference ? "+0;-0;0" : "0";
    case loan::ScenarioFigure::LastDueDate:
        return "+0\" giorni\";-0\" giorni\";0\" giorni\"";
    case loan::ScenarioFigure::Taeg:
    case loan::ScenarioFigure::ScenarioTaeg:
        return difference ? "+0.00\" %\";-0.00\" %\";0.00\" %\"" : "0.00\" %\"";
    default:
        return difference ? "+0.00;-0.00;0.00" : "0.00";
    }
}

lxw_error ComposeScenarios(const std::string &name, const std::string &folder,
                           const loan::ComparedScenarios &scenarios, const loan::TextStyle &style) {
    Calls call;
    const NewBook<2 *loan::kScenarioFigureCount + 2> opened =
        OpenBook<2 * loan::kScenarioFigureCount + 2>(name, folder, "Scenari a confronto", "Scenari",
                                                     call);
    if (opened.book == nullptr) {
        return call.First();
    }
    lxw_worksheet *sheet = opened.sheet;
    lxw_format *heading = opened.formats[0];
    lxw_format *title = opened.formats[1];
    format_set_bold(title);
    const std::string dates = DateFormat(style.dates);
    const auto formatOf = [&](loan::ScenarioFigure figure, bool difference) {
        lxw_format *format =
            opened.formats[2 + 2 * static_cast<std::size_t>(figure) + (difference ? 1 : 0)];
        format_set_num_format(format, figure == loan::ScenarioFigure::LastDueDate && !difference
                                          ? dates.c_str()
                                          : FigureFormat(figure, difference));
        return format;
    };
    const TextTable table = ScenarioTable(scenarios, style);
    call(worksheet_set_column(sheet, 0, 0, 20, nullptr));
    std::string scratch;
    for (std::size_t c = 0; c < table.columns; ++c) {
        scratch.clear();
        const auto column = static_cast<lxw_col_t>(c);
        call(worksheet_write_string(sheet, 0, column,
                                    std::string(table.cell(0, c, scratch)).c_str(), heading));
        if (c > 0) {
            call(worksheet_set_column(sheet, column, column, 16, nullptr));
        }
    }
    for (std::size_t f = 0; f < loan::kScenarioFigureCount; ++f) {
        const auto figure = static_cast<loan::ScenarioFigure>(f);
        const auto row = static_cast<lxw_row_t>(f + 1);
        call(worksheet_write_string(sheet, row, 0,
                                    std::string(loan::ScenarioFigureTitle(figure)).c_str(), title));
        const loan::FigureValue first = loan::FigureOf(scenarios.plans.front(), figure);
        for (std::size_t s = 0; s < scenarios.plans.size(); ++s) {
            const auto column = static_cast<lxw_col_t>(s == 0 ? 1 : 2 * s);
            const loan::FigureValue value = loan::FigureOf(scenarios.plans[s], figure);
            if (value.date) {
                WriteDate(sheet, row, column, *value.date, style.dates, formatOf(figure, false),
                          call);
            } else if (value.number) {
                call(worksheet_write_number(sheet, row, column, *value.number,
                                            formatOf(figure, false)));
            }
            const std::optional<double> change = loan::FigureDifference(value, first);
            if (s > 0 && change) {
                call(worksheet_write_number(sheet, row, column + 1, *change,
                                            formatOf(figure, true)));
            }
        }
    }
    worksheet_freeze_panes(sheet, 1, 1);
    if (call.First() != LXW_NO_ERROR) {
        workbook_close(opened.book);
        return call.First();
    }
    return workbook_close(opened.book);
}

// The C library's numbers with a point, on this thread only, while it lives: the
// library writes numbers, widths and margins with printf, which follows LC_NUMERIC,
// and the window's own regional settings must stay as they are on every other thread.
class NumbersWithAPoint {
public:
    NumbersWithAPoint() {
        locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
        if (current != nullptr) {
            numbers_ = newlocale(LC_NUMERIC_MASK, "C", current);
            if (numbers_ == nullptr) {
                freelocale(current);
            }
        }
        if (numbers_ != nullptr) {
            previous_ = uselocale(numbers_);
        }
    }
    ~NumbersWithAPoint() {
        if (numbers_ != nullptr) {
            uselocale(previous_);
            freelocale(numbers_);
        }
    }
    NumbersWithAPoint(const NumbersWithAPoint &) = delete;
    NumbersWithAPoint &operator=(const NumbersWithAPoint &) = delete;

    bool InEffect() const { return numbers_ != nullptr; }

private:
    locale_t numbers_ = nullptr;
    locale_t previous_ = nullptr;
};

// The library reports its failures in English on standard error; the program says
// them in its own words instead. While this lives standard error goes nowhere: a
// change for the whole process, so it is kept to the library's calls, in which the
// program's other threads (Qt's own) write nothing there.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved_ = nowhere >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
        if (saved_ >= 0) {
            ::dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            ::close(nowhere);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;

private:
    int saved_ = -1;
};

// The most characters a cell holds.
constexpr std::size_t kLongestCellText = 32767;

// Why writing into the file system of `descriptor` fails: the library writes its parts
// without checking, and its own later calls clear errno, so the reason is found again by
// writing, at the end of the file (thrown away anyway), as much as the library had in
// hand at its fullest: its largest part, the sheet (a row takes less than kRowBytes), and
// the archive, which is smaller. 0 when that goes through.
constexpr std::size_t kRowBytes = 512;

int WhyWritingFails(int descriptor, std::size_t rows) {
    const off_t end = ::lseek(descriptor, 0, SEEK_END);
    if (end < 0) {
        return errno;
    }
    const std::array<char, 65536> zeros{};
    const std::size_t needed = 2 * (rows + 1) * kRowBytes + zeros.size();
    for (std::size_t done = 0; done < needed;) {
        const ssize_t written =
            ::pwrite(descriptor, zeros.data(), zeros.size(), end + static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(written);
    }
    return ::fsync(descriptor) != 0 ? errno : 0;
}

// Why the library refused, in the program's words: the system's reason where the
// system refused it something.
std::string RefusalText(lxw_error error, int systemError) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return filewrite::SystemMessage(ENOMEM);
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return "un testo supera i 32767 caratteri di una cella";
    default:
        return filewrite::SystemMessage(systemError != 0 ? systemError : EIO);
    }
}

// The descriptors the library takes at once, standard error's quieting included, with
// room to spare (it needs four).
constexpr int kDescriptorsForTheLibrary = 6;

// Writes a workbook that `compose` makes, given the file's name and a folder for the
// library's own temporary files, into `file`, and checks it whole up to `lastRow`;
// `rows` tells WhyWritingFails how much was to be written. Empty, or why it failed.
template <typename ComposeFunction>
std::string WriteComposed(filewrite::CarefulFile &file, std::size_t lastRow, std::size_t rows,
                          const ComposeFunction &compose) {
    const int descriptor = file.RegularDescriptor();
    if (descriptor < 0) {
        return filewrite::SystemMessage(file.Error());
    }
    // The library opens a file for each part without checking, and says so in English:
    // without room for them it is not started.
    if (!filewrite::DescriptorsFree(kDescriptorsForTheLibrary)) {
        file.Fail(EMFILE);
        return filewrite::SystemMessage(EMFILE);
    }
    lxw_error error = LXW_NO_ERROR;
    {
        const NumbersWithAPoint numbers;
        if (!numbers.InEffect()) {
            return filewrite::SystemMessage(ENOMEM);
        }
        const QuietStandardError quiet;
        error = compose(filewrite::DescriptorName(descriptor), file.WorkFolder());
    }
    // The library does not check its own temporary files: the file itself is checked.
    if (error == LXW_NO_ERROR && !WorkbookIsWhole(descriptor, lastRow)) {
        error = LXW_ERROR_ZIP_FILE_OPERATION;
    }
    if (error != LXW_NO_ERROR) {
        const bool system = error != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED &&
                            error != LXW_ERROR_MEMORY_MALLOC_FAILED;
        const int systemError = system ? WhyWritingFails(descriptor, rows) : 0;
        file.Fail(systemError != 0 ? systemError : EIO);
        return RefusalText(error, systemError);
    }
    return {};
}

} // namespace

std::string WriteWorkbook(filewrite::CarefulFile &file, const loan::Plan &plan,
                          const loan::TextStyle &style, loan::ResultSet results,
                          loan::PlanView view) {
    const std::string description = loan::PlanDescription(plan, style);
    if (Characters(description) > kLongestCellText) {
        return "la descrizione del piano supera i 32767 caratteri di una cella";
    }
    const std::size_t lastRow = view == loan::PlanView::ByYear
                                    ? kFirstInstalmentRow + loan::PlanByYear(plan).size()
                                    : kFirstInstalmentRow + plan.instalments.size() + 1;
    return WriteComposed(file, lastRow, plan.instalments.size(),
                         [&](const std::string &name, const std::string &folder) {
                             return Compose(name, folder, plan, description, style, results, view);
                         });
}

std::string WriteComparisonWorkbook(filewrite::CarefulFile &file,
                                    const loan::Comparison &comparison,
                                    std::string_view decimalSeparator) {
    return WriteComposed(file, kComparisonHeaderRow + 1 + comparison.rates.size(),
                         comparison.rates.size(),
                         [&](const std::string &name, const std::string &folder) {
                             return ComposeComparison(name, folder, comparison, decimalSeparator);
                         });
}

std::string WriteScenarioWorkbook(filewrite::CarefulFile &file,
                                  const loan::ComparedScenarios &scenarios,
                                  const loan::TextStyle &style) {
    if (scenarios.plans.empty()) {
        return filewrite::SystemMessage(EINVAL);
    }
    return WriteComposed(file, loan::kScenarioFigureCount, loan::kScenarioFigureCount,
                         [&](const std::string &name, const std::string &folder) {
                             return ComposeScenarios(name, folder, scenarios, style);
                         });
}

} // namespace exports
