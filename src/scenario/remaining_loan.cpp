/*
 * Turns the balance left after one row of a computed plan into the texts of a new request, so the
 * remainder can be planned again as a loan of its own. The number of instalments already paid
 * decides everything: the duration left, which rate step is in force, the next due date, and how
 * far later prepayments and rate changes shift when they are counted again from 1. Numbers go back
 * as texts through ExactText, so the new request reads as the same doubles the plan held.
 */
#include "scenario/remaining_loan.h"

#include "common/number_text.h"

#include <array>
#include <charconv>
#include <string>

namespace scenario {

namespace {

// The shortest text that reads back as the same double.
std::string ExactText(double value) {
    // 32 characters hold any double's shortest round-trip text; if to_chars still fails, the
    // result is empty rather than partial.
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : std::string();
}

} // namespace

std::optional<loan::RequestTexts> RemainingLoan(const loan::Plan &plan, std::size_t row) {
    if (!plan.HasFigures() || row >= plan.instalments.size()) {
        return std::nullopt;
    }
    const loan::Instalment &after = plan.instalments[row];
    // A pre-amortisation row comes before any instalment, so it counts as nothing paid: after row
    // number 12 of a 240-instalment plan, paid is 12 and left is 228; after a pre-amortisation
    // row, left is the whole 240.
    const int paid = after.kind == loan::RowKind::PreAmortisation ? 0 : after.number;
    const int left = plan.results.instalmentCount - paid;
    const std::string amount = loan::FormatAmount(after.owed);
    // A balance whose text has no digit from 1 to 9 rounds to zero cents, so there is nothing to
    // lend again.
    if (left <= 0 || amount.find_first_of("123456789") == std::string::npos) {
        return std::nullopt;
    }
    const loan::PlanRequest &was = plan.request;
    const loan::FrequencyConstants &frequency = loan::ConstantsOf(was.frequency);
    loan::RequestTexts next;
    next.amount = amount;
    next.years = ExactText(left / frequency.periodsPerYear);
    next.frequency = was.frequency;
    next.timing = was.timing;
    next.type = was.type;
    next.dayCount = was.dayCount;
    next.prepaymentEffect = was.prepaymentEffect;
    // The rate of the next instalment: the last step that starts at or before it.
    double rate = plan.rateSteps.empty() ? 0 : plan.rateSteps.front().ratePercent;
    for (const loan::RateStep &step : plan.rateSteps) {
        if (step.instalment <= paid + 1) {
            rate = step.ratePercent;
        }
    }
    next.rate = ExactText(rate);
    if (was.costsPerInstalment > 0) {
        next.costsPerInstalment = ExactText(was.costsPerInstalment);
    }
    if (was.rateCap) {
        next.rateCap = ExactText(*was.rateCap);
    }
    if (was.firstDueDate) {
        // When no due date comes back for instalment paid+1, the new request is left without a
        // first due date.
        if (const std::optional<loan::Date> due =
                loan::DueDate(*was.firstDueDate, frequency.monthsPerPeriod, paid + 1)) {
            next.firstDueDate = loan::IsoDate(*due);
        }
    }
    for (const loan::Prepayment &prepayment : was.prepayments) {
        // A prepayment at or after the next instalment is kept and renumbered: at instalment 15
        // with 12 paid, it becomes instalment 3.
        if (prepayment.instalment > paid) {
            next.prepayments.push_back(
                {ExactText(prepayment.amount), std::to_string(prepayment.instalment - paid)});
        }
    }
    for (const loan::RateChange &change : was.rateChanges) {
        // A change starting at instalment paid+1 is already in the rate found above, so only later
        // ones are kept, renumbered the same way.
        if (change.instalment > paid + 1) {
            next.rateChanges.push_back(
                {std::to_string(change.instalment - paid), ExactText(change.ratePercent)});
        }
    }
    return next;
}

} // namespace scenario
