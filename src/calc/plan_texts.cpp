#include "calc/plan_texts.h"

#include "common/number_text.h"

#include <charconv>
#include <cstdint>

namespace loan {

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

} // namespace loan
