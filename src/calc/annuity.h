// The two financial functions every repayment plan rests on.
//
// Symbols: r is the interest rate of one period as a fraction (5 % a year paid monthly
// is 0.05 / 12, never a percentage); n the number of periods; pv the present value
// (the amount borrowed); fv the balance that is to remain after the last instalment;
// t is 0 when instalments fall due at the end of each period and 1 at the start.
//
// Sign convention, from the borrower's side: money received is positive, money paid
// out is negative. A loan enters as a positive pv; the instalment and its interest
// come out negative, and callers negate them to show positive amounts.
//
// Both functions are evaluated in a form that stays accurate where the textbook
// formulas lose their digits or overflow (long plans at high rates): powers of (1 + r)
// are taken as exp(n * log1p(r)), and the balance is the present value of what is
// still to be paid. When the result has no finite value they return NaN.
#pragma once

#include <cstddef>

namespace loan {

// Each timing has its words in calc/plan_words.h.
enum class PaymentTiming {
    EndOfPeriod = 0,   // annuity-immediate
    StartOfPeriod = 1, // annuity-due
};
inline constexpr std::size_t kTimingCount =
    static_cast<std::size_t>(PaymentTiming::StartOfPeriod) + 1;

// The constant instalment that repays pv in n periods (n may be fractional):
//   r = 0:  -(pv + fv) / n
//   else:   -(pv * g + fv) * r / ((1 + r * t) * (g - 1)),  g = (1 + r)^n
// NaN when n is 0, r <= -1, or the result is not finite.
double AnnuityPayment(double rate, double periods, double presentValue, double futureValue,
                      PaymentTiming timing);

// The number of periods, fractional in general, in which the instalment `payment`
// (negative, paid out) repays pv, instalments falling due at the end of each period:
//   r = 0:  -pv / payment
//   else:   -log(1 + pv * r / payment) / log(1 + r)
// so that AnnuityPayment(r, AnnuityPeriods(r, payment, pv), pv, 0, end) = payment.
// NaN when no finite number of periods does it (the instalment does not even cover
// the interest).
double AnnuityPeriods(double rate, double payment, double presentValue);

// The interest contained in instalment k (counted from 1) of the plan of n periods
// whose instalment is AnnuityPayment(r, n, pv, fv, t): r times the balance outstanding
// during the period that instalment k closes; 0 for the first instalment of a plan
// paid at the start of each period, and 0 for every k when r = 0.
double InterestPortion(double rate, double period, double periods, double presentValue,
                       double futureValue, PaymentTiming timing);

// The interest and principal of each instalment of one plan, with the work that the
// instalments share (the plan's own instalment, log1p of the rate) done once.
class PlanInterest {
public:
    PlanInterest(double rate, double periods, double presentValue, double futureValue,
                 PaymentTiming timing);

    // Same result as InterestPortion(rate, period, periods, pv, fv, timing).
    double portion(double period) const;

    // Instalment `period` split into its interest and the principal it repays, both
    // positive for a positive loan, when `instalment` is what is paid: the plan's own
    // instalment, or that of a plan of a fractional count of periods, whose rows
    // follow this plan. The principal is worked out on its own rather than as
    // instalment - interest, which would lose its digits when the two are close.
    struct Parts {
        double interest;
        double principal;
    };
    Parts split(double period, double instalment) const;

private:
    double rate_;
    double periods_;
    double presentValue_;
    double futureValue_;
    PaymentTiming timing_;
    double logGrowth_; // log1p(rate)
    double payment_;   // the plan's instalment, positive for a positive loan
};

} // namespace loan
