// One repayment plan, as numbers: what was asked for, the four results, every
// instalment as computed, and why there is no plan when there is none.
//
// This is the one place a plan is made. Every reader (the window's grid, the printed
// plan, the clipboard, the files and the command line) reads a Plan and makes its own
// texts from it, with the decimal separator it is given (calc/plan_texts.h).
#pragma once

#include "calc/annuity.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loan {

// How often an instalment falls due.
enum class Frequency { Semiannual, Annual, Monthly };

struct FrequencyConstants {
    double periodsPerYear;
    double rateDivisor;    // annual percentage -> rate of one period
    double monthlyDivisor; // instalment -> its monthly equivalent
};

// Semiannual: 2, 200, 6; annual: 1, 100, 12; monthly: 12, 1200, 1.
const FrequencyConstants &ConstantsOf(Frequency frequency);

// What a plan is computed from: the three numbers as the user wrote them (read with
// ParseNumber), how often the instalments fall due and when within their period.
struct PlanRequest {
    std::string amount; // the amount lent
    std::string rate;   // nominal annual rate, in percent
    std::string years;  // the duration
    Frequency frequency = Frequency::Monthly;
    PaymentTiming timing = PaymentTiming::EndOfPeriod;
};

// The plan's figures. All zero before the first calculation and for a plan that
// cannot be computed.
struct PlanResults {
    double instalment = 0;            // paid every period
    double monthlyEquivalent = 0;     // the instalment spread over its months
    double total = 0;                 // repaid in all
    double interest = 0;              // total interest
    std::int16_t instalmentCount = 0; // the schedule's instalments
    double principalRepaid = 0;       // the principal portions added up
    double lastInterest = 0;          // interest of the last instalment computed
};

// One instalment of the schedule, with the amounts unrounded.
struct Instalment {
    double interest = 0;  // its interest portion
    double principal = 0; // its principal portion: the instalment less its interest
    double repaid = 0;    // principal repaid up to and with it
    double owed = 0;      // principal still owed after it
};

// The four amounts of an instalment in the schedule's column order (the column after
// the instalment number first).
inline constexpr std::array<double Instalment::*, 4> kInstalmentAmounts = {
    &Instalment::interest, &Instalment::principal, &Instalment::repaid, &Instalment::owed};

// The most instalments a plan can have.
inline constexpr std::int16_t kMaxInstalments = 32765;

// Why a request gives no plan.
enum class PlanProblem {
    None,               // there is a plan
    NoInstalments,      // no positive number of periods
    TooManyInstalments, // more than kMaxInstalments instalments
    RateTooLow,         // a rate of -100 % a period or less
    NotFinite,          // a result beyond what a double holds
};

struct Plan {
    PlanRequest request;
    PlanResults results;
    PlanProblem problem = PlanProblem::None;
    std::vector<Instalment> instalments; // instalments[k - 1] is instalment k

    bool HasFigures() const { return problem == PlanProblem::None; }
};

// The plan for a request. The instalment and the totals belong to a plan of exactly
// years x periods a year periods, which may be fractional; the schedule has that count
// rounded to the nearest whole number (a half to the even one) of instalments.
//
// A request that gives no plan (no positive number of periods, more than
// kMaxInstalments instalments, a rate of -100 % a period or less, or any result that is
// not a finite number) gives all figures 0 and no instalments. Only `lastInterest` is
// carried over from `previous`, the results of the plan computed before, and only
// when no instalment is computed.
Plan ComputePlan(PlanRequest request, const PlanResults &previous = {});

} // namespace loan
