// The texts that name a plan and its columns wherever the plan is shown or written out:
// the window, the printed plan, exported files and the command line.
#pragma once

#include "calc/annuity.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace loan {

// "Piano di restituzione per <amount> Euro in <years> anni con <count> rate di <rata>
// Euro al tasso del <rate> %, pagamento a fine periodo." (or "ad inizio  periodo." when
// instalments fall due at the start). The three input texts are written as typed, the
// count as IntegerText (so with its leading blank), the instalment with the decimal
// separator given.
std::string PlanDescription(std::string_view amountText, std::string_view yearsText,
                            std::string_view rateText, std::int16_t numeroRate, double rata,
                            PaymentTiming timing, std::string_view decimalSeparator);

// The schedule's column titles, as the grid heads its columns.
inline constexpr std::array<std::string_view, 5> kColumnTitles = {
    "Rata n°", "Quota interessi", "Quota capitale", "Capitale restituito",
    "Capitale da restituire"};

} // namespace loan
