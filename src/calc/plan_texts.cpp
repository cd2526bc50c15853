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
    constexpr std::string_view kRefused = "/\\:*?\"<>|";
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            ++i; // a C1 control
            continue;
        }
        if (c < 0x20 || c == 0x7F || kRefused.find(text[i]) != std::string_view::npos) {
            continue;
        }
        kept += text[i];
    }
    const std::size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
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
};
static_assert(std::all_of(kProblemTexts.begin() + 1, kProblemTexts.end(),
                          [](std::string_view text) { return !text.empty(); }));

// The results' names, by BankResult.
constexpr std::array<std::string_view, kBankResultCount> kBankResultTitles = {
    "TAE",
    "TAEG",
    "Rata dopo gli anticipi",
    "Interessi risparmiati",
    "Numero di rate",
    "Ultima scadenza"};
static_assert(std::none_of(kBankResultTitles.begin(), kBankResultTitles.end(),
                           [](std::string_view text) { return text.empty(); }));

// A file system takes names of up to 255 bytes; this leaves room for any suffix.
constexpr std::size_t kLongestFileName = 240;

constexpr std::array<ScheduleColumn, 6> kDatedColumns = {
    ScheduleColumn::Number,    ScheduleColumn::DueDate, ScheduleColumn::Interest,
    ScheduleColumn::Principal, ScheduleColumn::Repaid,  ScheduleColumn::Owed};

// `value` in decimal digits, at least `digits` of them (zeros in front).
void AppendDigits(std::string &out, unsigned value, int digits) {
    char text[12];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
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
        if (row.kind == RowKind::Prepayment) {
            out += kPrepaymentNumberText;
        } else if (numberStyle == NumberStyle::Signed) {
            out += IntegerText(row.number);
        } else {
            char digits[8];
            const auto end = std::to_chars(digits, digits + sizeof digits, row.number).ptr;
            out.append(digits, end);
        }
        return;
    case ScheduleColumn::DueDate:
        if (row.due) {
            AppendDate(out, *row.due, style.dates);
        }
        return;
    case ScheduleColumn::Interest:
    case ScheduleColumn::Principal:
    case ScheduleColumn::Repaid:
    case ScheduleColumn::Owed:
        AppendAmount(out, ColumnAmount(row, column).value_or(0), style.decimalSeparator);
        return;
    }
}

} // namespace

std::string PlanDescription(const Plan &plan, const TextStyle &style) {
    const PlanRequest &request = plan.request;
    std::string text = "Piano di restituzione per ";
    text += request.amount;
    text += " Euro in ";
    text += request.years;
    text += " anni con ";
    text += IntegerText(plan.results.instalmentCount);
    text += " rate di ";
    AppendAmount(text, plan.results.instalment, style.decimalSeparator);
    text += " Euro al tasso del ";
    text += request.rate;
    text += " %, ";
    text += WordsOf(request.timing).description;
    return text;
}

std::array<std::string, 4> ResultTexts(const Plan &plan, const TextStyle &style) {
    if (!plan.HasFigures()) {
        return {};
    }
    const PlanResults &r = plan.results;
    const std::string_view separator = style.decimalSeparator;
    return {FormatAmount(r.instalment, separator), FormatAmount(r.monthlyEquivalent, separator),
            FormatAmount(r.total, separator), FormatAmount(r.interest, separator)};
}

std::string_view ProblemText(PlanProblem problem) {
    return kProblemTexts[static_cast<std::size_t>(problem)];
}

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

std::span<const ScheduleColumn> ScheduleColumns(const Plan &plan) {
    if (plan.request.firstDueDate) {
        return kDatedColumns;
    }
    return kPlainColumns;
}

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

void AppendCell(std::string &out, const Plan &plan, std::size_t index, ScheduleColumn column,
                NumberStyle numberStyle, const TextStyle &style) {
    AppendRowCell(out, plan.instalments[index], column, numberStyle, style);
}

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
        if (const std::optional<double> rate = result == BankResult::Tae ? r.tae : r.taeg) {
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
        AppendDigits(out, static_cast<unsigned>(std::max<int>(r.instalmentCount, 0)), 1);
        return;
    case BankResult::LastDueDate:
        if (r.lastDueDate) {
            AppendDate(out, *r.lastDueDate, style.dates);
        }
        return;
    }
}

std::string RateText(double percent, std::string_view decimalSeparator) {
    std::string text = FormatAmount(percent, decimalSeparator);
    if (!text.empty()) {
        text += " %";
    }
    return text;
}

std::string PlanFileName(const Plan &plan) {
    const PlanRequest &request = plan.request;
    const std::string amount = FileNamePart(request.amount);
    const std::string rate = FileNamePart(request.rate);
    const std::string years = FileNamePart(request.years);
    constexpr std::string_view kFallback = "Piano di restituzione";
    if (amount.empty() || rate.empty() || years.empty()) {
        return std::string(kFallback);
    }
    std::string name = "Piano " + amount + " al " + rate + "% in " + years;
    name += ParseNumber(request.years) == 1 ? " anno, " : " anni, ";
    name += "rate ";
    name += WordsOf(request.frequency).plural;
    name += ' ';
    name += WordsOf(request.timing).name;
    return name.size() <= kLongestFileName ? name : std::string(kFallback);
}

} // namespace loan
