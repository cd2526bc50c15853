// One repayment plan, as numbers: what was asked for, the results, every row of the
// schedule as computed, and why there is no plan when there is none.
//
// This is the one place a plan is made. Every reader (the windows' grids, the printed
// plan, the clipboard, the files and the command line) reads a Plan and makes its own
// texts from it, with the decimal separator it is given (calc/plan_texts.h).
//
// A request may carry the bank's terms besides the three numbers: a first due date,
// costs, prepayments, the kind of plan (French or Italian), rates that change, a cap on
// the rate, and a disbursement before the first period. Without them (the main window's
// requests) the plan is the plain one: a row per instalment, numbered 1 to n, and no
// dates. With them:
// - every row carries its due date when there is a first due date;
// - a prepayment is a row of its own after the instalment it is paid with, and the
//   pre-amortisation interest a row of its own before the first instalment, so the rows
//   are no longer one per instalment: read each row's `kind` and `number`, and
//   `results.instalmentCount` for the instalments alone;
// - the costs change only the TAEG.
#pragma once

#include "calc/annuity.h"
#include "calc/due_dates.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loan {

// How often an instalment falls due. New kinds go at the end: the values are kept; each
// has its words in calc/plan_words.h.
enum class Frequency { Semiannual, Annual, Monthly, Quarterly };
inline constexpr std::size_t kFrequencyCount = static_cast<std::size_t>(Frequency::Quarterly) + 1;

struct FrequencyConstants {
    double periodsPerYear;
    double rateDivisor;    // annual percentage -> rate of one period
    double monthlyDivisor; // instalment -> its monthly equivalent
    int monthsPerPeriod;   // months from one due date to the next
};

// Semiannual: 2, 200, 6, 6; annual: 1, 100, 12, 12; monthly: 12, 1200, 1, 1;
// quarterly: 4, 400, 3, 3.
const FrequencyConstants &ConstantsOf(Frequency frequency);

// A payment on top of an instalment that lowers the balance after it.
struct Prepayment {
    double amount = 0;           // E, positive
    std::int32_t instalment = 0; // k: paid with instalment k, counted from 1
};

// How the principal is repaid. New kinds go at the end: the values are kept; each has
// its words in calc/plan_words.h.
enum class PlanType {
    // "alla francese": constant instalments (an annuity), whose principal share grows.
    French,
    // "all'italiana": a constant principal share, amount / n, plus the interest on the
    // balance before each instalment, so that the instalments fall from first to last
    // (rise, at a negative rate). Only with instalments at the end of each period.
    Italian,
};
inline constexpr std::size_t kPlanTypeCount = static_cast<std::size_t>(PlanType::Italian) + 1;

// Whether a plan of this type is made with instalments at this time of their period:
// the Italian plan is not made at the start of each period.
constexpr bool IsOffered(PlanType type, PaymentTiming timing) {
    return type == PlanType::French || timing == PaymentTiming::EndOfPeriod;
}

// A new nominal annual rate from one instalment on, as a variable-rate loan has when its
// index moves: instalment `instalment` is the first whose interest runs at it.
struct RateChange {
    std::int32_t instalment = 0; // K, counted from 1
    double ratePercent = 0;      // X, in percent a year like the request's rate
};

// How the days of the pre-amortisation are turned into years for its interest.
enum class DayCount {
    Civil,      // "anno civile": actual days / 365
    Commercial, // "anno commerciale": actual days / 360
};
inline constexpr std::size_t kDayCountCount = static_cast<std::size_t>(DayCount::Commercial) + 1;

// The days of the year DayCount divides by: 365 or 360.
double DaysInYear(DayCount count);

// What the bank recomputes after a prepayment.
enum class PrepaymentEffect {
    LowerInstalment, // "riduci la rata": as many instalments as before, lower
    ShorterDuration, // "riduci la durata": the same instalment, fewer of them
};
inline constexpr std::size_t kEffectCount =
    static_cast<std::size_t>(PrepaymentEffect::ShorterDuration) + 1;

// What a plan is computed from: the three numbers as the user wrote them (read with
// ParseNumber), how often the instalments fall due and when within their period, and
// the bank's terms. A request that leaves the bank's terms as they are gives exactly
// the plain plan.
struct PlanRequest {
    std::string amount; // the amount lent
    std::string rate;   // nominal annual rate (TAN), in percent
    std::string years;  // the duration
    Frequency frequency = Frequency::Monthly;
    PaymentTiming timing = PaymentTiming::EndOfPeriod;

    // The bank's terms. Their amounts are numbers, which the window and the command
    // line read from their own inputs.
    std::optional<Date> firstDueDate = {}; // when instalment 1 falls due (a plan date)
    // Paid when the loan is taken up: arrangement fee, valuation, substitute tax.
    double upfrontCosts = 0;
    // Paid with each instalment: collection fee, insurance.
    double costsPerInstalment = 0;
    // In any order; several may share an instalment, and are then paid in the order
    // given.
    std::vector<Prepayment> prepayments = {};
    PrepaymentEffect prepaymentEffect = PrepaymentEffect::LowerInstalment;

    PlanType type = PlanType::French;
    // In any order, at most one for an instalment.
    std::vector<RateChange> rateChanges = {};
    // Every rate of the plan, the request's own included, at or below this one (percent).
    std::optional<double> rateCap = {};
    // When the amount is paid out, before the first period begins: the interest of the
    // days in between is due at the start of the first period (pre-amortisation). Needs
    // a first due date.
    std::optional<Date> disbursement = {};
    DayCount dayCount = DayCount::Civil;
};

// The plan's figures. All zero (and no values) before the first calculation and for a
// plan that cannot be computed.
struct PlanResults {
    // The instalment the plan starts with, paid every period until a prepayment or a
    // change of rate; for an Italian plan, the first instalment.
    double instalment = 0;
    double monthlyEquivalent = 0;     // the instalment spread over its months
    double total = 0;                 // repaid in all, prepayments included
    double interest = 0;              // total interest, that of the pre-amortisation included
    std::int16_t instalmentCount = 0; // the schedule's instalments (not its prepayments)
    double principalRepaid = 0;       // the principal column added up (prepayments too)
    double lastInterest = 0;          // interest of the last instalment computed

    // The instalment paid after the last prepayment: lower than `instalment` when the
    // prepayments lower it, `instalment` otherwise; 0 when it repays the whole balance.
    // (French: the annuity it leaves to pay; Italian: the instalment right after it.)
    double instalmentAfterPrepayments = 0;
    // Interest of the same plan without the prepayments less the interest with them;
    // 0 without prepayments.
    double interestSaved = 0;
    // The last instalment (interest and principal): for an Italian plan, one of its
    // results beside the first.
    double lastInstalment = 0;
    // The interest from the disbursement to the start of the first period; 0 without a
    // disbursement before it.
    double preAmortisationInterest = 0;
    // The annual rates, in percent like the request's rate; no value when there is
    // none (see calc/annual_rates.h).
    std::optional<double> tae = {}; // (1 + r)^m - 1, at the contract's rate
    // The contract's: with the costs and the pre-amortisation, without the prepayments
    // (the borrower's choice), at the contract's rate held to the end.
    std::optional<double> taeg = {};
    // The same equation over what this plan really pays (its prepayments, its rates);
    // only for a plan with prepayments or rate changes.
    std::optional<double> scenarioTaeg = {};
    // The last row's due date, when the request has a first due date.
    std::optional<Date> lastDueDate = {};
};

// What a row of the schedule is.
enum class RowKind : std::uint8_t {
    Instalment,      // an instalment: interest and principal
    Prepayment,      // a prepayment: interest 0, principal the amount prepaid
    PreAmortisation, // the interest from the disbursement to the first period: principal 0
};

// One row of the schedule, with the amounts unrounded.
struct Instalment {
    double interest = 0;  // its interest portion
    double principal = 0; // its principal portion: the instalment less its interest
    double repaid = 0;    // principal repaid up to and with it
    double owed = 0;      // principal still owed after it
    // The instalment's number, from 1; for a prepayment, the instalment it is paid with;
    // 0 for the pre-amortisation.
    std::int16_t number = 0;
    RowKind kind = RowKind::Instalment;
    // When it falls due (a prepayment: with its instalment; the pre-amortisation: at the
    // start of the first period), when the request has a first due date.
    std::optional<Date> due = {};
};

// The four amounts of a row in the schedule's column order (the column after the
// instalment number first).
inline constexpr std::array<double Instalment::*, 4> kInstalmentAmounts = {
    &Instalment::interest, &Instalment::principal, &Instalment::repaid, &Instalment::owed};

// The most instalments a plan can have.
inline constexpr std::int16_t kMaxInstalments = 32765;

// Why a request gives no plan.
enum class PlanProblem {
    None,                  // there is a plan
    NoInstalments,         // no positive number of periods
    TooManyInstalments,    // more than kMaxInstalments instalments
    RateTooLow,            // a rate of -100 % a period or less
    NotFinite,             // a result beyond what a double holds
    NoSuchDate,            // a first due date that is not a plan date
    DueDateBeyond9999,     // a due date after 31/12/9999
    PrepaymentNotPositive, // a prepayment of 0 or less, or not a number
    PrepaymentTooLarge,    // a prepayment above the balance it is paid against
    PrepaymentOutsidePlan, // a prepayment with an instalment the plan does not have
    ItalianAtStart,        // an Italian plan with instalments at the start of each period
    RateChangeOutsidePlan, // a rate change at an instalment the plan does not have
    RateChangeTwice,       // two rate changes at one instalment
    NoSuchDisbursement,    // a disbursement date that is not a plan date
    DisbursementUndated,   // a disbursement date without a first due date
    DisbursementTooLate,   // a disbursement after the start of the first period
};
// Each problem has its reason in calc/plan_texts.cpp.
inline constexpr std::size_t kPlanProblemCount =
    static_cast<std::size_t>(PlanProblem::DisbursementTooLate) + 1;

// The nominal annual rate in force from one instalment on, in percent (the cap applied).
struct RateStep {
    std::int16_t instalment = 1;
    double ratePercent = 0;
};

struct Plan {
    PlanRequest request;
    PlanResults results;
    PlanProblem problem = PlanProblem::None;
    // The prepayment refused (its index in request.prepayments), for the
    // Prepayment... problems.
    std::optional<std::size_t> refusedPrepayment = {};
    // The rate change refused (its index in request.rateChanges), for the RateChange...
    // problems, and for RateTooLow or NotFinite when the change's rate is at fault.
    std::optional<std::size_t> refusedRateChange = {};
    // The schedule's rows in order: the pre-amortisation when there is one, then the
    // instalments, each followed by the prepayments paid with it. Without those,
    // instalments[k - 1] is instalment k.
    std::vector<Instalment> instalments;
    // The rate of each instalment as steps: the first from instalment 1, then one at each
    // change that the plan reaches and that changes the rate in force. One step for a
    // plan at one rate; none for a plan without figures.
    std::vector<RateStep> rateSteps;

    bool HasFigures() const { return problem == PlanProblem::None; }
};

// The plan for a request.
//
// Without prepayments, the instalment and the totals belong to a plan of exactly
// years x periods a year periods, which may be fractional; the schedule has that
// count rounded to the nearest whole number (a half to the even one) of instalments.
//
// The Italian plan (PlanType::Italian) has that count n of instalments, each repaying
// amount / n of principal, the last what remains, plus r times the balance before it:
// first instalment amount / n + r amount, last (amount / n)(1 + r), interest
// r amount (n + 1) / 2. In a plan of a fractional number of periods it is still n
// instalments that repay the whole amount. At the start of each period it is refused.
//
// Prepayments: a prepayment E paid with instalment k lowers the balance after
// instalment k by E, and is shown as its own row after it (interest 0, principal E).
// Then the remaining instalments are recomputed on the new balance at the same rate:
// - LowerInstalment: as many as were left, each the annuity of the new balance (French),
//   or each repaying an even share of it (Italian);
// - ShorterDuration: the same instalment (French) or the same principal share (Italian),
//   as few as repay the new balance, the last one paying what remains (the balance and
//   its interest).
// The instalments after a prepayment fall one period apart from the one it is paid
// with, at the start of their periods as at the end, so they make an annuity paid at
// the end of each period from that instalment on. A prepayment within half a cent
// of the balance repays all of it (estinzione totale) and ends the plan; one above
// that, or with an instalment number the plan does not reach (also once earlier
// prepayments have shortened it), is refused. In a plan of a fractional number of
// periods, the rows before the first prepayment are those of the plain plan, the
// prepayment lowers the balance the plan shows (the amount less the principal
// repaid), and the instalments after it repay that balance in full. With prepayments
// or rate changes the interest is the rows' own and the total is the amount plus that
// interest; `instalment` stays the one the plan starts with.
//
// Rates: the contract's rate is the request's, at or below the cap. A rate change at
// instalment K (1 to n of the plan as requested; one per instalment) makes the rate,
// at or below the cap, that of instalment K's period and those after it; at each
// change that alters the rate in force, the instalments left are recomputed on the
// balance after instalment K - 1: a new annuity of the instalments left at the end of
// each period (French), the same principal share with the new interest (Italian). A
// change at instalment 1 makes the plan start at its rate; changes past the end of a
// plan that prepayments have shortened are never reached. `rateSteps` lists the rates.
//
// Pre-amortisation: with a disbursement date D before the start S of the first period
// (the first due date less one period, or the first due date itself for instalments at
// the start of their period), a first row, RowKind::PreAmortisation, falls due at S with
// interest amount x TAN x days / 36500 (DayCount::Civil) or / 36000 (Commercial), days
// the actual days from D to S, TAN the contract's rate in percent; principal 0. Its
// interest counts in `interest` and `total`. D on S gives no such row; D after S, or
// without a first due date, is refused.
//
// With a first due date, instalment k falls due as DueDate(first, months per period,
// k) says; a plan whose dates would run past 31/12/9999 is refused.
//
// The TAE is (1 + r)^m - 1 for the contract's period rate r. The TAEG is the contract's:
// the equation of calc/annual_rates.h solved for the amount less the upfront costs
// against the pre-amortisation interest and every instalment with its costs of the plan
// without prepayments or rate changes, at the contract's rate: that of the plan the
// totals describe (AnnuityRateOfCharge) for a French plan, so that with no costs it
// equals the TAE, the sum over its instalments for an Italian one. Each payment falls
// at the end of its period or (paid at the start) at the end of the one before; with a
// pre-amortisation, time runs from D, S lying whole periods plus leftover days / 365
// after it. With prepayments or rate changes `scenarioTaeg` solves the same equation
// over the rows this plan has, prepayments included; without costs it equals the TAE
// when the plan keeps its rate, except in a fractional plan, whose first rows do not
// follow the rate.
//
// A request that gives no plan (no positive number of periods, more than
// kMaxInstalments instalments, a rate of -100 % a period or less, any result that is
// not a finite number, or a first due date, disbursement, rate change or prepayment
// refused as above) gives all figures 0 and no instalments. Only `lastInterest` is
// carried over from `previous`, the results of the plan computed before, and only when
// no instalment is computed.
Plan ComputePlan(PlanRequest request, const PlanResults &previous = {});

// Where the pre-amortisation of a request lies: from its disbursement to the start of
// the first period. No `start` (and no problem) without a disbursement or with one on
// that start; with a disbursement, the problem of a first due date missing or not a
// plan date, of a disbursement not a plan date or after the start.
struct PreAmortisation {
    PlanProblem problem = PlanProblem::None;
    std::optional<Date> start; // the start of the first period
    int days = 0;              // actual days from the disbursement to `start`
    // `start` in years after the disbursement, as the TAEG counts time: the whole
    // periods of the plan's calendar between them (counted back from `start`) / m,
    // plus the days left over / 365.
    double startYears = 0;
};
PreAmortisation PreAmortisationOf(const PlanRequest &request);

// The figures of the contract of a request with the rate and the years given, before
// any row is computed: the first steps of ComputePlan, which the comparison's cells take
// alone. The rate is taken at or below the request's cap. `problem` is ComputePlan's
// reason when there are none (the prepayments and the rate changes are not looked at,
// nor a first due date without a disbursement). The amounts are those of PlanResults:
// `instalment` is the first for an Italian plan, `interest` and `total` hold the
// pre-amortisation's interest.
struct PlanFigures {
    PlanProblem problem = PlanProblem::None;
    std::int16_t instalmentCount = 0;
    double amount = 0;      // the request's, as read
    double ratePercent = 0; // the contract's annual rate, in percent (the cap applied)
    double rate = 0;        // of one period, as a fraction
    double periods = 0;     // years x periods a year, perhaps fractional
    double instalment = 0;
    double monthlyEquivalent = 0;
    double lastInstalment = 0;
    double total = 0;
    double interest = 0;
    double preAmortisationInterest = 0;
    PreAmortisation preAmortisation;
};
// `amount` is the request's, read (ParseNumber), so that a table of many cells reads it
// once.
PlanFigures FiguresOf(const PlanRequest &request, double amount, double ratePercent, double years);

// The contract's TAEG for the figures given (see ComputePlan), with the request's costs.
std::optional<double> PlainTaeg(const PlanFigures &figures, const PlanRequest &request);

} // namespace loan
