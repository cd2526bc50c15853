#include "export/comparison_file.h"

#include "common/number_text.h"
#include "export/xlsx_workbook.h"

#include <algorithm>
#include <vector>

namespace exports {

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
    const TextTable table = ComparisonTable(comparison, decimalSeparator);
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

std::string WriteComparison(filewrite::CarefulFile &file, FileFormat format,
                            const loan::Comparison &comparison, std::string_view decimalSeparator) {
    if (file.Error() != 0) {
        return filewrite::SystemMessage(file.Error());
    }
    if (format == FileFormat::ExcelWorkbook) {
        std::string why = WriteComparisonWorkbook(file, comparison, decimalSeparator);
        if (!why.empty()) {
            return why;
        }
    } else {
        file.Write(ComparisonText(comparison, format, decimalSeparator));
    }
    return file.Commit() ? std::string() : filewrite::SystemMessage(file.Error());
}

std::string WriteComparisonFile(const std::string &path, FileFormat format,
                                const loan::Comparison &comparison,
                                std::string_view decimalSeparator) {
    filewrite::CarefulFile file(path);
    return WriteComparison(file, format, comparison, decimalSeparator);
}

} // namespace exports
