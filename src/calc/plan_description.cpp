/*
 * Builds the one-sentence Italian description of a plain plan from the amount, years and rate as
 * the user typed them, the number of instalments, the instalment, and when in their period the
 * instalments fall due.
 */
#include "calc/plan_description.h"

#include "common/number_text.h"

namespace loan {

std::string PlanDescription(std::string_view amountText, std::string_view yearsText,
                            std::string_view rateText, std::int16_t numeroRate, double rata,
                            PaymentTiming timing, std::string_view decimalSeparator) {
    std::string text = "Piano di restituzione per ";
    text += amountText;
    text += " Euro in ";
    text += yearsText;
    text += " anni con ";
    text += IntegerText(numeroRate);
    text += " rate di ";
    // The instalment is the only value formatted with the separator given.
    text += FormatAmount(rata, decimalSeparator);
    text += " Euro al tasso del ";
    text += rateText;
    text += timing == PaymentTiming::StartOfPeriod ? " %, pagamento ad inizio  periodo."
                                                   : " %, pagamento a fine periodo.";
    return text;
}

} // namespace loan
