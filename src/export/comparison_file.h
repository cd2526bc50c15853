// The comparison table of rates and durations (calc/comparison.h), and scenarios set
// side by side (calc/scenario_figures.h), written out: as a table of texts for the
// clipboard and the text formats, and as a workbook of numbers.
//
// Every format has the same shape: a header row of kRatesTitle ("Tasso %") and each
// duration's title ("20 anni"), then a row per rate, the rate then its cells. A cell
// without a plan is empty. Amounts are rounded to the cent and TAEGs written in percent
// with two decimals, with the decimal separator of the style given.
#pragma once

#include "calc/comparison.h"
#include "calc/plan_texts.h"
#include "calc/scenario_figures.h"
#include "export/plan_file.h"
#include "export/table_text.h"
#include "filewrite/careful_file.h"

#include <string>

namespace exports {

// The table's texts; reads `comparison`, which must outlive the table.
TextTable ComparisonTable(const loan::Comparison &comparison, std::string_view decimalSeparator);

// The file's whole content for the text formats: aligned columns for a terminal (Text),
// CSV with the delimiter chosen by the decimal separator, or tab-separated text.
std::string ComparisonText(const loan::Comparison &comparison, FileFormat format,
                           std::string_view decimalSeparator);

// Writes the table into `file` in `format` and commits it; the empty text on success,
// otherwise why it failed, in the user's language.
std::string WriteComparison(filewrite::CarefulFile &file, FileFormat format,
                            const loan::Comparison &comparison, std::string_view decimalSeparator);
std::string WriteComparisonFile(const std::string &path, FileFormat format,
                                const loan::Comparison &comparison,
                                std::string_view decimalSeparator);

// Scenarios side by side: a header row of "Scenario", each scenario's name and, after
// each but the first, "Differenza" and its name; then a row per figure
// (loan::ScenarioFigure), its title, each scenario's figure, and after each but the
// first its difference from the first's. A figure a plan does not have is empty.
TextTable ScenarioTable(const loan::ComparedScenarios &scenarios, const loan::TextStyle &style);

std::string ScenarioComparisonText(const loan::ComparedScenarios &scenarios, FileFormat format,
                                   const loan::TextStyle &style);

std::string WriteScenarioComparison(filewrite::CarefulFile &file, FileFormat format,
                                    const loan::ComparedScenarios &scenarios,
                                    const loan::TextStyle &style);

} // namespace exports
