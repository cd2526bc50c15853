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

constexpr std::array<double, kDayCountCount> kDaysInYear = {/* Civil */ 365,
                                                            /* Commercial */ 360};
static_assert(std::all_of(kDaysInYear.begin(), kDaysInYear.end(),
                          [](double days) { return days > 0; }));

// The TAEG counts leftover days in years of 365 days, whatever the interest's day count.
constexpr double kTaegDaysInYear = 365;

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

// A rate in percent at or below the cap; the cap itself when either is not a number.
double capped(double percent, const std::optional<double> &cap) {
    return cap && !(percent <= *cap) ? *cap : percent;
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

// The indices of a list, by the instalment each is paid with and, among those of one
// instalment, in the order given.
template <typename Entry> std::vector<std::size_t> byInstalment(const std::vector<Entry> &entries) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].instalment < entries[b].instalment;
    });
    return order;
}

struct Refusal {
    PlanProblem problem = PlanProblem::None;
    std::optional<std::size_t> prepayment = {};
    std::optional<std::size_t> rateChange = {};
};

// A rate the plan moves to at an instalment, the cap applied.
struct ScheduledRate {
    int instalment = 1;
    double percent = 0; // a year
    double rate = 0;    // of one period
};

// The rates of a plan: the one it starts with, then the changes after instalment 1 in
// the order of their instalments.
struct RateSchedule {
    ScheduledRate first;
    std::vector<ScheduledRate> changes;
};

// The request's rate changes checked against the plan of `count` instalments: each at
// one of its instalments, one per instalment, a finite rate above -100 % a period.
Refusal scheduleRates(const PlanRequest &request, const PlanFigures &figures, int count,
                      RateSchedule &schedule) {
    const double divisor = ConstantsOf(request.frequency).rateDivisor;
    schedule.first = {1, figures.ratePercent, figures.rate};
    const std::vector<RateChange> &changes = request.rateChanges;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].instalment < 1 || changes[i].instalment > count) {
            return {PlanProblem::RateChangeOutsidePlan, {}, i};
        }
        const double percent = capped(changes[i].ratePercent, request.rateCap);
        if (!std::isfinite(percent)) {
            return {PlanProblem::NotFinite, {}, i};
        }
        if (percent / divisor <= -1) {
            return {PlanProblem::RateTooLow, {}, i};
        }
    }
    const std::vector<std::size_t> order = byInstalment(changes);
    for (std::size_t n = 0; n < order.size(); ++n) {
        const RateChange &change = changes[order[n]];
        if (n > 0 && changes[order[n - 1]].instalment == change.instalment) {
            return {PlanProblem::RateChangeTwice, {}, order[n]};
        }
        const double percent = capped(change.ratePercent, request.rateCap);
        const ScheduledRate scheduled = {change.instalment, percent, percent / divisor};
        if (change.instalment == 1) {
            schedule.first = scheduled;
        } else {
            schedule.changes.push_back(scheduled);
        }
    }
    return {};
}

// Every prepayment positive and paid with an instalment of the plan of `count`.
Refusal checkPrepayments(const std::vector<Prepayment> &prepayments, int count) {
    for (std::size_t i = 0; i < prepayments.size(); ++i) {
        const Prepayment &p = prepayments[i];
        if (!(p.amount > 0) || !std::isfinite(p.amount)) {
            return {PlanProblem::PrepaymentNotPositive, i};
        }
        if (p.instalment < 1 || p.instalment > count) {
            return {PlanProblem::PrepaymentOutsidePlan, i};
        }
    }
    return {};
}

// The prepayments paid with instalment k, as rows after it, `next` walking `order`.
// `settled` turns true once one repays the whole balance.
Refusal prepaymentRows(Plan &plan, double amount, const std::vector<std::size_t> &order,
                       std::size_t &next, int k, bool &settled) {
    const std::vector<Prepayment> &prepayments = plan.request.prepayments;
    for (; next < order.size() && prepayments[order[next]].instalment == k; ++next) {
        const double balance = amount - plan.results.principalRepaid;
        const double prepaid = prepayments[order[next]].amount;
        if (settled || prepaid > balance + kHalfCent) {
            return {PlanProblem::PrepaymentTooLarge, order[next]};
        }
        settled = prepaid >= balance - kHalfCent;
        if (!appendRow(plan, amount, RowKind::Prepayment, k, 0, settled ? balance : prepaid)) {
            return {PlanProblem::NotFinite};
        }
    }
    return {};
}

// The fewest whole periods, at least one, that `periods` (which repay a balance) make.
int wholePeriods(double periods) {
    return std::max(1, static_cast<int>(std::ceil(periods - kWholePeriodSlack)));
}

// The instalments of a French plan with prepayments or rate changes: those of one
// annuity between them, the plain plan's first, then each recomputed on the balance
// left. The annuity's instalment k is instalment k + offset of the plan; once a
// prepayment has shortened the plan, its last instalment pays what remains.
class FrenchInstalments {
public:
    FrenchInstalments(const PlanResults &r, double amount, double rate, PaymentTiming timing)
        : rate_(rate)
        , annuity_(rate, r.instalmentCount, amount, 0, timing)
        , payment_(r.instalment)
        , last_(r.instalmentCount) {}

    int Last() const { return last_; }
    double Rate() const { return rate_; }

    // Instalment k's interest and principal, `balance` owed before it.
    PlanInterest::Parts Of(int k, double balance) const {
        if (lastPaysRest_ && k == last_) {
            return {rate_ * balance, balance};
        }
        return annuity_.split(k - offset_, payment_);
    }

    // The rate from instalment k on: a new annuity of the instalments left, from the
    // balance before instalment k.
    void NewRate(int k, double rate, double balance) {
        rate_ = rate;
        Annuity(k - 1, last_ - k + 1, balance);
        lastPaysRest_ = false;
    }

    // After the prepayments with instalment k, before the last, left `balance`: as many
    // instalments, lower, or the same instalment, fewer. The instalment left to pay.
    double AfterPrepayment(int k, double balance, bool shorter) {
        const int remaining = last_ - k;
        if (!shorter) {
            Annuity(k, remaining, balance);
            return payment_;
        }
        double periods = AnnuityPeriods(rate_, -payment_, balance);
        if (!(periods <= remaining)) {
            periods = remaining; // only rounding can ask for more than were left
        }
        offset_ = k;
        last_ = k + wholePeriods(periods);
        lastPaysRest_ = true;
        annuity_ = PlanInterest(rate_, periods, balance, 0, PaymentTiming::EndOfPeriod);
        return payment_;
    }

private:
    // The annuity paid at the end of each period that repays `balance` in `periods`
    // after instalment `offset`.
    void Annuity(int offset, int periods, double balance) {
        offset_ = offset;
        annuity_ = PlanInterest(rate_, periods, balance, 0, PaymentTiming::EndOfPeriod);
        payment_ = -AnnuityPayment(rate_, periods, balance, 0, PaymentTiming::EndOfPeriod);
    }

    double rate_;
    PlanInterest annuity_;
    double payment_;
    int offset_ = 0;
    int last_;
    bool lastPaysRest_ = false;
};

// The instalments of an Italian plan: each repays the principal share (amount / n, then
// the balance's even share after a prepayment that lowers the instalment) plus the
// interest of the balance before it at the rate in force; the last repays what remains.
class ItalianInstalments {
public:
    ItalianInstalments(const PlanResults &r, double amount, double rate, PaymentTiming)
        : rate_(rate)
        , share_(amount / r.instalmentCount)
        , last_(r.instalmentCount) {}

    int Last() const { return last_; }
    double Rate() const { return rate_; }

    PlanInterest::Parts Of(int k, double balance) const {
        return {rate_ * balance, k == last_ ? balance : share_};
    }

    void NewRate(int, double rate, double) { rate_ = rate; }

    double AfterPrepayment(int k, double balance, bool shorter) {
        const int remaining = last_ - k;
        if (shorter) {
            last_ = k + wholePeriods(std::min<double>(balance / share_, remaining));
        } else {
            share_ = balance / remaining;
        }
        const PlanInterest::Parts next = Of(k + 1, balance);
        return next.interest + next.principal;
    }

private:
    double rate_;
    double share_;
    int last_;
};

// The rows of a plan with prepayments or rate changes, appended to `plan`, whose results
// hold those of the plain plan at the first rate; `Instalments` makes them French or
// Italian.
template <class Instalments>
Refusal scenarioRows(Plan &plan, double amount, const RateSchedule &rates) {
    const PlanRequest &request = plan.request;
    PlanResults &r = plan.results;
    const bool shorter = request.prepaymentEffect == PrepaymentEffect::ShorterDuration;
    const std::vector<std::size_t> order = byInstalment(request.prepayments);
    Instalments instalments(r, amount, rates.first.rate, request.timing);
    bool settled = false;
    std::size_t next = 0;       // in `order`
    std::size_t nextChange = 0; // in rates.changes
    std::int16_t count = 0;
    for (int k = 1; k <= instalments.Last() && !settled; ++k) {
        if (nextChange < rates.changes.size() && rates.changes[nextChange].instalment == k) {
            const ScheduledRate &change = rates.changes[nextChange++];
            if (change.rate != instalments.Rate()) {
                instalments.NewRate(k, change.rate, amount - r.principalRepaid);
                plan.rateSteps.push_back({static_cast<std::int16_t>(k), change.percent});
            }
        }
        const PlanInterest::Parts parts = instalments.Of(k, amount - r.principalRepaid);
        r.lastInterest = parts.interest;
        r.interest += parts.interest;
        r.lastInstalment = parts.interest + parts.principal;
        ++count;
        if (!appendRow(plan, amount, RowKind::Instalment, k, parts.interest, parts.principal)) {
            return {PlanProblem::NotFinite};
        }
        if (next == order.size() || request.prepayments[order[next]].instalment != k) {
            continue;
        }
        if (const Refusal refusal = prepaymentRows(plan, amount, order, next, k, settled);
            refusal.problem != PlanProblem::None) {
            return refusal;
        }
        r.instalmentAfterPrepayments =
            settled || k == instalments.Last()
                ? 0
                : instalments.AfterPrepayment(k, amount - r.principalRepaid, shorter);
    }
    if (next < order.size()) {
        return {PlanProblem::PrepaymentOutsidePlan, order[next]};
    }
    r.instalmentCount = count;
    return {};
}

// What the borrower pays at the end of each period (the first: the day the loan is
// taken up, or the start of the first period after a pre-amortisation), for the TAEG.
std::vector<double> paidAtPeriods(const Plan &plan) {
    const bool atStart = plan.request.timing == PaymentTiming::StartOfPeriod;
    const auto period = [&](const Instalment &row) {
        return row.kind == RowKind::PreAmortisation
                   ? std::size_t{0}
                   : static_cast<std::size_t>(atStart ? row.number - 1 : row.number);
    };
    std::vector<double> paid(plan.instalments.empty() ? 0 : period(plan.instalments.back()) + 1);
    for (const Instalment &row : plan.instalments) {
        switch (row.kind) {
        case RowKind::Instalment:
            paid[period(row)] += row.interest + row.principal + plan.request.costsPerInstalment;
            break;
        case RowKind::Prepayment:
            paid[period(row)] += row.principal;
            break;
        case RowKind::PreAmortisation:
            paid[period(row)] += row.interest;
            break;
        }
    }
    return paid;
}

// The figures of an Italian plan of `count` instalments at the period rate r:
// principal share P = amount / n, first instalment P + r amount, last P (1 + r),
// interest r amount (n + 1) / 2. Nothing for a plan of no instalment.
void italianFigures(PlanFigures &r, double amount, double rate, int count) {
    if (count == 0) {
        return;
    }
    const double share = amount / count;
    r.instalment = share + rate * amount;
    r.lastInstalment = share * (1 + rate);
    r.interest = rate * amount * (count + 1) / 2;
    r.total = amount + r.interest;
}

} // namespace

const FrequencyConstants &ConstantsOf(Frequency frequency) {
    return kConstants[static_cast<std::size_t>(frequency)];
}

double DaysInYear(DayCount count) {
    return kDaysInYear[static_cast<std::size_t>(count)];
}

PreAmortisation PreAmortisationOf(const PlanRequest &request) {
    using namespace std::chrono;
    PreAmortisation pre;
    if (!request.disbursement) {
        return pre;
    }
    if (!request.firstDueDate) {
        pre.problem = PlanProblem::DisbursementUndated;
        return pre;
    }
    if (!IsPlanDate(*request.firstDueDate)) {
        pre.problem = PlanProblem::NoSuchDate;
        return pre;
    }
    const Date paidOut = *request.disbursement;
    if (!IsPlanDate(paidOut)) {
        pre.problem = PlanProblem::NoSuchDisbursement;
        return pre;
    }
    // The first period starts one period before the first due date, or on it when the
    // instalments fall due at the start of their periods: instalment `k0` of the calendar.
    const int months = ConstantsOf(request.frequency).monthsPerPeriod;
    const int k0 = request.timing == PaymentTiming::StartOfPeriod ? 1 : 0;
    const std::optional<Date> start = DueDate(*request.firstDueDate, months, k0);
    if (!start || paidOut > *start) {
        pre.problem = PlanProblem::DisbursementTooLate;
        return pre;
    }
    if (paidOut == *start) {
        return pre;
    }
    pre.start = start;
    pre.days = static_cast<int>((sys_days(*start) - sys_days(paidOut)).count());
    // The earliest date of the plan's calendar on or after the disbursement, `whole`
    // periods before the start. A date more periods back than the months between allow
    // falls in an earlier month than the disbursement: that count is the most there can
    // be, and one less when the day of the month falls short.
    const auto monthOf = [](Date d) {
        return static_cast<int>(d.year()) * 12 + static_cast<int>(unsigned(d.month()));
    };
    int whole = (monthOf(*start) - monthOf(paidOut)) / months;
    const auto periodStart = [&](int back) {
        return DueDate(*request.firstDueDate, months, k0 - back);
    };
    while (whole > 0) {
        const std::optional<Date> date = periodStart(whole);
        if (date && *date >= paidOut) {
            break;
        }
        --whole;
    }
    const Date from = *periodStart(whole);
    const auto leftover = static_cast<double>((sys_days(from) - sys_days(paidOut)).count());
    pre.startYears =
        whole / ConstantsOf(request.frequency).periodsPerYear + leftover / kTaegDaysInYear;
    return pre;
}

PlanFigures FiguresOf(const PlanRequest &request, double amount, double ratePercent, double years) {
    const FrequencyConstants &k = ConstantsOf(request.frequency);
    PlanFigures figures;
    if (!IsOffered(request.type, request.timing)) {
        figures.problem = PlanProblem::ItalianAtStart;
        return figures;
    }
    figures.amount = amount;
    figures.ratePercent = capped(ratePercent, request.rateCap);
    figures.rate = figures.ratePercent / k.rateDivisor;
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
    figures.preAmortisation = PreAmortisationOf(request);
    if (figures.preAmortisation.problem != PlanProblem::None) {
        figures.problem = figures.preAmortisation.problem;
        return figures;
    }
    if (*count == 0) {
        figures.preAmortisation = {}; // no instalment, nothing to wait for
    }
    PlanFigures &r = figures;
    r.instalmentCount = *count;
    if (request.type == PlanType::Italian) {
        italianFigures(r, figures.amount, figures.rate, *count);
    } else {
        r.instalment =
            -AnnuityPayment(figures.rate, figures.periods, figures.amount, 0, request.timing);
        r.lastInstalment = r.instalment;
        r.total = figures.periods * r.instalment;
        r.interest = r.total - figures.amount;
    }
    r.monthlyEquivalent = r.instalment / k.monthlyDivisor;
    if (figures.preAmortisation.start) {
        // amount x TAN x days / 36500 (or / 36000), TAN in percent.
        r.preAmortisationInterest = figures.amount * (figures.ratePercent / 100) *
                                    figures.preAmortisation.days / DaysInYear(request.dayCount);
        r.interest += r.preAmortisationInterest;
        r.total += r.preAmortisationInterest;
    }
    if (!allFinite({r.instalment, r.monthlyEquivalent, r.lastInstalment, r.total, r.interest})) {
        figures.problem = PlanProblem::NotFinite;
    }
    return figures;
}

std::optional<double> PlainTaeg(const PlanFigures &figures, const PlanRequest &request) {
    const FrequencyConstants &k = ConstantsOf(request.frequency);
    const double tae = EffectiveAnnualRate(figures.rate, k.periodsPerYear);
    const double lent = figures.amount - request.upfrontCosts;
    const double startYears = figures.preAmortisation.startYears;
    const PlanFigures &r = figures;
    if (request.type == PlanType::French) {
        return InPercent(AnnuityRateOfCharge(lent, r.instalment + request.costsPerInstalment,
                                             figures.periods, k.periodsPerYear, request.timing, tae,
                                             startYears, r.preAmortisationInterest));
    }
    // The Italian contract's payments one by one: before instalment j the balance is
    // amount (n - j + 1) / n.
    const int count = r.instalmentCount;
    if (count == 0) {
        return std::nullopt;
    }
    std::vector<double> paid(static_cast<std::size_t>(count) + 1);
    paid[0] = r.preAmortisationInterest;
    const double share = figures.amount / count;
    for (int j = 1; j <= count; ++j) {
        const double balance = figures.amount * (count - j + 1) / count;
        paid[static_cast<std::size_t>(j)] =
            (j == count ? balance : share) + figures.rate * balance + request.costsPerInstalment;
    }
    return InPercent(RateOfCharge(lent, paid, k.periodsPerYear, tae, startYears));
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
    const auto refuse = [&](const Refusal &refusal) {
        Plan refused = noPlan(std::move(plan.request), previous, refusal.problem);
        refused.refusedPrepayment = refusal.prepayment;
        refused.refusedRateChange = refusal.rateChange;
        return refused;
    };
    PlanResults &r = plan.results;
    std::tie(r.instalmentCount, r.instalment, r.monthlyEquivalent, r.lastInstalment, r.total,
             r.interest, r.preAmortisationInterest) =
        std::tie(figures.instalmentCount, figures.instalment, figures.monthlyEquivalent,
                 figures.lastInstalment, figures.total, figures.interest,
                 figures.preAmortisationInterest);
    r.lastInterest = previous.lastInterest;

    RateSchedule rates;
    if (const Refusal refusal = scheduleRates(terms, figures, r.instalmentCount, rates);
        refusal.problem != PlanProblem::None) {
        return refuse(refusal);
    }
    if (const Refusal refusal = checkPrepayments(terms.prepayments, r.instalmentCount);
        refusal.problem != PlanProblem::None) {
        return refuse(refusal);
    }
    plan.rateSteps.push_back({1, rates.first.percent});
    // The plan starts at the rate of its first instalment, which a change at instalment
    // 1 makes other than the contract's.
    if (rates.first.rate != rate) {
        const PlanFigures start =
            FiguresOf(terms, amount, rates.first.percent, ParseNumber(terms.years));
        if (start.problem != PlanProblem::None) {
            return refuse({start.problem, {}, {}});
        }
        r.instalment = start.instalment;
        r.monthlyEquivalent = start.monthlyEquivalent;
    }
    r.instalmentAfterPrepayments = r.instalment;

    const std::size_t rows = static_cast<std::size_t>(r.instalmentCount) +
                             terms.prepayments.size() + (figures.preAmortisation.start ? 1 : 0);
    plan.instalments.reserve(rows);
    if (figures.preAmortisation.start &&
        !appendRow(plan, amount, RowKind::PreAmortisation, 0, r.preAmortisationInterest, 0)) {
        return refuse({PlanProblem::NotFinite});
    }
    const bool scenario = !terms.prepayments.empty() || !terms.rateChanges.empty();
    if (terms.type == PlanType::French && !scenario) {
        const PlanInterest split(rate, r.instalmentCount, amount, 0, timing);
        for (int n = 1; n <= r.instalmentCount; ++n) {
            const PlanInterest::Parts parts = split.split(n, r.instalment);
            r.lastInterest = parts.interest;
            if (!appendRow(plan, amount, RowKind::Instalment, n, parts.interest, parts.principal)) {
                return refuse({PlanProblem::NotFinite});
            }
        }
    } else {
        const PlanResults contract = r;
        r.interest = r.preAmortisationInterest;
        const Refusal refusal = terms.type == PlanType::Italian
                                    ? scenarioRows<ItalianInstalments>(plan, amount, rates)
                                    : scenarioRows<FrenchInstalments>(plan, amount, rates);
        if (refusal.problem != PlanProblem::None) {
            return refuse(refusal);
        }
        if (!scenario) {
            // The plain Italian plan: its results in closed form, as the contract's.
            const PlanResults rows = r;
            r = contract;
            r.lastInterest = rows.lastInterest;
            r.principalRepaid = rows.principalRepaid;
        } else {
            r.total = amount + r.interest;
            // The interest the prepayments save: against the same plan without them,
            // which is the contract unless the rates change.
            double withoutPrepayments = contract.interest;
            if (!terms.prepayments.empty() && !terms.rateChanges.empty()) {
                PlanRequest unprepaid = terms;
                unprepaid.prepayments.clear();
                withoutPrepayments = ComputePlan(std::move(unprepaid)).results.interest;
            }
            r.interestSaved = terms.prepayments.empty() ? 0 : withoutPrepayments - r.interest;
        }
        if (!allFinite({r.total, r.interest, r.interestSaved, r.instalmentAfterPrepayments,
                        r.lastInstalment})) {
            return refuse({PlanProblem::NotFinite});
        }
    }

    if (terms.firstDueDate && !plan.instalments.empty()) {
        const Date first = *terms.firstDueDate;
        if (!DueDate(first, k.monthsPerPeriod, plan.instalments.back().number)) {
            return refuse({PlanProblem::DueDateBeyond9999});
        }
        for (Instalment &row : plan.instalments) {
            row.due = row.kind == RowKind::PreAmortisation
                          ? figures.preAmortisation.start
                          : DueDate(first, k.monthsPerPeriod, row.number);
        }
        r.lastDueDate = plan.instalments.back().due;
    }

    const double tae = EffectiveAnnualRate(rate, k.periodsPerYear);
    r.tae = InPercent(tae);
    r.taeg = PlainTaeg(figures, terms);
    if (scenario) {
        r.scenarioTaeg =
            InPercent(RateOfCharge(amount - terms.upfrontCosts, paidAtPeriods(plan),
                                   k.periodsPerYear, tae, figures.preAmortisation.startYears));
    }
    return plan;
}

} // namespace loan
