/*
 * Builds lazy TextTables for a rate-by-duration comparison and for scenarios side by side. Each
 * gives its size and a lambda that makes one cell's text when it is asked for, writing into the
 * caller's scratch string unless the text is a constant. Row 0 and column 0 hold titles, so a data
 * cell is found in its source at its row and column minus one. Both lambdas capture their source
 * by reference, so it must outlive the table.
 */
#include "export/comparison_table.h"

#include "common/number_text.h"

namespace exports {

TextTable ComparisonTable(const loan::Comparison &comparison, std::string_view decimalSeparator) {
    // One extra row and column for the titles: 3 rates and 2 durations give 4 rows by 3 columns.
    return {comparison.rates.size() + 1, comparison.years.size() + 1,
            [&comparison, separator = std::string(decimalSeparator)](
                std::size_t row, std::size_t column, std::string &scratch) -> std::string_view {
                if (row == 0) {
                    if (column == 0) {
                        return loan::kRatesTitle;
                    }
                    scratch = loan::YearsTitle(comparison.years[column - 1], separator);
                } else if (column == 0) {
                    scratch = loan::RateNumberText(comparison.rates[row - 1], separator);
                } else if (const std::optional<double> value =
                               comparison.At(row - 1, column - 1).value) {
                    loan::AppendAmount(scratch, *value, separator);
                }
                // When the comparison has no value there, scratch is returned still empty, so a
                // cell without a plan is written as an empty field.
                return scratch;
            }};
}

TextTable ScenarioTable(const loan::ComparedScenarios &scenarios, const loan::TextStyle &style) {
    // With no scenarios only the titles column is left; otherwise 2 * count columns, e.g. 3
    // scenarios give titles, the first, then two scenario-and-difference pairs, 6 in all.
    const std::size_t count = scenarios.plans.size();
    // Columns: the titles, the first scenario, then each other one and its difference.
    return {loan::kScenarioFigureCount + 1, count == 0 ? 1 : 2 * count,
            [&scenarios, style](std::size_t row, std::size_t column,
                                std::string &scratch) -> std::string_view {
                // Column 2 is scenario 1 and column 3 its difference, so column / 2 maps both to
                // index 1; column 1 is the first scenario, which has no difference.
                const bool difference = column > 1 && column % 2 == 1;
                const std::size_t index = column == 0 ? 0 : column / 2;
                if (row == 0) {
                    if (column == 0) {
                        return "Scenario";
                    }
                    if (difference) {
                        scratch = "Differenza " + scenarios.names[index];
                        return scratch;
                    }
                    // A view into scenarios, not into scratch, valid while scenarios lives.
                    return scenarios.names[index];
                }
                // Rows after the header follow the figures in the enum's order.
                const auto figure = static_cast<loan::ScenarioFigure>(row - 1);
                if (column == 0) {
                    return loan::ScenarioFigureTitle(figure);
                }
                const loan::FigureValue value = loan::FigureOf(scenarios.plans[index], figure);
                if (!difference) {
                    scratch = loan::FigureText(figure, value, style);
                } else if (const std::optional<double> change = loan::FigureDifference(
                               value, loan::FigureOf(scenarios.plans[0], figure))) {
                    scratch = loan::DifferenceText(figure, *change, style.decimalSeparator);
                }
                // When FigureDifference gives no value, scratch stays empty and the difference
                // cell is blank.
                return scratch;
            }};
}

} // namespace exports
