// The texts that name a plan and show its figures, wherever the plan is shown or
// written out: the window, the printed plan, the clipboard, the files and the command
// line. Each reader passes the regional style its texts are written in: the decimal
// separator of its amounts and, for plans with due dates, how it writes a date
// (TextStyle below; a Qt reader fills one from QLocale with qttext::TextStyleOf).
//
// A plain plan (the main window's) has five columns and the four results; a plan with
// the bank's terms may add a "Scadenza" column, prepayment and pre-amortisation rows and
// the results of the bank's terms (TAE, TAEG, ...). The same helpers write both, and
// the plan year by year (PlanByYear).
#pragma once

#include "calc/plan.h"
#include "calc/plan_words.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loan {

// The regional style of texts.

// How a reader writes a date: the day, the month and the year in some order, with the
// texts before, between and after them. The year always has four digits; a day or a
// month has two ("05") when padded, as many as it needs ("5") otherwise. The default is
// ISO 8601, "AAAA-MM-GG", which the C settings write. A Qt reader takes the order, the
// texts and the padding from the regional short date (qttext::TextStyleOf): 31/01/2025
// under Italian settings, 31.01.2025 under German ones, 1/31/2025 under US English.
struct DateStyle {
    enum class Field : std::uint8_t { Day, Month, Year };
    std::array<Field, 3> order = {Field::Year, Field::Month, Field::Day};
    // Before the first field, after the first, after the second, after the third.
    std::array<std::string, 4> texts = {"", "-", "-", ""};
    bool padDay = true;
    bool padMonth = true;
};

// Everything regional about a reader's texts.
struct TextStyle {
    std::string decimalSeparator = "."; // of amounts and rates
    DateStyle dates = {};               // of due dates
};

// A date written in `style`, appended to `out`.
void AppendDate(std::string &out, Date date, const DateStyle &style);
std::string DateText(Date date, const DateStyle &style);

// "Piano di restituzione per <amount> Euro in <years> anni con <count> rate di
// <instalment> Euro al tasso del <rate> %, pagamento a fine periodo." (or "ad inizio
// periodo." with two blanks before "periodo" when instalments fall due at the start).
// The three numbers are written as requested, the count as IntegerText (so with its
// leading blank). An Italian plan's: "Piano di restituzione all'italiana per ... con
// <count> rate da <first> a <last> Euro al tasso ...".
std::string PlanDescription(const Plan &plan, const TextStyle &style);

// What a prepayment's row shows in the instalment number's column.
inline constexpr std::string_view kPrepaymentNumberText = "anticipo";
// What the pre-amortisation's row shows there.
inline constexpr std::string_view kPreAmortisationNumberText = "preammortamento";

// The four results' names for a plan of a type: instalment, monthly equivalent, total,
// interest (French); first instalment, last instalment, total, interest (Italian).
constexpr std::array<std::string_view, 4> ResultTitles(PlanType type) {
    return {WordsOf(type).firstResult, WordsOf(type).secondResult, "Totale", "Interessi"};
}
// Those of a plan (its request's type).
std::array<std::string_view, 4> ResultTitles(const Plan &plan);
// Those of the main window's plans, French.
inline constexpr std::array<std::string_view, 4> kResultTitles = ResultTitles(PlanType::French);

// The four results unrounded, in the order of their titles; zeros when the plan has no
// figures.
std::array<double, 4> ResultValues(const Plan &plan);

// The four results as texts; four empty texts when the plan has no figures.
std::array<std::string, 4> ResultTexts(const Plan &plan, const TextStyle &style);

// A short Italian phrase saying why there is no plan, such as "oltre 32765 rate";
// empty for PlanProblem::None.
std::string_view ProblemText(PlanProblem problem);

// How the instalment number is written in the schedule's first column.
enum class NumberStyle {
    Signed, // with a blank for its sign, as in the window's grid and the printed plan
    Plain,  // digits alone, as in a spreadsheet
};

// The name a file of the plan is proposed under, without its suffix: "Piano 100000 al 5%
// in 20 anni, rate mensili a fine periodo" (or "a inizio periodo"; "in 1 anno" for one
// year). The three numbers are written as requested, less the characters a file name
// cannot hold or should not (the path separator, those other systems refuse, controls).
// "Piano di restituzione" when a number is left with nothing, or when the name would be
// too long for a file system to take with a suffix.
std::string PlanFileName(const Plan &plan);

// ---------------------------------------------------------------------------------------
// The schedule's columns, for every plan.

enum class ScheduleColumn : std::uint8_t {
    Number,    // "Rata n°": the instalment's number, "anticipo", "preammortamento"
    DueDate,   // "Scadenza": the row's due date (a prepayment's: its instalment's)
    Interest,  // "Quota interessi"
    Principal, // "Quota capitale"
    Repaid,    // "Capitale restituito"
    Owed,      // "Capitale da restituire"
};
inline constexpr std::size_t kScheduleColumnCount =
    static_cast<std::size_t>(ScheduleColumn::Owed) + 1;

// The columns' titles, by ScheduleColumn. The dates' texts are the reader's: regional,
// or calc/due_dates.h's ISO.
inline constexpr std::array<std::string_view, kScheduleColumnCount> kColumnTitles = {
    "Rata n°",
    "Scadenza",
    "Quota interessi",
    "Quota capitale",
    "Capitale restituito",
    "Capitale da restituire"};

// The plan's columns in order, for a reader to walk: "Rata n°", then "Scadenza" when
// the request has a first due date, then the four amounts. The span refers to
// constants: it never dangles.
std::span<const ScheduleColumn> ScheduleColumns(const Plan &plan);

// A column's title, from kColumnTitles.
constexpr std::string_view ColumnTitle(ScheduleColumn column) {
    return kColumnTitles[static_cast<std::size_t>(column)];
}

// The columns of a plan without due dates, as a grid with no plan shows them.
inline constexpr std::array<ScheduleColumn, 5> kPlainColumns = {
    ScheduleColumn::Number, ScheduleColumn::Interest, ScheduleColumn::Principal,
    ScheduleColumn::Repaid, ScheduleColumn::Owed};

// The unrounded amount a row shows in one of the four amount columns; no value for
// the number and the due date.
std::optional<double> ColumnAmount(const Instalment &row, ScheduleColumn column);

// The text of row `index` (plan.instalments[index]) in `column`, appended to `out`:
// the instalment's number in `numberStyle`, kPrepaymentNumberText or
// kPreAmortisationNumberText, the due date in
// `style.dates` (nothing when the row has none), or the amount rounded to the cent
// with `style.decimalSeparator`.
void AppendCell(std::string &out, const Plan &plan, std::size_t index, ScheduleColumn column,
                NumberStyle numberStyle, const TextStyle &style);

// ---------------------------------------------------------------------------------------
// The results of the bank's terms, shown after the four.

// Which results a reader shows: the four alone, as the main window does and as the
// files of its plans have always had them, or with them those of the bank's terms (the
// "Simulazioni" window, and the command line given one of the bank's options).
enum class ResultSet : std::uint8_t { Four, WithBankTerms };

enum class BankResult : std::uint8_t {
    Tae,                        // "TAE": "5.12 %"
    Taeg,                       // "TAEG": "5.28 %", the contract's
    ScenarioTaeg,               // "TAEG dello scenario": "5.31 %"
    InstalmentAfterPrepayments, // "Rata dopo gli anticipi": an amount
    InterestSaved,              // "Interessi risparmiati": an amount
    InstalmentCount,            // "Numero di rate": digits
    LastDueDate,                // "Ultima scadenza": a date
};
inline constexpr std::size_t kBankResultCount =
    static_cast<std::size_t>(BankResult::LastDueDate) + 1;

// The results of the bank's terms a plan has, in the order they are shown: the TAE
// and the TAEG when they have a value; the scenario's TAEG when the plan has
// prepayments or rate changes and it has a value; the instalment paid after the
// prepayments when they lower it ("riduci la rata") and the interest they save, when
// there are any; the number of instalments; the last due date, when there is a first
// due date. None for a plan without figures.
std::vector<BankResult> BankResults(const Plan &plan);

// A result's name, without a colon.
std::string_view BankResultTitle(BankResult result);

// A result's text, appended to `out`: rates as RateText, amounts rounded to the cent,
// the count as digits, the date in `style.dates`.
void AppendBankResult(std::string &out, const Plan &plan, BankResult result,
                      const TextStyle &style);

// A rate in percent with two decimals and a blank before the sign: "5.12 %".
std::string RateText(double percent, std::string_view decimalSeparator);

// ---------------------------------------------------------------------------------------
// The plan year by year, as the standard pre-contract sheet shows it: the rows of the
// first year one by one, then one row for each later year, then a total row.

// Which table of the plan a reader shows: the schedule, row by row, or the plan year by
// year.
enum class PlanView : std::uint8_t { Schedule, ByYear };
//
// Years are the loan's, counted from the first instalment: year y holds instalments
// (y - 1) m + 1 to y m of the m a year, with the prepayments paid with them; the
// pre-amortisation falls in year 1. They are the years of the contract, the same with
// or without due dates, each holding m instalments (the last what is left), as the
// sheet given before the contract, whose dates are not yet fixed, counts them.

enum class YearRowKind : std::uint8_t {
    PlanRow, // a row of the first year: plan.instalments[planRow]
    Year,    // the rows of one later year added up
    Total,   // every row added up
};

struct YearRow {
    YearRowKind kind = YearRowKind::PlanRow;
    std::size_t planRow = 0; // for PlanRow
    int year = 1;            // the loan year; for Total, the last
    // What the borrower pays: instalments with their costs, prepayments, the
    // pre-amortisation interest.
    double paid = 0;
    double interest = 0;
    double costs = 0; // the costs paid with the instalments
    double principal = 0;
    double owed = 0;     // after the row: at the year's end; for Total, after the last row
    int instalments = 0; // how many instalments it holds
    // The row's due date; for a year, that of its last row; none for Total or without
    // due dates.
    std::optional<Date> due = {};
};

// The rows for a plan; none for a plan without instalments.
std::vector<YearRow> PlanByYear(const Plan &plan);

enum class YearColumn : std::uint8_t {
    Period,    // "Periodo": "rata 1", "anticipo", "preammortamento", "anno 2", "Totale"
    DueDate,   // "Scadenza"
    Paid,      // "Importo pagato"
    Interest,  // "Quota interessi"
    Costs,     // "Spese"
    Principal, // "Quota capitale"
    Owed,      // "Capitale da restituire"
};
inline constexpr std::size_t kYearColumnCount = static_cast<std::size_t>(YearColumn::Owed) + 1;

inline constexpr std::array<std::string_view, kYearColumnCount> kYearColumnTitles = {
    "Periodo", "Scadenza",       "Importo pagato",        "Quota interessi",
    "Spese",   "Quota capitale", "Capitale da restituire"};

constexpr std::string_view YearColumnTitle(YearColumn column) {
    return kYearColumnTitles[static_cast<std::size_t>(column)];
}

// The columns of the plan year by year, in order: "Scadenza" only for a plan with due
// dates. The span refers to constants.
std::span<const YearColumn> YearColumns(const Plan &plan);

// The unrounded amount of a row in one of the five amount columns; no value for the
// period and the due date.
std::optional<double> YearColumnAmount(const YearRow &row, YearColumn column);

// The text of `row` in `column`, appended to `out`: the period as words, the due date in
// `style.dates`, or the amount rounded to the cent with `style.decimalSeparator`.
void AppendYearCell(std::string &out, const Plan &plan, const YearRow &row, YearColumn column,
                    const TextStyle &style);

} // namespace loan
