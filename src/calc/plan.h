// One repayment plan, as numbers: what was asked for, the results, every row of the
// schedule as computed, and why there is no plan when there is none.
//
// This is the one place a plan is made. Every reader (the windows' grids, the printed
// plan, the clipboard, the files and the command line) reads a Plan and makes its own
// texts from it, with the decimal separator it is given (calc/plan_texts.h).
//
// A request may carry the bank's terms besides the three numbers: a first due date,
// costs, and prepayments. Without them (the main window's requests) the plan is the
// plain one: a row per instalment, numbered 1 to n, and no dates. With them:
// - every row carries its due date when there is a first due date;
// - a prepayment is a row of its own after the instalment it is paid with, so the
//   rows are no longer one per instalment: read each row's `kind` and `number`, and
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
};

// The plan's figures. All zero (and no values) before the first calculation and for a
// plan that cannot be computed.
struct PlanResults {
    double instalment = 0;            // paid every period (before any prepayment)
    double monthlyEquivalent = 0;     // the instalment spread over its months
    double total = 0;                 // repaid in all, prepayments included
    double interest = 0;              // total interest
    std::int16_t instalmentCount = 0; // the schedule's instalments (not its prepayments)
    double principalRepaid = 0;       // the principal column added up (prepayments too)
    double lastInterest = 0;          // interest of the last instalment computed

    // The instalment paid after the last prepayment: lower than `instalment` when the
    // prepayments lower it, `instalment` otherwise.
    double instalmentAfterPrepayments = 0;
    // Interest of the same plan without the prepayments less the interest with them;
    // 0 without prepayments.
    double interestSaved = 0;
    // The annual rates, in percent like the request's rate; no value when there is
    // none (see calc/annual_rates.h).
    std::optional<double> tae = {};  // (1 + r)^m - 1
    std::optional<double> taeg = {}; // with the costs and the prepayments
    // The last row's due date, when the request has a first due date.
    std::optional<Date> lastDueDate = {};
};

// What a row of the schedule is.
enum class RowKind : std::uint8_t {
    Instalment, // an instalment: interest and principal
    Prepayment, // a prepayment: interest 0, principal the amount prepaid
};

// One row of the schedule, with the amounts unrounded.
struct Instalment {
    double interest = 0;  // its interest portion
    double principal = 0; // its principal portion: the instalment less its interest
    double repaid = 0;    // principal repaid up to and with it
    double owed = 0;      // principal still owed after it
    // The instalment's number, from 1; for a prepayment, the instalment it is paid with.
    std::int16_t number = 0;
    RowKind kind = RowKind::Instalment;
    // When it falls due (a prepayment: with its instalment), when the request has a
    // first due date.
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
};
// Each problem has its reason in calc/plan_texts.cpp.
inline constexpr std::size_t kPlanProblemCount =
    static_cast<std::size_t>(PlanProblem::PrepaymentOutsidePlan) + 1;

struct Plan {
    PlanRequest request;
    PlanResults results;
    PlanProblem problem = PlanProblem::None;
    // The prepayment refused (its index in request.prepayments), for the
    // Prepayment... problems.
    std::optional<std::size_t> refusedPrepayment = {};
    // The schedule's rows in order: instalments, each followed by the prepayments
    // paid with it. Without prepayments, instalments[k - 1] is instalment k.
    std::vector<Instalment> instalments;

    bool HasFigures() const { return problem == PlanProblem::None; }
};

// The plan for a request.
//
// Without prepayments, the instalment and the totals belong to a plan of exactly
// years x periods a year periods, which may be fractional; the schedule has that
// count rounded to the nearest whole number (a half to the even one) of instalments.
//
// Prepayments: a prepayment E paid with instalment k lowers the balance after
// instalment k by E, and is shown as its own row after it (interest 0, principal E).
// Then the remaining instalments are recomputed on the new balance at the same rate:
// - LowerInstalment: as many as were left, each the annuity of the new balance;
// - ShorterDuration: the same instalment, as few as repay the new balance, the last
//   one paying what remains (the balance and its interest).
// The instalments after a prepayment fall one period apart from the one it is paid
// with, at the start of their periods as at the end, so they make an annuity paid at
// the end of each period from that instalment on. A prepayment within half a cent
// of the balance repays all of it (estinzione totale) and ends the plan; one above
// that, or with an instalment number the plan does not reach (also once earlier
// prepayments have shortened it), is refused. In a plan of a fractional number of
// periods, the rows before the first prepayment are those of the plain plan, the
// prepayment lowers the balance the plan shows (the amount less the principal
// repaid), and the instalments after it repay that balance in full. With prepayments
// the interest is the rows' own and the total is the amount plus that interest;
// `instalment` stays the one the plan starts with.
//
// With a first due date, instalment k falls due as DueDate(first, months per period,
// k) says; a plan whose dates would run past 31/12/9999 is refused.
//
// The TAE is (1 + r)^m - 1 for the period rate r; the TAEG solves the equation of
// calc/annual_rates.h for the amount less the upfront costs against every instalment
// with its costs and every prepayment, at the end of its period or (paid at the start)
// at the end of the one before. Without prepayments it is that of the plan the
// totals describe (AnnuityRateOfCharge), so that with no costs it equals the TAE; so
// it does with prepayments, except in a fractional plan, whose first rows do not
// follow the rate.
//
// A request that gives no plan (no positive number of periods, more than
// kMaxInstalments instalments, a rate of -100 % a period or less, any result that is
// not a finite number, or a first due date or prepayment refused as above) gives all
// figures 0 and no instalments. Only `lastInterest` is carried over from `previous`,
// the results of the plan computed before, and only when no instalment is computed.
Plan ComputePlan(PlanRequest request, const PlanResults &previous = {});

// The figures of the plain plan of a request with the rate and the years given, before
// any row is computed: the first steps of ComputePlan, which the comparison's cells take
// alone; `problem` is ComputePlan's reason when there are none (a first due date and the
// prepayments are not looked at). The amounts are those of PlanResults.
struct PlanFigures {
    PlanProblem problem = PlanProblem::None;
    std::int16_t instalmentCount = 0;
    double amount = 0;  // the request's, as read
    double rate = 0;    // of one period, as a fraction
    double periods = 0; // years x periods a year, perhaps fractional
    double instalment = 0;
    double monthlyEquivalent = 0;
    double total = 0;
    double interest = 0;
};
// `amount` is the request's, read (ParseNumber), so that a table of many cells reads it
// once.
PlanFigures FiguresOf(const PlanRequest &request, double amount, double ratePercent, double years);

// The TAEG of the plain plan whose figures these are, with the request's costs.
std::optional<double> PlainTaeg(const PlanFigures &figures, const PlanRequest &request);

} // namespace loan
