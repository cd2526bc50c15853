#include "calc/plan.h"

#include "calc/annual_rates.h"
#include "common/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <tuple>

namespace loan {

namespace {

constexpr std::array<FrequencyConstants, kFrequencyCount> kConstants = {{
    /* Semiannual */ {2, 200, 6, 6},
    /* Annual     */ {1, 100, 12, 12},
    /* Monthly    */ {12, 1200, 1, 1},
    /* Quarterly  */ {4, 400, 3, 3},
}};
// A frequency left out above would be all zeros.
static_assert(std::all_of(kConstants.begin(), kConstants.end(),
                          [](const FrequencyConstants &k) { return k.periodsPerYear > 0; }));

// A prepayment within this much of the balance repays all of it: the balance the plan
// shows, to the cent.
constexpr double kHalfCent = 0.005;

// How far below a whole number the periods that repay a balance may fall and still
// count as that number, so that rounding leaves no instalment of a fraction of a cent.
constexpr double kWholePeriodSlack = 1e-9;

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

// A row at the end of the plan, its principal added to what the plan has repaid; false
// when one of its amounts is not a finite number. Rows are filled where they lie:
// building each aside and copying it in takes a sixth of the plan's time.
bool appendRow(Plan &plan, double amount, RowKind kind, int number, double interest,
               double principal) {
    PlanResults &r = plan.results;
    r.principalRepaid += principal;
    Instalment &row = plan.instalments.emplace_back();
    row.interest = interest;
    row.principal = principal;
    row.repaid = r.principalRepaid;
    row.owed = amount - r.principalRepaid;
    row.number = static_cast<std::int16_t>(number);
    row.kind = kind;
    return allFinite({row.interest, row.principal, row.repaid, row.owed});
}

// The prepayments' indices, by the instalment they are paid with and, among those of
// one instalment, in the order given.
std::vector<std::size_t> prepaymentOrder(const std::vector<Prepayment> &prepayments) {
    std::vector<std::size_t> order(prepayments.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return prepayments[a].instalment < prepayments[b].instalment;
    });
    return order;
}

struct Refusal {
    PlanProblem problem = PlanProblem::None;
    std::size_t prepayment = 0;
};

// The rows of a plan with prepayments, appended to `plan` whose results hold the
// plain plan's. Between prepayments the instalments are those of one annuity: the
// plain plan's first, then each recomputed after a prepayment on the balance left.
Refusal prepaidRows(Plan &plan, double amount, double rate) {
    const PlanRequest &request = plan.request;
    PlanResults &r = plan.results;
    const bool shorter = request.prepaymentEffect == PrepaymentEffect::ShorterDuration;
    const std::vector<std::size_t> order = prepaymentOrder(request.prepayments);
    for (const std::size_t i : order) {
        const Prepayment &p = request.prepayments[i];
        if (!(p.amount > 0) || !std::isfinite(p.amount)) {
            return {PlanProblem::PrepaymentNotPositive, i};
        }
        if (p.instalment < 1 || p.instalment > r.instalmentCount) {
            return {PlanProblem::PrepaymentOutsidePlan, i};
        }
    }

    // The annuity now being paid: its instalments k are instalments k + offset of the
    // plan. Once a prepayment has shortened the plan, its last instalment pays what
    // remains.
    PlanInterest annuity(rate, r.instalmentCount, amount, 0, request.timing);
    double payment = r.instalment;
    int offset = 0;
    int last = r.instalmentCount;
    bool lastPaysRest = false;
    bool settled = false;
    std::size_t next = 0; // in `order`
    std::int16_t instalments = 0;
    for (int k = 1; k <= last && !settled; ++k) {
        PlanInterest::Parts parts;
        if (lastPaysRest && k == last) {
            const double balance = amount - r.principalRepaid;
            parts = {rate * balance, balance};
        } else {
            parts = annuity.split(k - offset, payment);
        }
        r.lastInterest = parts.interest;
        r.interest += parts.interest;
        ++instalments;
        if (!appendRow(plan, amount, RowKind::Instalment, k, parts.interest, parts.principal)) {
            return {PlanProblem::NotFinite, 0};
        }
        if (next == order.size() || request.prepayments[order[next]].instalment != k) {
            continue;
        }
        for (; next < order.size() && request.prepayments[order[next]].instalment == k; ++next) {
            const double balance = amount - r.principalRepaid;
            const double prepaid = request.prepayments[order[next]].amount;
            if (settled || prepaid > balance + kHalfCent) {
                return {PlanProblem::PrepaymentTooLarge, order[next]};
            }
            settled = prepaid >= balance - kHalfCent;
            if (!appendRow(plan, amount, RowKind::Prepayment, k, 0, settled ? balance : prepaid)) {
                return {PlanProblem::NotFinite, 0};
            }
        }
        const double balance = amount - r.principalRepaid;
        const int remaining = last - k;
        offset = k;
        if (settled || remaining == 0) {
            payment = 0;
            continue;
        }
        if (shorter) {
            double periods = AnnuityPeriods(rate, -payment, balance);
            if (!(periods <= remaining)) {
                periods = remaining; // only rounding can ask for more than were left
            }
            last = k + std::max(1, static_cast<int>(std::ceil(periods - kWholePeriodSlack)));
            lastPaysRest = true;
            annuity = PlanInterest(rate, periods, balance, 0, PaymentTiming::EndOfPeriod);
        } else {
            annuity = PlanInterest(rate, remaining, balance, 0, PaymentTiming::EndOfPeriod);
            payment = -AnnuityPayment(rate, remaining, balance, 0, PaymentTiming::EndOfPeriod);
        }
    }
    if (next < order.size()) {
        return {PlanProblem::PrepaymentOutsidePlan, order[next]};
    }
    r.instalmentCount = instalments;
    r.instalmentAfterPrepayments = payment;
    return {};
}

// What the borrower pays at the end of each period (the first: the day the loan is
// taken up), for the TAEG.
std::vector<double> paidAtPeriods(const Plan &plan) {
    const bool atStart = plan.request.timing == PaymentTiming::StartOfPeriod;
    const auto period = [&](const Instalment &row) {
        return static_cast<std::size_t>(atStart ? row.number - 1 : row.number);
    };
    std::vector<double> paid(plan.instalments.empty() ? 0 : period(plan.instalments.back()) + 1);
    for (const Instalment &row : plan.instalments) {
        paid[period(row)] += row.kind == RowKind::Prepayment
                                 ? row.principal
                                 : row.interest + row.principal + plan.request.costsPerInstalment;
    }
    return paid;
}

} // namespace

const FrequencyConstants &ConstantsOf(Frequency frequency) {
    return kConstants[static_cast<std::size_t>(frequency)];
}

PlanFigures FiguresOf(const PlanRequest &request, double amount, double ratePercent, double years) {
    const FrequencyConstants &k = ConstantsOf(request.frequency);
    PlanFigures figures;
    figures.amount = amount;
    figures.rate = ratePercent / k.rateDivisor;
    figures.periods = years * k.periodsPerYear;
    const std::optional<std::int16_t> count = RoundToInt16(figures.periods);
    if (!(figures.periods > 0)) {
        figures.problem = PlanProblem::NoInstalments;
        return figures;
    }
    if (!count || *count > kMaxInstalments) {
        figures.problem = PlanProblem::TooManyInstalments;
        return figures;
    }
    if (figures.rate <= -1) {
        figures.problem = PlanProblem::RateTooLow;
        return figures;
    }
    PlanFigures &r = figures;
    r.instalmentCount = *count;
    r.instalment =
        -AnnuityPayment(figures.rate, figures.periods, figures.amount, 0, request.timing);
    r.monthlyEquivalent = r.instalment / k.monthlyDivisor;
    r.total = figures.periods * r.instalment;
    r.interest = r.total - figures.amount;
    if (!allFinite({r.instalment, r.monthlyEquivalent, r.total, r.interest})) {
        figures.problem = PlanProblem::NotFinite;
    }
    return figures;
}

std::optional<double> PlainTaeg(const PlanFigures &figures, const PlanRequest &request) {
    const FrequencyConstants &k = ConstantsOf(request.frequency);
    const double tae = EffectiveAnnualRate(figures.rate, k.periodsPerYear);
    return InPercent(AnnuityRateOfCharge(figures.amount - request.upfrontCosts,
                                         figures.instalment + request.costsPerInstalment,
                                         figures.periods, k.periodsPerYear, request.timing, tae));
}

Plan ComputePlan(PlanRequest request, const PlanResults &previous) {
    const FrequencyConstants &k = ConstantsOf(request.frequency);
    const PaymentTiming timing = request.timing;
    const PlanFigures figures = FiguresOf(request, ParseNumber(request.amount),
                                          ParseNumber(request.rate), ParseNumber(request.years));
    // A first due date is looked at once the numbers make a plan, before its figures.
    if (figures.problem != PlanProblem::None && figures.problem != PlanProblem::NotFinite) {
        return noPlan(std::move(request), previous, figures.problem);
    }
    if (request.firstDueDate && !IsPlanDate(*request.firstDueDate)) {
        return noPlan(std::move(request), previous, PlanProblem::NoSuchDate);
    }
    if (figures.problem == PlanProblem::NotFinite) {
        return noPlan(std::move(request), previous, figures.problem);
    }
    const double amount = figures.amount;
    const double rate = figures.rate;

    Plan plan;
    plan.request = std::move(request);
    const PlanRequest &terms = plan.request;
    const auto refuse = [&](PlanProblem problem) {
        return noPlan(std::move(plan.request), previous, problem);
    };
    PlanResults &r = plan.results;
    std::tie(r.instalmentCount, r.instalment, r.monthlyEquivalent, r.total, r.interest) =
        std::tie(figures.instalmentCount, figures.instalment, figures.monthlyEquivalent,
                 figures.total, figures.interest);
    r.lastInterest = previous.lastInterest;
    r.instalmentAfterPrepayments = r.instalment;

    if (terms.prepayments.empty()) {
        const PlanInterest split(rate, r.instalmentCount, amount, 0, timing);
        plan.instalments.reserve(static_cast<std::size_t>(r.instalmentCount));
        for (int n = 1; n <= r.instalmentCount; ++n) {
            const PlanInterest::Parts parts = split.split(n, r.instalment);
            r.lastInterest = parts.interest;
            if (!appendRow(plan, amount, RowKind::Instalment, n, parts.interest, parts.principal)) {
                return refuse(PlanProblem::NotFinite);
            }
        }
    } else {
        const double plainInterest = r.interest;
        r.interest = 0;
        plan.instalments.reserve(static_cast<std::size_t>(r.instalmentCount) +
                                 terms.prepayments.size());
        const Refusal refusal = prepaidRows(plan, amount, rate);
        if (refusal.problem == PlanProblem::NotFinite) {
            return refuse(refusal.problem);
        }
        if (refusal.problem != PlanProblem::None) {
            Plan refused = refuse(refusal.problem);
            refused.refusedPrepayment = refusal.prepayment;
            return refused;
        }
        r.total = amount + r.interest;
        r.interestSaved = plainInterest - r.interest;
        if (!allFinite({r.total, r.interestSaved, r.instalmentAfterPrepayments})) {
            return refuse(PlanProblem::NotFinite);
        }
    }

    if (terms.firstDueDate && !plan.instalments.empty()) {
        const Date first = *terms.firstDueDate;
        if (!DueDate(first, k.monthsPerPeriod, plan.instalments.back().number)) {
            return refuse(PlanProblem::DueDateBeyond9999);
        }
        for (Instalment &row : plan.instalments) {
            row.due = DueDate(first, k.monthsPerPeriod, row.number);
        }
        r.lastDueDate = plan.instalments.back().due;
    }

    const double tae = EffectiveAnnualRate(rate, k.periodsPerYear);
    r.tae = InPercent(tae);
    r.taeg = terms.prepayments.empty()
                 ? PlainTaeg(figures, terms)
                 : InPercent(RateOfCharge(amount - terms.upfrontCosts, paidAtPeriods(plan),
                                          k.periodsPerYear, tae));
    return plan;
}

} // namespace loan
