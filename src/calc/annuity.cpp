#include "calc/annuity.h"

#include <cmath>
#include <limits>

namespace loan {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

double finiteOrNoValue(double value) {
    return std::isfinite(value) ? value : kNoValue;
}

double timingFactor(double rate, PaymentTiming timing) {
    return timing == PaymentTiming::StartOfPeriod ? 1 + rate : 1;
}

} // namespace

double AnnuityPayment(double rate, double periods, double presentValue, double futureValue,
                      PaymentTiming timing) {
    if (!(periods != 0) || !(rate > -1)) {
        return kNoValue; // no plan of zero periods; (1 + r)^n has no real value
    }
    if (rate == 0) {
        return finiteOrNoValue(-(presentValue + futureValue) / periods);
    }
    const double exponent = periods * std::log1p(rate); // g = (1 + r)^n = e^exponent
    double payment;
    if (exponent > 0) {
        // g > 1: divided through by g, so that a g beyond the range of a double
        // leaves the instalment at its limit, pv * r / (1 + r t).
        const double inverseG = std::exp(-exponent);
        const double oneMinusInverseG = -std::expm1(-exponent);
        payment = -(presentValue + futureValue * inverseG) * rate /
                  (timingFactor(rate, timing) * oneMinusInverseG);
    } else {
        // g < 1 (a negative rate): g can only shrink towards 0.
        const double g = std::exp(exponent);
        payment = -(presentValue * g + futureValue) * rate /
                  (timingFactor(rate, timing) * std::expm1(exponent));
    }
    return finiteOrNoValue(payment);
}

double AnnuityPeriods(double rate, double payment, double presentValue) {
    if (!(rate > -1)) {
        return kNoValue;
    }
    if (rate == 0) {
        return finiteOrNoValue(-presentValue / payment);
    }
    return finiteOrNoValue(-std::log1p(presentValue * rate / payment) / std::log1p(rate));
}

PlanInterest::PlanInterest(double rate, double periods, double presentValue, double futureValue,
                           PaymentTiming timing)
    : rate_(rate)
    , periods_(periods)
    , presentValue_(presentValue)
    , futureValue_(futureValue)
    , timing_(timing)
    , logGrowth_(std::log1p(rate))
    , payment_(-AnnuityPayment(rate, periods, presentValue, futureValue, timing)) {}

// The interest of instalment k is r times the balance outstanding during the period
// that k closes. For a positive rate that balance is taken as the present value of
// what is still to be paid, which loses no digits however long the plan or high the
// rate: with v = 1 / (1 + r) and m = n - k + 1 instalments left,
//   paid at the end of each period:   I(k) = A (1 - v^m) - r fv v^m
//   paid at the start of each period: I(k) = A (1 - v^m) - r fv v^(m+1), I(1) = 0,
// and the principal, P - I(k) for an instalment P, is (P - A) + A v^m + r fv v^(m or m+1).
// For a negative rate v^m grows without bound, while the balance carried forward from
// the loan, pv (1 + r)^j - A ((1 + r)^j - 1) / r, only shrinks; that form is used then.
PlanInterest::Parts PlanInterest::split(double period, double instalment) const {
    const bool atStart = timing_ == PaymentTiming::StartOfPeriod;
    if (rate_ == 0 || (atStart && period == 1)) {
        return {0, instalment}; // no rate, or paid the day the loan is taken up
    }
    if (logGrowth_ > 0) {
        const double remaining = periods_ - period + 1;
        const double discount = std::exp(-remaining * logGrowth_); // v^m
        const double future = futureValue_ == 0 ? 0
                                                : rate_ * futureValue_ *
                                                      (atStart ? discount / (1 + rate_) : discount);
        return {payment_ * -std::expm1(-remaining * logGrowth_) - future,
                (instalment - payment_) + payment_ * discount + future};
    }
    // Balance after j = k - 1 instalments, times r.
    const double paid = period - 1;
    const double loanGrowth = std::exp((atStart ? paid - 1 : paid) * logGrowth_);
    const double interest =
        rate_ * presentValue_ * loanGrowth - payment_ * std::expm1(paid * logGrowth_);
    return {interest, instalment - interest};
}

double PlanInterest::portion(double period) const {
    return finiteOrNoValue(-split(period, payment_).interest);
}

double InterestPortion(double rate, double period, double periods, double presentValue,
                       double futureValue, PaymentTiming timing) {
    return PlanInterest(rate, periods, presentValue, futureValue, timing).portion(period);
}

} // namespace loan
