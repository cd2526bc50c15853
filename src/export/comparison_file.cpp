#include "export/comparison_file.h"

#include "common/number_text.h"
#include "export/xlsx_workbook.h"

#include <algorithm>
#include <vector>

namespace exports {

namespace {

// A table's text in one of the text formats.
std::string TableIn(const TextTable &table, FileFormat format, std::string_view decimalSeparator) {
    switch (format) {
    case FileFormat::Csv:
        return CsvText(table, CsvDelimiter(decimalSeparator));
    case FileFormat::TabSeparated:
        return TabSeparatedText(table);
    case FileFormat::Text:
    case FileFormat::ExcelWorkbook:
        break;
    }
    return TerminalColumns(table, 1);
}

// Writes a table (`text`) or its workbook (`workbook`) into `file` and commits it.
template <typename TextFunction, typename WorkbookFunction>
std::string WriteTable(filewrite::CarefulFile &file, FileFormat format, const TextFunction &text,
                       const WorkbookFunction &workbook) {
    if (file.Error() != 0) {
        return filewrite::SystemMessage(file.Error());
    }
    if (format == FileFormat::ExcelWorkbook) {
        std::string why = workbook();
        if (!why.empty()) {
            return why;
        }
    } else {
        file.Write(text());
    }
    return file.Commit() ? std::string() : filewrite::SystemMessage(file.Error());
}

} // namespace

TextTable ComparisonTable(const loan::Comparison &comparison, std::string_view decimalSeparator) {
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
                return scratch;
            }};
}

std::string ComparisonText(const loan::Comparison &comparison, FileFormat format,
                           std::string_view decimalSeparator) {
    return TableIn(ComparisonTable(comparison, decimalSeparator), format, decimalSeparator);
}

std::string WriteComparison(filewrite::CarefulFile &file, FileFormat format,
                            const loan::Comparison &comparison, std::string_view decimalSeparator) {
    return WriteTable(
        file, format, [&] { return ComparisonText(comparison, format, decimalSeparator); },
        [&] { return WriteComparisonWorkbook(file, comparison, decimalSeparator); });
}

std::string WriteComparisonFile(const std::string &path, FileFormat format,
                                const loan::Comparison &comparison,
                                std::string_view decimalSeparator) {
    filewrite::CarefulFile file(path);
    return WriteComparison(file, format, comparison, decimalSeparator);
}

TextTable ScenarioTable(const loan::ComparedScenarios &scenarios, const loan::TextStyle &style) {
    const std::size_t count = scenarios.plans.size();
    // Columns: the titles, the first scenario, then each other one and its difference.
    return {loan::kScenarioFigureCount + 1, count == 0 ? 1 : 2 * count,
            [&scenarios, style](std::size_t row, std::size_t column,
                                std::string &scratch) -> std::string_view {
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
                    return scenarios.names[index];
                }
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
                return scratch;
            }};
}

std::string ScenarioComparisonText(const loan::ComparedScenarios &scenarios, FileFormat format,
                                   const loan::TextStyle &style) {
    return TableIn(ScenarioTable(scenarios, style), format, style.decimalSeparator);
}

std::string WriteScenarioComparison(filewrite::CarefulFile &file, FileFormat format,
                                    const loan::ComparedScenarios &scenarios,
                                    const loan::TextStyle &style) {
    return WriteTable(
        file, format, [&] { return ScenarioComparisonText(scenarios, format, style); },
        [&] { return WriteScenarioWorkbook(file, scenarios, style); });
}

} // namespace exports
