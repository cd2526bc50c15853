// What is left of a plan after one of its rows, as a new request: for a loan moved to
// another bank (surroga) or renegotiated. Plain C++.
#pragma once

#include "calc/plan.h"
#include "calc/request.h"

#include <cstddef>
#include <optional>

namespace scenario {

// The request for the balance after plan.instalments[row]: that balance, to the cent, as
// the amount; the instalments left as the duration; the rate in force for the next
// instalment; the first due date the next one's, when the plan has due dates; the same
// frequency, timing, kind of plan, costs per instalment and day count; the prepayments
// and rate changes still to come, counted from the new first instalment. No upfront
// costs and no disbursement: they are the new contract's. No value when nothing is left
// to repay or the plan has no figures.
std::optional<loan::RequestTexts> RemainingLoan(const loan::Plan &plan, std::size_t row);

} // namespace scenario
