// The texts that name a plan and show its figures, wherever the plan is shown or
// written out: the window, the printed plan, the clipboard, the files and the command
// line. Each reader passes the regional style its texts are written in: the decimal
// separator of its amounts and, for plans with due dates, how it writes a date
// (TextStyle below; a Qt reader fills one from QLocale with qttext::TextStyleOf).
//
// Two generations of helpers live here side by side:
// - the plain plan's (kColumnTitles, AppendScheduleCell, PlanDescription, ResultTexts):
//   five columns and the four results, as the main window shows them;
// - every plan's (ScheduleColumns, AppendCell, BankResults): a "Scadenza" column when
//   the plan has a first due date, prepayment rows, and the results of the bank's
//   terms (TAE, TAEG, ...). On a plain plan they write exactly the same texts.
#pragma once

#include "calc/plan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// ---------------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------------
// The schedule's columns, for every plan.

enum class ScheduleColumn : std::uint8_t {
    Number,    // "Rata n°": the instalment's number, or "anticipo" for a prepayment
    DueDate,   // "Scadenza": the row's due date (a prepayment's: its instalment's)
    Interest,  // "Quota interessi"
    Principal, // "Quota capitale"
    Repaid,    // "Capitale restituito"
    Owed,      // "Capitale da restituire"
};

// The plan's columns in order, for a reader to walk: "Rata n°", then "Scadenza" when
// the request has a first due date, then the four amounts. Without a first due date
// they are kColumnTitles' five. The span refers to constants: it never dangles.
std::span<const ScheduleColumn> ScheduleColumns(const Plan &plan);

// A column's title, as in kColumnTitles and kDueDateTitle.
std::string_view ColumnTitle(ScheduleColumn column);

// The unrounded amount a row shows in one of the four amount columns; no value for
// the number and the due date.
std::optional<double> ColumnAmount(const Instalment &row, ScheduleColumn column);

// The text of row `index` (plan.instalments[index]) in `column`, appended to `out`:
// the instalment's number in `numberStyle` or kPrepaymentNumberText, the due date in
// `style.dates` (nothing when the row has none), or the amount rounded to the cent
// with `style.decimalSeparator`. For a plan without a first due date, the same texts
// as AppendScheduleCell.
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
    Taeg,                       // "TAEG": "5.28 %"
    InstalmentAfterPrepayments, // "Rata dopo gli anticipi": an amount
    InterestSaved,              // "Interessi risparmiati": an amount
    InstalmentCount,            // "Numero di rate": digits
    LastDueDate,                // "Ultima scadenza": a date
};

// The results of the bank's terms a plan has, in the order they are shown: the TAE
// and the TAEG when they have a value; the instalment paid after the prepayments when
// they lower it ("riduci la rata") and the interest they save, when there are any; the
// number of instalments; the last due date, when there is a first due date. None for a
// plan without figures.
std::vector<BankResult> BankResults(const Plan &plan);

// A result's name, without a colon.
std::string_view BankResultTitle(BankResult result);

// A result's text, appended to `out`: rates as RateText, amounts rounded to the cent,
// the count as digits, the date in `style.dates`.
void AppendBankResult(std::string &out, const Plan &plan, BankResult result,
                      const TextStyle &style);

// A rate in percent with two decimals and a blank before the sign: "5.12 %".
std::string RateText(double percent, std::string_view decimalSeparator);

} // namespace loan
