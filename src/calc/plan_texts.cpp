#include "calc/plan_texts.h"

#include "common/number_text.h"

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

// How often and when the instalments fall due, as the name says it; by Frequency and
// by PaymentTiming.
constexpr std::array<std::string_view, 3> kFrequencyWords = {"rate semestrali", "rate annuali",
                                                             "rate mensili"};
constexpr std::array<std::string_view, 2> kTimingWords = {"a fine periodo", "a inizio periodo"};

// A file system takes names of up to 255 bytes; this leaves room for any suffix.
constexpr std::size_t kLongestFileName = 240;

} // namespace

std::string PlanDescription(const Plan &plan, std::string_view decimalSeparator) {
    const PlanRequest &request = plan.request;
    std::string text = "Piano di restituzione per ";
    text += request.amount;
    text += " Euro in ";
    text += request.years;
    text += " anni con ";
    text += IntegerText(plan.results.instalmentCount);
    text += " rate di ";
    AppendAmount(text, plan.results.instalment, decimalSeparator);
    text += " Euro al tasso del ";
    text += request.rate;
    text += request.timing == PaymentTiming::StartOfPeriod ? " %, pagamento ad inizio  periodo."
                                                           : " %, pagamento a fine periodo.";
    return text;
}

std::array<std::string, 4> ResultTexts(const Plan &plan, std::string_view decimalSeparator) {
    if (!plan.HasFigures()) {
        return {};
    }
    const PlanResults &r = plan.results;
    return {FormatAmount(r.instalment, decimalSeparator),
            FormatAmount(r.monthlyEquivalent, decimalSeparator),
            FormatAmount(r.total, decimalSeparator), FormatAmount(r.interest, decimalSeparator)};
}

std::string_view ProblemText(PlanProblem problem) {
    switch (problem) {
    case PlanProblem::None:
        return {};
    case PlanProblem::NoInstalments:
        return "nessuna rata";
    case PlanProblem::TooManyInstalments:
        return "oltre 32765 rate";
    case PlanProblem::RateTooLow:
        return "tasso di -100 % a periodo o meno";
    case PlanProblem::NotFinite:
        return "importi fuori misura";
    case PlanProblem::NoSuchDate:
        return "data di prima scadenza inesistente";
    case PlanProblem::DueDateBeyond9999:
        return "scadenze oltre l'anno 9999";
    case PlanProblem::PrepaymentNotPositive:
        return "anticipo non positivo";
    case PlanProblem::PrepaymentTooLarge:
        return "anticipo oltre il capitale da restituire";
    case PlanProblem::PrepaymentOutsidePlan:
        return "anticipo su una rata fuori dal piano";
    }
    return {};
}

void AppendScheduleCell(std::string &out, const Plan &plan, std::size_t index, std::size_t column,
                        NumberStyle numberStyle, std::string_view decimalSeparator) {
    const Instalment &row = plan.instalments[index];
    if (column == 0) {
        if (row.kind == RowKind::Prepayment) {
            out += kPrepaymentNumberText;
            return;
        }
        const std::int16_t number = row.number;
        if (numberStyle == NumberStyle::Signed) {
            out += IntegerText(number);
        } else {
            char digits[8];
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            out.append(digits, end);
        }
        return;
    }
    AppendAmount(out, row.*kInstalmentAmounts[column - 1], decimalSeparator);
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
    name += kFrequencyWords[static_cast<std::size_t>(request.frequency)];
    name += ' ';
    name += kTimingWords[request.timing == PaymentTiming::StartOfPeriod ? 1 : 0];
    return name.size() <= kLongestFileName ? name : std::string(kFallback);
}

} // namespace loan
