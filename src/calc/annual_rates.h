// The annual rates a loan is quoted with beside its nominal rate (TAN): the TAE, the
// nominal rate compounded over a year, and the TAEG, which also counts what the
// borrower pays besides interest.
//
// Symbols: m is the number of periods a year; r the rate of one period as a fraction
// (TAN / m); X an annual rate as a fraction. Time t is in years counted as equal
// months, so that period j ends at t = j / m whatever the calendar says; j = 0 is the
// day the loan is taken up.
#pragma once

#include "calc/annuity.h"

#include <optional>
#include <span>

namespace loan {

// TAE: X = (1 + r)^m - 1. NaN when r <= -1 or X is not finite.
double EffectiveAnnualRate(double periodRate, double periodsPerYear);

// TAEG, as Annex I of Directive 2008/48/EC defines it (the same equation as in
// Directive 2014/17/EU): the X for which what the lender pays out equals what the
// borrower pays back, each discounted to t = 0,
//   N = sum_j c_j (1 + X)^(-(s + j / m)),
// where N is the amount lent less the costs paid when it is taken up, and c_j all the
// borrower pays at the end of period j (paidAtPeriod[j]): the instalment with its
// costs, and any prepayment. Period 0 ends s = `startYears` after the loan is taken up:
// 0, unless the amount was paid out before the first period (pre-amortisation), when s
// counts the time between in whole periods and days (see PreAmortisationOf). `guess` is
// where the search starts (the TAE serves).
//
// The sum is a polynomial in v = (1 + X)^(-1/m): one power per evaluation, then a
// multiplication and an addition per period. With every c_j after the first positive
// the sum falls as X rises, from without bound near X = -1 to c_0, so there is one
// root when N > c_0 and none otherwise (costs that eat up the amount). No value then,
// nor when log(1 + X) lies beyond +/-700. The root is found to 1e-13 of log(1 + X)
// (relative, when that is above 1), well within 1e-10 of X.
std::optional<double> RateOfCharge(double netAmount, std::span<const double> paidAtPeriod,
                                   double periodsPerYear, double guess, double startYears = 0);

// The same equation for a plan that pays `paidEachPeriod` every period for n periods
// (n may be fractional, as in AnnuityPayment), at the end of periods 1 to n or at the
// start, periods 0 to n - 1, and `paidAtStart` at the end of period 0 (the
// pre-amortisation interest), period 0 ending s = `startYears` after t = 0:
//   N (1 + X)^s - p = c / a(x),  a(x) = -AnnuityPayment(x, n, 1, 0, timing),
//   1 + x = (1 + X)^(1/m),
// which is the sum above for a whole n, in closed form.
std::optional<double> AnnuityRateOfCharge(double netAmount, double paidEachPeriod, double periods,
                                          double periodsPerYear, PaymentTiming timing, double guess,
                                          double startYears = 0, double paidAtStart = 0);

// An annual rate as a fraction, in percent as it is shown; no value when there is no
// rate or its percentage is not a finite double (a rate above about 1.8e306).
std::optional<double> InPercent(std::optional<double> rate);

} // namespace loan
