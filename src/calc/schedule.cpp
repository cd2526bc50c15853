/*
 * Computes one panel's annuity plan from its three typed inputs and writes its results and
 * schedule rows as text. ConstantsOf gives a kind's period count and divisors, and ComputeSchedule
 * checks the inputs, derives the instalment and totals, then splits every instalment into interest
 * and principal. Any failed check returns through nothingToShow, and ProblemText names the failure
 * for the user.
 */
#include "calc/schedule.h"

#include "common/number_text.h"

#include <cmath>

namespace loan {

namespace {

// Indexed by the ScheduleKind value, so the rows must follow the enum's order: Semestrale,
// Annuale, Mensile.
constexpr ScheduleConstants kConstants[] = {
    /* Semestrale */ {2, 200, 6},
    /* Annuale    */ {1, 100, 12},
    /* Mensile    */ {12, 1200, 1},
};

bool allFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// What a command shows for a plan it cannot compute: nothing, and no instalments.
ScheduleResult nothingToShow(const LoanPanel &previous, PlanProblem problem) {
    ScheduleResult result;
    result.problem = problem;
    // The interest of the last row from before the command is kept; every other value, the rows
    // and the texts stay empty.
    result.panel.quotaInteressi = previous.quotaInteressi;
    return result;
}

} // namespace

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
    }
    return {};
}

const ScheduleConstants &ConstantsOf(ScheduleKind kind) {
    return kConstants[static_cast<int>(kind)];
}

ScheduleResult ComputeSchedule(const PanelInputs &inputs, ScheduleKind kind, PaymentTiming timing,
                               const LoanPanel &previous, std::string_view decimalSeparator) {
    const ScheduleConstants &k = ConstantsOf(kind);
    const double amount = ParseNumber(inputs.amount);
    // A monthly plan at 6 % a year has a period rate of 6 / 1200 = 0.005.
    const double rate = ParseNumber(inputs.rate) / k.rateDivisor;
    // The instalment and the totals belong to a plan of exactly this many periods, which
    // may be fractional; the schedule has the rounded count of rows.
    const double periods = ParseNumber(inputs.years) * k.periodsPerYear;
    const std::optional<std::int16_t> count = RoundToInt16(periods);
    // Zero, negative and NaN periods are refused here, ahead of the count check, so they report no
    // instalments rather than too many.
    if (!(periods > 0)) {
        return nothingToShow(previous, PlanProblem::NoInstalments);
    }
    if (!count || *count > kMaxInstalments) {
        return nothingToShow(previous, PlanProblem::TooManyInstalments);
    }
    if (rate <= -1) {
        return nothingToShow(previous, PlanProblem::RateTooLow);
    }

    ScheduleResult result;
    LoanPanel &p = result.panel;
    p.numeroRate = *count;
    p.rata = -AnnuityPayment(rate, periods, amount, 0, timing);
    // A semi-annual instalment of 600 shows as 600 / 6 = 100 a month; an annual one is divided by
    // 12.
    p.alMese = p.rata / k.monthlyDivisor;
    // The total uses the fractional periods, not the rounded row count, so it can differ from the
    // sum of the rows.
    p.totale = periods * p.rata;
    p.interessi = p.totale - amount;
    p.quotaInteressi = previous.quotaInteressi;
    if (!allFinite({p.rata, p.alMese, p.totale, p.interessi})) {
        return nothingToShow(previous, PlanProblem::NotFinite);
    }

    // The split into interest and principal is built on the rounded count numeroRate, unlike the
    // instalment above.
    const PlanInterest plan(rate, p.numeroRate, amount, 0, timing);
    result.rows.reserve(static_cast<std::size_t>(p.numeroRate));
    for (int n = 1; n <= p.numeroRate; ++n) {
        const PlanInterest::Parts parts = plan.split(n, p.rata);
        p.quotaInteressi = parts.interest;
        const double principal = parts.principal; // the instalment less its interest
        p.capitaleRestituito += principal;
        const double owed = amount - p.capitaleRestituito;
        if (!allFinite({p.quotaInteressi, principal, p.capitaleRestituito, owed})) {
            // A failure on any row discards the rows already built and returns the empty result.
            return nothingToShow(previous, PlanProblem::NotFinite);
        }
        ScheduleRow &row = result.rows.emplace_back();
        row[0] = IntegerText(static_cast<std::int16_t>(n));
        AppendAmount(row[1], p.quotaInteressi, decimalSeparator);
        AppendAmount(row[2], principal, decimalSeparator);
        AppendAmount(row[3], p.capitaleRestituito, decimalSeparator);
        AppendAmount(row[4], owed, decimalSeparator);
    }

    result.results = {
        FormatAmount(p.rata, decimalSeparator), FormatAmount(p.alMese, decimalSeparator),
        FormatAmount(p.totale, decimalSeparator), FormatAmount(p.interessi, decimalSeparator)};
    return result;
}

} // namespace loan
