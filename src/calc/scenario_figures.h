// The figures by which plans are set side by side as scenarios (offers of two banks, a
// loan moved to another bank or kept): each plan's own results, and each one's
// difference from the first plan's.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loan {

// Plans set side by side, each under its scenario's name; the first is the one the
// others are compared with.
struct ComparedScenarios {
    std::vector<std::string> names;
    std::vector<Plan> plans;
};

enum class ScenarioFigure : std::uint8_t {
    Instalment,      // the first instalment
    InstalmentCount, // the instalments of the schedule
    LastDueDate,     // when the plan has due dates
    Interest,        // the pre-amortisation's included
    Costs,           // upfront and with every instalment
    Paid,            // all the borrower pays: instalments, prepayments, costs
    Taeg,            // the contract's
    ScenarioTaeg,    // over what the plan really pays, with prepayments or rate changes
};
inline constexpr std::size_t kScenarioFigureCount =
    static_cast<std::size_t>(ScenarioFigure::ScenarioTaeg) + 1;

inline constexpr std::array<std::string_view, kScenarioFigureCount> kScenarioFigureTitles = {
    "Rata",          "Numero di rate", "Ultima scadenza",    "Interessi", "Spese",
    "Totale pagato", "TAEG",           "TAEG dello scenario"};

constexpr std::string_view ScenarioFigureTitle(ScenarioFigure figure) {
    return kScenarioFigureTitles[static_cast<std::size_t>(figure)];
}

// One figure of a plan: a number (an amount, a count, a rate in percent) or a date; no
// value when the plan has none (no due dates, no TAEG, no plan).
struct FigureValue {
    std::optional<double> number;
    std::optional<Date> date;
};

FigureValue FigureOf(const Plan &plan, ScenarioFigure figure);

// A figure's difference from the first plan's, as the two are shown (rounded to the
// cent); for a date, in days; no value when either has none.
std::optional<double> FigureDifference(const FigureValue &value, const FigureValue &first);

// How a figure and a difference are written, with the decimal separator given: amounts
// to the cent, the count as digits, rates as "5.12 %", dates as the style writes them; a
// difference with its sign ("+1234.56", "-12", "+0.25 %", "+731 giorni"), a difference
// that rounds to nothing without one ("0.00").
std::string FigureText(ScenarioFigure figure, const FigureValue &value, const TextStyle &style);
std::string DifferenceText(ScenarioFigure figure, double difference,
                           std::string_view decimalSeparator);

} // namespace loan
