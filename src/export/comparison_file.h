// The comparison table of rates and durations (calc/comparison.h), and scenarios set
// side by side (calc/scenario_figures.h), written out: as the text formats' files and
// as a workbook of numbers, from the tables of export/comparison_table.h.
#pragma once

#include "calc/comparison.h"
#include "calc/plan_texts.h"
#include "calc/scenario_figures.h"
#include "export/comparison_table.h"
#include "export/plan_file.h"
#include "filewrite/careful_file.h"

#include <string>

namespace exports {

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

std::string ScenarioComparisonText(const loan::ComparedScenarios &scenarios, FileFormat format,
                                   const loan::TextStyle &style);

std::string WriteScenarioComparison(filewrite::CarefulFile &file, FileFormat format,
                                    const loan::ComparedScenarios &scenarios,
                                    const loan::TextStyle &style);

} // namespace exports
