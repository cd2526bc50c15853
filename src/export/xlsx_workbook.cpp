#include "export/xlsx_workbook.h"

#include "calc/plan_texts.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace exports {

namespace {

constexpr const char *kSheetName = "Piano";

// Where things stand on the sheet (rows and columns from 0): the description, the
// names of the four results over their values, an empty row, the header row, then one
// row per instalment and the totals row.
constexpr lxw_row_t kDescriptionRow = 0;
constexpr lxw_row_t kResultNameRow = 2;
constexpr lxw_row_t kResultValueRow = 3;
constexpr lxw_row_t kHeaderRow = 5;
constexpr lxw_row_t kFirstInstalmentRow = 6;
constexpr lxw_col_t kChartColumn = 6;

// Column widths in characters: the widest text of the column as the window shows it,
// and a little air.
double ColumnWidth(const loan::Plan &plan, const std::array<std::string, 4> &results,
                   std::string_view decimalSeparator, std::size_t column) {
    std::size_t widest = loan::kColumnTitles[column].size();
    for (const std::string &result : results) {
        widest = std::max(widest, result.size());
    }
    std::string text;
    for (std::size_t i = 0; i < plan.instalments.size(); ++i) {
        text.clear();
        loan::AppendScheduleCell(text, plan, i, column, loan::NumberStyle::Signed,
                                 decimalSeparator);
        widest = std::max(widest, text.size());
    }
    return static_cast<double>(widest) + 2;
}

std::string Cell(lxw_row_t row, lxw_col_t column) {
    std::string name(1, static_cast<char>('A' + column));
    name += std::to_string(row + 1);
    return name;
}

void AddChart(lxw_workbook *book, lxw_worksheet *sheet, lxw_row_t lastRow) {
    lxw_chart *chart = workbook_add_chart(book, LXW_CHART_AREA_STACKED);
    // Interest at the bottom, principal on top: together they make the instalment.
    for (const lxw_col_t column : {lxw_col_t{1}, lxw_col_t{2}}) {
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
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
    worksheet_insert_chart_opt(sheet, kFirstInstalmentRow, kChartColumn, chart, &options);
}

} // namespace

std::string WriteWorkbook(const std::string &path, const loan::Plan &plan,
                          std::string_view decimalSeparator) {
    lxw_workbook *book = workbook_new(path.c_str());
    if (book == nullptr) {
        return "impossibile creare la cartella di lavoro";
    }
    lxw_doc_properties properties = {};
    std::string title = "Piano di restituzione";
    properties.title = title.data();
    workbook_set_properties(book, &properties);

    lxw_worksheet *sheet = workbook_add_worksheet(book, kSheetName);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_align(heading, LXW_ALIGN_RIGHT);
    format_set_bottom(heading, LXW_BORDER_THIN);
    lxw_format *amount = workbook_add_format(book);
    format_set_num_format(amount, "0.00");
    lxw_format *total = workbook_add_format(book);
    format_set_num_format(total, "0.00");
    format_set_bold(total);
    format_set_top(total, LXW_BORDER_THIN);
    lxw_format *totalName = workbook_add_format(book);
    format_set_bold(totalName);
    format_set_top(totalName, LXW_BORDER_THIN);

    worksheet_write_string(sheet, kDescriptionRow, 0,
                           loan::PlanDescription(plan, decimalSeparator).c_str(), bold);
    const loan::PlanResults &r = plan.results;
    const std::array<double, 4> resultValues = {r.instalment, r.monthlyEquivalent, r.total,
                                                r.interest};
    for (std::size_t i = 0; i < loan::kResultTitles.size(); ++i) {
        const auto column = static_cast<lxw_col_t>(i);
        worksheet_write_string(sheet, kResultNameRow, column,
                               std::string(loan::kResultTitles[i]).c_str(), heading);
        worksheet_write_number(sheet, kResultValueRow, column, resultValues[i], amount);
    }
    const std::array<std::string, 4> resultTexts = loan::ResultTexts(plan, decimalSeparator);
    for (std::size_t c = 0; c < loan::kColumnTitles.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        worksheet_write_string(sheet, kHeaderRow, column,
                               std::string(loan::kColumnTitles[c]).c_str(), heading);
        worksheet_set_column(sheet, column, column,
                             ColumnWidth(plan, resultTexts, decimalSeparator, c), nullptr);
    }

    // The amounts as computed; the sheet shows them to the cent, and its totals equal
    // the plan's results.
    std::array<double, 2> sums = {0, 0}; // interest, principal
    lxw_row_t row = kFirstInstalmentRow;
    for (const loan::Instalment &instalment : plan.instalments) {
        worksheet_write_number(sheet, row, 0, row - kFirstInstalmentRow + 1, nullptr);
        for (lxw_col_t column = 1; column < 5; ++column) {
            const double value = instalment.*loan::kInstalmentAmounts[column - 1];
            worksheet_write_number(sheet, row, column, value, amount);
            if (column <= 2) {
                sums[column - 1] += value;
            }
        }
        ++row;
    }
    const lxw_row_t lastRow = row - 1;

    // Totals of interest and principal as formulas, with their values stored for
    // readers that do not calculate.
    worksheet_write_string(sheet, row, 0, "Totale", totalName);
    for (lxw_col_t column = 1; column <= 2; ++column) {
        const std::string formula =
            "=SUM(" + Cell(kFirstInstalmentRow, column) + ":" + Cell(lastRow, column) + ")";
        worksheet_write_formula_num(sheet, row, column, formula.c_str(), total, sums[column - 1]);
    }
    for (lxw_col_t column = 3; column < 5; ++column) {
        worksheet_write_blank(sheet, row, column, totalName);
    }

    worksheet_freeze_panes(sheet, kFirstInstalmentRow, 0);
    if (!plan.instalments.empty()) {
        AddChart(book, sheet, lastRow);
    }

    const lxw_error error = workbook_close(book);
    return error == LXW_NO_ERROR ? std::string() : std::string(lxw_strerror(error));
}

} // namespace exports
