// The comparison table of rates and durations (calc/comparison.h), and scenarios set
// side by side (calc/scenario_figures.h), as tables of texts: for the clipboard, the
// text formats and the workbook's sheets.
//
// Every format has the same shape: a header row of kRatesTitle ("Tasso %") and each
// duration's title ("20 anni"), then a row per rate, the rate then its cells. A cell
// without a plan is empty. Amounts are rounded to the cent and TAEGs written in percent
// with two decimals, with the decimal separator of the style given.
#pragma once

#include "calc/comparison.h"
#include "calc/plan_texts.h"
#include "calc/scenario_figures.h"
#include "export/table_text.h"

#include <string_view>

namespace exports {

// The table's texts; reads `comparison`, which must outlive the table.
TextTable ComparisonTable(const loan::Comparison &comparison, std::string_view decimalSeparator);

// Scenarios side by side: a header row of "Scenario", each scenario's name and, after
// each but the first, "Differenza" and its name; then a row per figure
// (loan::ScenarioFigure), its title, each scenario's figure, and after each but the
// first its difference from the first's. A figure a plan does not have is empty.
TextTable ScenarioTable(const loan::ComparedScenarios &scenarios, const loan::TextStyle &style);

} // namespace exports
