/*
 * Builds the Italian sentence describing a plan by appending fixed words and the given texts in
 * order. Only the instalment count and the instalment amount are formatted here; the amount, years
 * and rate texts go in exactly as the caller passes them.
 */
#include "export/plan_description.h"

#include "common/number_text.h"

namespace exports {

std::string PlanDescription(std::string_view amountText, std::string_view yearsText,
                            std::string_view rateText, std::int16_t numeroRate, double rata,
                            loan::PaymentTiming timing, std::string_view decimalSeparator) {
    std::string text = "Piano di restituzione per ";
    text += amountText;
    text += " Euro in ";
    text += yearsText;
    text += " anni con ";
    text += loan::IntegerText(numeroRate);
    text += " rate di ";
    text += loan::FormatAmount(rata, decimalSeparator);
    text += " Euro al tasso del ";
    text += rateText;
    text += timing == loan::PaymentTiming::StartOfPeriod ? " %, pagamento ad inizio  periodo."
                                                         : " %, pagamento a fine periodo.";
    return text;
}

} // namespace exports
