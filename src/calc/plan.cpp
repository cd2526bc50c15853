#include "calc/plan.h"

#include "common/number_text.h"

#include <cmath>
#include <initializer_list>
#include <optional>

namespace loan {

namespace {

constexpr FrequencyConstants kConstants[] = {
    /* Semiannual */ {2, 200, 6},
    /* Annual     */ {1, 100, 12},
    /* Monthly    */ {12, 1200, 1},
};

bool allFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// A request that gives no plan: no figures, no instalments.
Plan noPlan(PlanRequest request, const PlanResults &previous, PlanProblem problem) {
    Plan plan;
    plan.request = std::move(request);
    plan.problem = problem;
    plan.results.lastInterest = previous.lastInterest;
    return plan;
}

} // namespace

const FrequencyConstants &ConstantsOf(Frequency frequency) {
    return kConstants[static_cast<int>(frequency)];
}

Plan ComputePlan(PlanRequest request, const PlanResults &previous) {
    const FrequencyConstants &k = ConstantsOf(request.frequency);
    const PaymentTiming timing = request.timing;
    const double amount = ParseNumber(request.amount);
    const double rate = ParseNumber(request.rate) / k.rateDivisor;
    const double periods = ParseNumber(request.years) * k.periodsPerYear;
    const std::optional<std::int16_t> count = RoundToInt16(periods);
    if (!(periods > 0)) {
        return noPlan(std::move(request), previous, PlanProblem::NoInstalments);
    }
    if (!count || *count > kMaxInstalments) {
        return noPlan(std::move(request), previous, PlanProblem::TooManyInstalments);
    }
    if (rate <= -1) {
        return noPlan(std::move(request), previous, PlanProblem::RateTooLow);
    }

    Plan plan;
    PlanResults &r = plan.results;
    r.instalmentCount = *count;
    r.instalment = -AnnuityPayment(rate, periods, amount, 0, timing);
    r.monthlyEquivalent = r.instalment / k.monthlyDivisor;
    r.total = periods * r.instalment;
    r.interest = r.total - amount;
    r.lastInterest = previous.lastInterest;
    if (!allFinite({r.instalment, r.monthlyEquivalent, r.total, r.interest})) {
        return noPlan(std::move(request), previous, PlanProblem::NotFinite);
    }

    const PlanInterest split(rate, r.instalmentCount, amount, 0, timing);
    plan.instalments.reserve(static_cast<std::size_t>(r.instalmentCount));
    for (int n = 1; n <= r.instalmentCount; ++n) {
        const PlanInterest::Parts parts = split.split(n, r.instalment);
        r.lastInterest = parts.interest;
        r.principalRepaid += parts.principal;
        const Instalment instalment = {parts.interest, parts.principal, r.principalRepaid,
                                       amount - r.principalRepaid};
        if (!allFinite(
                {instalment.interest, instalment.principal, instalment.repaid, instalment.owed})) {
            return noPlan(std::move(request), previous, PlanProblem::NotFinite);
        }
        plan.instalments.push_back(instalment);
    }
    plan.request = std::move(request);
    return plan;
}

} // namespace loan
