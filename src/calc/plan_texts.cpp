/*
 * Makes, from a Plan, the texts that every reader shows: the description sentence, the four
 * headline results, the bank's results, problem reasons, dates, schedule cells, a file name and a
 * year-by-year view of the schedule. A reader first asks which columns or results apply
 * (ScheduleColumns, BankResults, YearColumns), then appends each cell with AppendCell,
 * AppendBankResult or AppendYearCell. These share AppendRowCell, AppendDate, AppendDigits and
 * AppendAmount, with the TextStyle's decimal separator and date style. Only constant tables sit
 * outside the functions, and each function reads just the Plan or row it is given.
 */
#include "calc/plan_texts.h"

#include "calc/plan_words.h"
#include "common/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace loan {

namespace {

// A number as the user wrote it, fit for a file name: without the characters that some
// file systems refuse, the path separator, and control characters (C0, DEL and C1, the
// last written in UTF-8 as C2 80 to C2 9F); blanks at either end dropped.
std::string FileNamePart(std::string_view text) {
    // Refused wherever they stand; control characters are tested by their byte values below.
    constexpr std::string_view kRefused = "/\\:*?\"<>|";
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A C1 control is two bytes in UTF-8, so both are skipped. A C2 followed by any other byte
        // is kept, as the lead byte of another character.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            ++i; // a C1 control
            continue;
        }
        // Bytes of 0x80 and above that are not a C1 pair are kept, so the other multibyte UTF-8
        // characters pass through whole.
        if (c < 0x20 || c == 0x7F || kRefused.find(text[i]) != std::string_view::npos) {
            continue;
        }
        kept += text[i];
    }
    // Only blanks are trimmed, after the removals. A text left with nothing but blanks gives an
    // empty string, which PlanFileName takes as missing.
    const std::size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // With kept " 12 5 ", first is 1 and the last non-blank is at 4, so substr(1, 4) gives "12 5".
    return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

// Why a request gives no plan, by PlanProblem; nothing for a plan.
constexpr std::array<std::string_view, kPlanProblemCount> kProblemTexts = {
    /* None                  */ "",
    /* NoInstalments         */ "nessuna rata",
    /* TooManyInstalments    */ "oltre 32765 rate",
    /* RateTooLow            */ "tasso di -100 % a periodo o meno",
    /* NotFinite             */ "importi fuori misura",
    /* NoSuchDate            */ "data di prima scadenza inesistente",
    /* DueDateBeyond9999     */ "scadenze oltre l'anno 9999",
    /* PrepaymentNotPositive */ "anticipo non positivo",
    /* PrepaymentTooLarge    */ "anticipo oltre il capitale da restituire",
    /* PrepaymentOutsidePlan */ "anticipo su una rata fuori dal piano",
    /* ItalianAtStart        */ "ammortamento all'italiana solo con rate a fine periodo",
    /* RateChangeOutsidePlan */ "variazione di tasso su una rata fuori dal piano",
    /* RateChangeTwice       */ "due variazioni di tasso sulla stessa rata",
    /* NoSuchDisbursement    */ "data di erogazione inesistente",
    /* DisbursementUndated   */ "erogazione senza data di prima scadenza",
    /* DisbursementTooLate   */ "erogazione dopo l'inizio del primo periodo",
};
// A std::array given fewer initialisers fills the rest with empty string_views. A PlanProblem
// added without its reason therefore leaves an empty text, and this fails to compile.
static_assert(std::all_of(kProblemTexts.begin() + 1, kProblemTexts.end(),
                          [](std::string_view text) { return !text.empty(); }));

// The results' names, by BankResult.
constexpr std::array<std::string_view, kBankResultCount> kBankResultTitles = {
    "TAE",
    "TAEG",
    "TAEG dello scenario",
    "Rata dopo gli anticipi",
    "Interessi risparmiati",
    "Numero di rate",
    "Ultima scadenza"};
// Here every entry must be non-empty, the first included.
static_assert(std::none_of(kBankResultTitles.begin(), kBankResultTitles.end(),
                           [](std::string_view text) { return text.empty(); }));

// A file system takes names of up to 255 bytes; this leaves room for any suffix.
constexpr std::size_t kLongestFileName = 240;

// Used when the request has a first due date: the due date follows the number column.
constexpr std::array<ScheduleColumn, 6> kDatedColumns = {
    ScheduleColumn::Number,    ScheduleColumn::DueDate, ScheduleColumn::Interest,
    ScheduleColumn::Principal, ScheduleColumn::Repaid,  ScheduleColumn::Owed};

// `value` in decimal digits, at least `digits` of them (zeros in front).
void AppendDigits(std::string &out, unsigned value, int digits) {
    // Twelve characters hold the ten digits of a 32-bit unsigned, with room to spare.
    char text[12];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    // Zeros go before the digits: value 7 with digits 2 writes 07. A value already as long as
    // `digits` gets none, and with digits 1 nothing is padded.
    for (auto written = static_cast<int>(end - text); written < digits; ++written) {
        out += '0';
    }
    out.append(text, end);
}

// The cell of a row in a column.
void AppendRowCell(std::string &out, const Instalment &row, ScheduleColumn column,
                   NumberStyle numberStyle, const TextStyle &style) {
    switch (column) {
    case ScheduleColumn::Number:
        // Prepayment and pre-amortisation rows show a word of their own, not their number,
        // whatever the number style.
        if (row.kind == RowKind::Prepayment) {
            out += kPrepaymentNumberText;
        } else if (row.kind == RowKind::PreAmortisation) {
            out += kPreAmortisationNumberText;
        } else if (numberStyle == NumberStyle::Signed) {
            // Signed goes through IntegerText; Plain writes the bare digits.
            out += IntegerText(row.number);
        } else {
            // Eight characters hold any int16_t, sign included.
            char digits[8];
            const auto end = std::to_chars(digits, digits + sizeof digits, row.number).ptr;
            out.append(digits, end);
        }
        return;
    case ScheduleColumn::DueDate:
        // A row without a date leaves the cell empty.
        if (row.due) {
            AppendDate(out, *row.due, style.dates);
        }
        return;
    case ScheduleColumn::Interest:
    case ScheduleColumn::Principal:
    case ScheduleColumn::Repaid:
    case ScheduleColumn::Owed:
        // ColumnAmount has a value for each of these four columns, so the 0 of value_or is not
        // reached here.
        AppendAmount(out, ColumnAmount(row, column).value_or(0), style.decimalSeparator);
        return;
    }
}

} // namespace

// Unlike the overload in plan_description.cpp, the count is the plan's own instalmentCount, which
// a shorter duration after prepayments lowers. An Italian plan shows its first and last
// instalment, which differ.
std::string PlanDescription(const Plan &plan, const TextStyle &style) {
    const PlanRequest &request = plan.request;
    std::string text(WordsOf(request.type).description);
    text += " per ";
    text += request.amount;
    text += " Euro in ";
    text += request.years;
    text += " anni con ";
    text += IntegerText(plan.results.instalmentCount);
    if (request.type == PlanType::Italian) {
        text += " rate da ";
        AppendAmount(text, plan.results.instalment, style.decimalSeparator);
        text += " a ";
        AppendAmount(text, plan.results.lastInstalment, style.decimalSeparator);
    } else {
        text += " rate di ";
        AppendAmount(text, plan.results.instalment, style.decimalSeparator);
    }
    text += " Euro al tasso del ";
    // Amount, years and rate are written as typed, not reformatted with the style's separator.
    text += request.rate;
    text += " %, ";
    text += WordsOf(request.timing).description;
    return text;
}

std::array<std::string_view, 4> ResultTitles(const Plan &plan) {
    return ResultTitles(plan.request.type);
}

// Zeros for a plan without figures. The second value is the last instalment for an Italian plan
// and the monthly equivalent otherwise; ResultTitles picks its titles by the same plan type.
std::array<double, 4> ResultValues(const Plan &plan) {
    if (!plan.HasFigures()) {
        return {};
    }
    const PlanResults &r = plan.results;
    return {r.instalment,
            plan.request.type == PlanType::Italian ? r.lastInstalment : r.monthlyEquivalent,
            r.total, r.interest};
}

// Four empty texts, not formatted zeros, for a plan without figures.
std::array<std::string, 4> ResultTexts(const Plan &plan, const TextStyle &style) {
    if (!plan.HasFigures()) {
        return {};
    }
    const std::array<double, 4> values = ResultValues(plan);
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < values.size(); ++i) {
        texts[i] = FormatAmount(values[i], style.decimalSeparator);
    }
    return texts;
}

// Indexed by the enum's value; None gives the empty text.
std::string_view ProblemText(PlanProblem problem) {
    return kProblemTexts[static_cast<std::size_t>(problem)];
}

// Writes texts[0], then each field in `order` followed by the text after it, so `texts` needs one
// more entry than `order`. With day, month, year and separators "/", day 5 and month 3 give 5/3/
// before the year, or 05/03/ when padded.
void AppendDate(std::string &out, Date date, const DateStyle &style) {
    out += style.texts[0];
    for (std::size_t i = 0; i < style.order.size(); ++i) {
        switch (style.order[i]) {
        case DateStyle::Field::Day:
            AppendDigits(out, static_cast<unsigned>(date.day()), style.padDay ? 2 : 1);
            break;
        case DateStyle::Field::Month:
            AppendDigits(out, static_cast<unsigned>(date.month()), style.padMonth ? 2 : 1);
            break;
        case DateStyle::Field::Year:
            // The year always has at least four digits, zeros in front.
            AppendDigits(out, static_cast<unsigned>(static_cast<int>(date.year())), 4);
            break;
        }
        out += style.texts[i + 1];
    }
}

std::string DateText(Date date, const DateStyle &style) {
    std::string text;
    AppendDate(text, date, style);
    return text;
}

// The choice follows the request, not the rows, so a request with a first due date gets the dated
// columns even for a plan without figures.
std::span<const ScheduleColumn> ScheduleColumns(const Plan &plan) {
    if (plan.request.firstDueDate) {
        return kDatedColumns;
    }
    return kPlainColumns;
}

// Only the four amount columns have a number; the number and date columns give none.
std::optional<double> ColumnAmount(const Instalment &row, ScheduleColumn column) {
    switch (column) {
    case ScheduleColumn::Interest:
        return row.interest;
    case ScheduleColumn::Principal:
        return row.principal;
    case ScheduleColumn::Repaid:
        return row.repaid;
    case ScheduleColumn::Owed:
        return row.owed;
    case ScheduleColumn::Number:
    case ScheduleColumn::DueDate:
        break;
    }
    return std::nullopt;
}

// `index` must be a row of plan.instalments; it is not checked.
void AppendCell(std::string &out, const Plan &plan, std::size_t index, ScheduleColumn column,
                NumberStyle numberStyle, const TextStyle &style) {
    AppendRowCell(out, plan.instalments[index], column, numberStyle, style);
}

// Results in the order they are shown, each only when there is something to show. First come the
// rates that have values. The instalment after prepayments appears only with LowerInstalment,
// since otherwise it is the starting instalment. The interest saved appears with any prepayment.
// Then comes the count, always, and the last due date with dates. A plan without figures shows
// none.
std::vector<BankResult> BankResults(const Plan &plan) {
    std::vector<BankResult> shown;
    if (!plan.HasFigures()) {
        return shown;
    }
    const PlanResults &r = plan.results;
    const PlanRequest &request = plan.request;
    if (r.tae) {
        shown.push_back(BankResult::Tae);
    }
    if (r.taeg) {
        shown.push_back(BankResult::Taeg);
    }
    if (r.scenarioTaeg) {
        shown.push_back(BankResult::ScenarioTaeg);
    }
    if (!request.prepayments.empty()) {
        if (request.prepaymentEffect == PrepaymentEffect::LowerInstalment) {
            shown.push_back(BankResult::InstalmentAfterPrepayments);
        }
        shown.push_back(BankResult::InterestSaved);
    }
    shown.push_back(BankResult::InstalmentCount);
    if (r.lastDueDate) {
        shown.push_back(BankResult::LastDueDate);
    }
    return shown;
}

std::string_view BankResultTitle(BankResult result) {
    return kBankResultTitles[static_cast<std::size_t>(result)];
}

void AppendBankResult(std::string &out, const Plan &plan, BankResult result,
                      const TextStyle &style) {
    const PlanResults &r = plan.results;
    switch (result) {
    case BankResult::Tae:
    case BankResult::Taeg:
    case BankResult::ScenarioTaeg:
        // The three rates share one path: the optional is picked by kind, and nothing is written
        // when it has no value.
        if (const std::optional<double> rate = result == BankResult::Tae    ? r.tae
                                               : result == BankResult::Taeg ? r.taeg
                                                                            : r.scenarioTaeg) {
            out += RateText(*rate, style.decimalSeparator);
        }
        return;
    case BankResult::InstalmentAfterPrepayments:
        AppendAmount(out, r.instalmentAfterPrepayments, style.decimalSeparator);
        return;
    case BankResult::InterestSaved:
        AppendAmount(out, r.interestSaved, style.decimalSeparator);
        return;
    case BankResult::InstalmentCount:
        // Clamping at 0 keeps a negative count from wrapping in the cast to unsigned.
        AppendDigits(out, static_cast<unsigned>(std::max<int>(r.instalmentCount, 0)), 1);
        return;
    case BankResult::LastDueDate:
        if (r.lastDueDate) {
            AppendDate(out, *r.lastDueDate, style.dates);
        }
        return;
    }
}

// The percent sign goes only after a non-empty text, so an empty text stays empty.
std::string RateText(double percent, std::string_view decimalSeparator) {
    std::string text = FormatAmount(percent, decimalSeparator);
    if (!text.empty()) {
        text += " %";
    }
    return text;
}

// The name is built from the three typed numbers, without the characters FileNamePart removes, as
// the plan type's word, amount, "al", rate, "% in", years, then the frequency and timing words. If
// any of the three numbers is left empty, or the name exceeds kLongestFileName bytes, the fallback
// name is used instead.
std::string PlanFileName(const Plan &plan) {
    const PlanRequest &request = plan.request;
    const std::string amount = FileNamePart(request.amount);
    const std::string rate = FileNamePart(request.rate);
    const std::string years = FileNamePart(request.years);
    constexpr std::string_view kFallback = "Piano di restituzione";
    if (amount.empty() || rate.empty() || years.empty()) {
        return std::string(kFallback);
    }
    std::string name = std::string(WordsOf(request.type).fileName) + ' ' + amount + " al " + rate +
                       "% in " + years;
    // Singular only when ParseNumber reads exactly 1; any other value, fractional ones included,
    // takes the plural.
    name += ParseNumber(request.years) == 1 ? " anno, " : " anni, ";
    name += "rate ";
    name += WordsOf(request.frequency).plural;
    name += ' ';
    name += WordsOf(request.timing).name;
    return name.size() <= kLongestFileName ? name : std::string(kFallback);
}

namespace {

// Year-view columns, plain and with dates: as in the schedule, the date follows the period.
constexpr std::array<YearColumn, 6> kPlainYearColumns = {YearColumn::Period,    YearColumn::Paid,
                                                         YearColumn::Interest,  YearColumn::Costs,
                                                         YearColumn::Principal, YearColumn::Owed};
constexpr std::array<YearColumn, 7> kDatedYearColumns = {
    YearColumn::Period, YearColumn::DueDate,   YearColumn::Paid, YearColumn::Interest,
    YearColumn::Costs,  YearColumn::Principal, YearColumn::Owed};

// The amount each column shows, by YearColumn: none for the period and the date.
constexpr std::array<double YearRow::*, kYearColumnCount> kYearAmounts = {
    nullptr,         nullptr,
    &YearRow::paid,  &YearRow::interest,
    &YearRow::costs, &YearRow::principal,
    &YearRow::owed};

// One row of the plan added to a row of the view.
void AddRow(YearRow &into, const Instalment &row, double costsPerInstalment) {
    // Every row adds its interest and principal to what is paid. Costs per instalment are added,
    // to both costs and paid, only for instalment rows, so prepayments and the pre-amortisation
    // carry none. `owed` and `due` take each added row's values, so a group ends with those of its
    // last row.
    into.interest += row.interest;
    into.principal += row.principal;
    into.paid += row.interest + row.principal;
    if (row.kind == RowKind::Instalment) {
        into.costs += costsPerInstalment;
        into.paid += costsPerInstalment;
        ++into.instalments;
    }
    into.owed = row.owed;
    into.due = row.due;
}

} // namespace

// Year 1 keeps one view row per plan row, prepayments and pre-amortisation included; each later
// year gets one row; a Total row comes last. With m periods a year, instalment k falls in year (k
// - 1) / m + 1: monthly instalments 12 and 13 fall in years 1 and 2. A prepayment takes its
// instalment's year, and the pre-amortisation year 1.
std::vector<YearRow> PlanByYear(const Plan &plan) {
    std::vector<YearRow> rows;
    if (!plan.HasFigures() || plan.instalments.empty()) {
        return rows;
    }
    // periodsPerYear is 2, 1, 12 or 4, so the cast loses nothing and the division below never
    // divides by zero.
    const int perYear = static_cast<int>(ConstantsOf(plan.request.frequency).periodsPerYear);
    const double costs = plan.request.costsPerInstalment;
    const std::size_t count = plan.instalments.size();
    // The first year's rows one by one, then a row a year: rows.size() is about
    // m + years + 1.
    rows.reserve(static_cast<std::size_t>(perYear) + count / static_cast<std::size_t>(perYear) + 2);
    YearRow total;
    total.kind = YearRowKind::Total;
    for (std::size_t i = 0; i < count; ++i) {
        const Instalment &row = plan.instalments[i];
        const int year = row.kind == RowKind::PreAmortisation ? 1 : (row.number - 1) / perYear + 1;
        if (year == 1) {
            YearRow &own = rows.emplace_back();
            own.planRow = i;
            AddRow(own, row, costs);
        } else {
            // A year row is opened when the last row is a first-year row or belongs to another
            // year. Rows come in instalment order, so each year forms one run.
            if (rows.back().kind != YearRowKind::Year || rows.back().year != year) {
                YearRow &added = rows.emplace_back();
                added.kind = YearRowKind::Year;
                added.year = year;
            }
            AddRow(rows.back(), row, costs);
        }
        // The total ends up with the last row's year.
        total.year = year;
        AddRow(total, row, costs);
    }
    // The total shows no date, although AddRow gave it the last row's.
    total.due.reset();
    rows.push_back(total);
    return rows;
}

// Chosen by the first due date, as ScheduleColumns is.
std::span<const YearColumn> YearColumns(const Plan &plan) {
    return plan.request.firstDueDate ? std::span<const YearColumn>(kDatedYearColumns)
                                     : std::span<const YearColumn>(kPlainYearColumns);
}

std::optional<double> YearColumnAmount(const YearRow &row, YearColumn column) {
    // Period and date map to nullptr in kYearAmounts, so they give no value.
    if (double YearRow::*const amount = kYearAmounts[static_cast<std::size_t>(column)]) {
        return row.*amount;
    }
    return std::nullopt;
}

void AppendYearCell(std::string &out, const Plan &plan, const YearRow &row, YearColumn column,
                    const TextStyle &style) {
    // Amounts come first, then the date. The period cell reads by row kind: "rata" and the number
    // for a first-year instalment, the schedule's own word for a prepayment or the
    // pre-amortisation, "anno" and the year for later years, and "Totale" for the total.
    if (const std::optional<double> amount = YearColumnAmount(row, column)) {
        AppendAmount(out, *amount, style.decimalSeparator);
    } else if (column == YearColumn::DueDate) {
        if (row.due) {
            AppendDate(out, *row.due, style.dates);
        }
    } else if (row.kind == YearRowKind::PlanRow) {
        // "rata 1", or the schedule's own word for a row that is no instalment.
        const Instalment &planRow = plan.instalments[row.planRow];
        if (planRow.kind == RowKind::Instalment) {
            out += "rata ";
        }
        AppendRowCell(out, planRow, ScheduleColumn::Number, NumberStyle::Plain, style);
    } else if (row.kind == YearRowKind::Year) {
        out += "anno ";
        AppendDigits(out, static_cast<unsigned>(row.year), 1);
    } else {
        out += "Totale";
    }
}

} // namespace loan
