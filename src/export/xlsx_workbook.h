// The plan as a spreadsheet workbook (.xlsx): its description and results above the
// schedule, amounts as numbers with two decimals, due dates as dates, the header row
// frozen, a totals row of formulas and a chart of how each instalment splits into
// interest and principal; or, year by year, the rows of loan::PlanByYear under the
// results, its total row last.
#pragma once

#include "calc/comparison.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/scenario_figures.h"
#include "filewrite/careful_file.h"

#include <string>
#include <string_view>

namespace exports {

// Writes the workbook into `file` (not committed): amounts as the numbers computed,
// shown with two decimals; due dates as dates, shown as `style.dates` writes them; the
// description with `style.decimalSeparator`; with WithBankTerms the results of the
// bank's terms after the four (rates as percentages, the last due date as a date).
// Numbers inside the file are written with a point whatever the regional settings, and
// the finished file is checked whole. Returns the empty text on success, otherwise why
// it failed, in the user's language.
std::string WriteWorkbook(filewrite::CarefulFile &file, const loan::Plan &plan,
                          const loan::TextStyle &style, loan::ResultSet results,
                          loan::PlanView view = loan::PlanView::Schedule);

// The comparison table of rates and durations as a workbook (sheet "Confronto"): the
// header row of "Tasso %" and the durations' titles, then each rate and its cells as
// numbers (amounts with two decimals, TAEGs in percent), a cell without a plan empty
// with its reason as a comment. A colour scale over the cells runs from green (the
// lowest figure) through yellow to red (the highest). Checked whole like the plan's.
std::string WriteComparisonWorkbook(filewrite::CarefulFile &file,
                                    const loan::Comparison &comparison,
                                    std::string_view decimalSeparator);

// Scenarios side by side as a workbook (sheet "Scenari"), in the shape of
// ScenarioTable: figures and differences as numbers (amounts with two decimals, rates in
// percent), last due dates as dates, a difference of dates in days.
std::string WriteScenarioWorkbook(filewrite::CarefulFile &file,
                                  const loan::ComparedScenarios &scenarios,
                                  const loan::TextStyle &style);

} // namespace exports
