// The texts that name a plan and show its figures, wherever the plan is shown or
// written out: the window, the printed plan, the clipboard, the files and the command
// line. Each reader passes the decimal separator its amounts are written with.
#pragma once

#include "calc/plan.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace loan {

// "Piano di restituzione per <amount> Euro in <years> anni con <count> rate di
// <instalment> Euro al tasso del <rate> %, pagamento a fine periodo." (or "ad inizio
// periodo." with two blanks before "periodo" when instalments fall due at the start).
// The three numbers are written as requested, the count as IntegerText (so with its
// leading blank).
std::string PlanDescription(const Plan &plan, std::string_view decimalSeparator);

// The schedule's column titles.
inline constexpr std::array<std::string_view, 5> kColumnTitles = {
    "Rata n°", "Quota interessi", "Quota capitale", "Capitale restituito",
    "Capitale da restituire"};

// The title of the due dates' column, which a plan with a first due date shows after
// "Rata n°". The dates' texts are the reader's: regional, or calc/due_dates.h's ISO.
inline constexpr std::string_view kDueDateTitle = "Scadenza";

// What a prepayment's row shows in the instalment number's column.
inline constexpr std::string_view kPrepaymentNumberText = "anticipo";

// The four results' names: instalment, monthly equivalent, total, interest.
inline constexpr std::array<std::string_view, 4> kResultTitles = {"Rata", "Al mese", "Totale",
                                                                  "Interessi"};

// The four results as texts; four empty texts when the plan has no figures.
std::array<std::string, 4> ResultTexts(const Plan &plan, std::string_view decimalSeparator);

// A short Italian phrase saying why there is no plan, such as "oltre 32765 rate";
// empty for PlanProblem::None.
std::string_view ProblemText(PlanProblem problem);

// How the instalment number is written in the schedule's first column.
enum class NumberStyle {
    Signed, // with a blank for its sign, as in the window's grid and the printed plan
    Plain,  // digits alone, as in a spreadsheet
};

// Cell `column` (0 to 4) of the schedule's row `index` (plan.instalments[index])
// appended to `out`: the row's instalment number, or kPrepaymentNumberText for a
// prepayment, then its amounts rounded to the cent.
void AppendScheduleCell(std::string &out, const Plan &plan, std::size_t index, std::size_t column,
                        NumberStyle numberStyle, std::string_view decimalSeparator);

// The name a file of the plan is proposed under, without its suffix: "Piano 100000 al 5%
// in 20 anni, rate mensili a fine periodo" (or "a inizio periodo"; "in 1 anno" for one
// year). The three numbers are written as requested, less the characters a file name
// cannot hold or should not (the path separator, those other systems refuse, controls).
// "Piano di restituzione" when a number is left with nothing, or when the name would be
// too long for a file system to take with a suffix.
std::string PlanFileName(const Plan &plan);

} // namespace loan
