// A plan beside its neighbours: one of its figures over a table of rates (rows) and
// durations (columns), all else as the request has it, so that a borrower sees what
// half a point of rate or five years more or less would change.
//
// Every cell is what ComputePlan gives for the request with that rate and that
// duration (CellRequest), and with the same reason when there is no plan. The table
// compares the contracts: the request's amount, frequency, timing, costs, type of plan,
// rate cap and pre-amortisation (with the first due date it runs to), but not its
// prepayments or rate changes, whose instalment numbers belong to one duration, nor a
// first due date without a pre-amortisation, which changes no figure. The TAEG is the
// contract's, as the plan's own.
// Only the figures asked for are computed, from the annuity formulas, never a whole
// schedule: a table of 41 x 41 takes well under a millisecond (the TAEG, which is
// solved for, a few).
#pragma once

#include "calc/plan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loan {

// What the cells hold. New values go at the end: the values are kept.
enum class ComparedValue : std::uint8_t {
    Instalment, // "Rata": the instalment, as PlanResults::instalment (Italian: the first)
    Interest,   // "Interessi": the total interest
    Total,      // "Totale": the total repaid
    Taeg,       // "TAEG": in percent, only for a request with costs
};
// Each value has its words in calc/plan_words.h.
inline constexpr std::size_t kComparedValueCount =
    static_cast<std::size_t>(ComparedValue::Taeg) + 1;

// The name a value goes by, as the user chooses it: "Rata", "Interessi", "Totale",
// "TAEG" (calc/plan_words.h).
std::string_view ComparedValueTitle(ComparedValue value);

// Whether the request has costs, so that its TAEG differs from its TAE and may be
// compared.
bool HasCosts(const PlanRequest &request);

// The values a request may compare: the first three, and the TAEG when it has costs.
std::vector<ComparedValue> ComparableValues(const PlanRequest &request);

// The most rates, or years, a table has.
inline constexpr std::size_t kMostComparedEntries = 200;

// The rates compared by default: from the request's TAN less 1 point to the TAN plus 1
// point, in steps of 0.25 (nine rows, the TAN in the middle).
std::vector<double> DefaultRates(const PlanRequest &request);

// The durations compared by default: 10, 15, 20, 25 and 30 years, with the request's
// own when it is not among them (a finite number), in ascending order.
std::vector<double> DefaultYears(const PlanRequest &request);

// One cell: the figure, or why there is none. A plan with figures but no TAEG (costs
// that eat up the amount) has neither a value nor a problem.
struct ComparisonCell {
    std::optional<double> value;
    PlanProblem problem = PlanProblem::None;
};

// Why a cell is empty, as a short Italian phrase (ProblemText, or that the plan has no
// TAEG); empty for a cell with a value.
std::string_view CellReason(const ComparisonCell &cell);

// The request a cell stands for: `request` with the rate and the years (finite
// numbers) written as texts that read back as exactly those numbers, and no
// prepayments or rate changes; no first due date either, unless there is a
// disbursement.
PlanRequest CellRequest(const PlanRequest &request, double ratePercent, double years);

// The cell for one rate (in percent, like the TAN) and one duration in years.
ComparisonCell CompareCell(const PlanRequest &request, double ratePercent, double years,
                           ComparedValue value);

struct Comparison {
    std::vector<double> rates; // rows, in percent
    std::vector<double> years; // columns
    ComparedValue value = ComparedValue::Instalment;
    std::vector<ComparisonCell> cells; // row by row: cells[row * years.size() + column]
    // The request's own rate and duration, when they are among the rows and columns.
    std::optional<std::size_t> currentRow;
    std::optional<std::size_t> currentColumn;

    const ComparisonCell &At(std::size_t row, std::size_t column) const {
        return cells[row * years.size() + column];
    }
};

// The whole table, in the order the lists give.
Comparison Compare(const PlanRequest &request, std::vector<double> rates, std::vector<double> years,
                   ComparedValue value);

// ---------------------------------------------------------------------------------------
// The lists as the user writes them.

// A list of numbers read from a text, or why it cannot be read (in Italian, for a
// message that goes on to name where the text came from).
struct NumberList {
    std::vector<double> numbers;
    std::string mistake; // empty when the list was read
};

// Numbers written with a point as the decimal separator (ParseNumber's digits, an
// optional sign), separated by commas; blanks around them are ignored. With
// `regionalComma` (a user whose decimal separator is the comma) a comma may also stand
// for the decimal point, and the numbers are then separated by semicolons: a text with
// a semicolon is read that way. An empty list, an entry that is not a number, a number
// too large to be finite, or more than kMostComparedEntries numbers is a mistake.
NumberList ParseNumberList(std::string_view text, bool regionalComma = false);

// The list written back as ParseNumberList reads it: shortest texts that read back as
// the same numbers, ", " between them, or with `regionalComma` decimal commas and "; ".
std::string NumberListText(const std::vector<double> &numbers, bool regionalComma = false);

// A number written as briefly as it reads back exactly, in fixed notation, with the
// decimal separator given: 5.25 gives "5.25", 20 gives "20".
std::string ShortNumberText(double number, std::string_view decimalSeparator = ".");

// A compared rate as a row shows it: two decimals, more when it has them ("5.00",
// "5.125"), with the decimal separator given.
std::string RateNumberText(double ratePercent, std::string_view decimalSeparator);

// A duration as a column's title: "20 anni", "1 anno", "2,5 anni".
std::string YearsTitle(double years, std::string_view decimalSeparator);

// The title of the rates' column in files and on the clipboard.
inline constexpr std::string_view kRatesTitle = "Tasso %";

} // namespace loan
