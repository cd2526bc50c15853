/*
 * Turns a rate-by-duration comparison, or a set of compared scenarios, into a file's content and
 * writes it. The text path builds a TextTable (ComparisonTable or ScenarioTable) and hands it to
 * TableIn, which picks CSV, tab-separated text or terminal columns. The write path gives
 * WriteInFormat two lambdas, one making that text and one calling the workbook writer.
 * WriteInFormat calls only the one the format needs, then commits the file. WriteComparisonFile
 * opens the CarefulFile itself, so a caller needs only a path.
 */
#include "export/comparison_file.h"

#include "export/workbook_writers.h"

namespace exports {

namespace {

// A table's text in one of the text formats.
std::string TableIn(const TextTable &table, FileFormat format, std::string_view decimalSeparator) {
    // Text and ExcelWorkbook both fall through to the aligned columns; WriteInFormat asks for text
    // only when the format is not ExcelWorkbook.
    switch (format) {
    case FileFormat::Csv:
        // With a decimal comma the fields are split by ';', so an amount such as 1234,56 stays one
        // field.
        return CsvText(table, CsvDelimiter(decimalSeparator));
    case FileFormat::TabSeparated:
        return TabSeparatedText(table);
    case FileFormat::Text:
    case FileFormat::ExcelWorkbook:
        break;
    }
    return TerminalColumns(table, 1);
}

} // namespace

std::string ComparisonText(const loan::Comparison &comparison, FileFormat format,
                           std::string_view decimalSeparator) {
    return TableIn(ComparisonTable(comparison, decimalSeparator), format, decimalSeparator);
}

std::string WriteComparison(filewrite::CarefulFile &file, FileFormat format,
                            const loan::Comparison &comparison, std::string_view decimalSeparator) {
    // The lambdas capture by reference; WriteInFormat calls them before it returns, while
    // comparison and file are still alive.
    return WriteInFormat(
        file, format, [&] { return ComparisonText(comparison, format, decimalSeparator); },
        [&](const WorkbookWriters &writers, std::string &why) {
            return writers.comparison(file, comparison, decimalSeparator, why);
        });
}

std::string WriteComparisonFile(const std::string &path, FileFormat format,
                                const loan::Comparison &comparison,
                                std::string_view decimalSeparator) {
    filewrite::CarefulFile file(path);
    return WriteComparison(file, format, comparison, decimalSeparator);
}

std::string ScenarioComparisonText(const loan::ComparedScenarios &scenarios, FileFormat format,
                                   const loan::TextStyle &style) {
    return TableIn(ScenarioTable(scenarios, style), format, style.decimalSeparator);
}

std::string WriteScenarioComparison(filewrite::CarefulFile &file, FileFormat format,
                                    const loan::ComparedScenarios &scenarios,
                                    const loan::TextStyle &style) {
    return WriteInFormat(
        file, format, [&] { return ScenarioComparisonText(scenarios, format, style); },
        [&](const WorkbookWriters &writers, std::string &why) {
            return writers.scenarios(file, scenarios, style, why);
        });
}

} // namespace exports
