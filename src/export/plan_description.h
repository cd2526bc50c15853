// The sentence that describes a plan, for every place the plan is written out.
#pragma once

#include "calc/annuity.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace exports {

// "Piano di restituzione per <amount> Euro in <years> anni con <count> rate di <rata>
// Euro al tasso del <rate> %, pagamento a fine periodo." (or "ad inizio  periodo." when
// instalments fall due at the start). The three input texts are written as typed, the
// count as IntegerText (so with its leading blank), the instalment with the decimal
// separator given.
std::string PlanDescription(std::string_view amountText, std::string_view yearsText,
                            std::string_view rateText, std::int16_t numeroRate, double rata,
                            loan::PaymentTiming timing, std::string_view decimalSeparator);

} // namespace exports
