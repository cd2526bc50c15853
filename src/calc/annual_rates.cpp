#include "calc/annual_rates.h"

#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

namespace loan {

namespace {

// Both equations are solved for z = log(1 + X), the rate compounded continuously, in
// which every discount factor is a plain exponential: (1 + X)^(-t) = e^(-z t). Each
// side of the root is then reached by steps growing fourfold without ever leaving the
// doubles, and the search stays inside |z| <= kLargestLog.
constexpr double kLargestLog = 700;
constexpr double kFirstStep = 0.01;
constexpr int kMostSteps = 64;
constexpr std::uintmax_t kMostIterations = 100;

// The root of f, a continuous function of z that falls from positive to negative
// values, starting the search at `guess`; no value when there is no change of sign
// within the bounds or f has no value on the way.
template <class Function> std::optional<double> FallingRoot(Function f, double guess) {
    double a = std::isfinite(guess) ? std::clamp(guess, -kLargestLog, kLargestLog) : 0.0;
    double fa = f(a);
    if (!std::isfinite(fa)) {
        return std::nullopt;
    }
    if (fa == 0) {
        return a;
    }
    // Above the guess while f is positive, below it while negative.
    const double direction = fa > 0 ? 1 : -1;
    double step = kFirstStep;
    double b = a;
    double fb = fa;
    for (int i = 0; (fb > 0) == (fa > 0) && fb != 0; ++i) {
        if (i == kMostSteps || direction * b >= kLargestLog) {
            return std::nullopt;
        }
        a = b;
        fa = fb;
        b = std::clamp(a + direction * step, -kLargestLog, kLargestLog);
        fb = f(b);
        if (!std::isfinite(fb)) {
            return std::nullopt;
        }
        step *= 4;
    }
    if (fb == 0) {
        return b;
    }
    if (b < a) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    const auto closeEnough = [](double lo, double hi) {
        return hi - lo <= 1e-13 * std::max(1.0, std::fabs(lo));
    };
    std::uintmax_t iterations = kMostIterations;
    try {
        const std::pair<double, double> bracket =
            boost::math::tools::toms748_solve(f, a, b, fa, fb, closeEnough, iterations);
        return bracket.first + (bracket.second - bracket.first) / 2;
    } catch (const std::exception &) {
        return std::nullopt; // the solver's own checks refused the function
    }
}

std::optional<double> AnnualRate(std::optional<double> logGrowth) {
    if (!logGrowth) {
        return std::nullopt;
    }
    const double rate = std::expm1(*logGrowth);
    return std::isfinite(rate) ? std::optional<double>(rate) : std::nullopt;
}

constexpr std::size_t kBlock = 8;

double BlockValue(const double *c, const std::array<double, kBlock> &power) {
    return ((c[0] * power[0] + c[1] * power[1]) + (c[2] * power[2] + c[3] * power[3])) +
           ((c[4] * power[4] + c[5] * power[5]) + (c[6] * power[6] + c[7] * power[7]));
}

// sum_j c[j] x^j, or with `reversed` sum_j c[j] x^(P - 1 - j), for a c whose size P is a
// multiple of kBlock. Horner's rule over blocks of kBlock terms: only one
// multiplication and addition per block waits for the block before, the rest overlap.
double PolynomialValue(const std::vector<double> &c, double x, bool reversed) {
    std::array<double, kBlock> power; // x^k for term k of a block, reversed: x^(7 - k)
    double xk = 1;
    for (std::size_t k = 0; k < kBlock; ++k) {
        power[reversed ? kBlock - 1 - k : k] = xk;
        xk *= x;
    }
    double sum = 0;
    if (reversed) {
        for (std::size_t i = 0; i < c.size(); i += kBlock) {
            sum = sum * xk + BlockValue(&c[i], power);
        }
    } else {
        for (std::size_t i = c.size(); i != 0;) {
            i -= kBlock;
            sum = sum * xk + BlockValue(&c[i], power);
        }
    }
    return sum;
}

} // namespace

double EffectiveAnnualRate(double periodRate, double periodsPerYear) {
    if (!(periodRate > -1)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double rate = std::expm1(periodsPerYear * std::log1p(periodRate));
    return std::isfinite(rate) ? rate : std::numeric_limits<double>::quiet_NaN();
}

std::optional<double> InPercent(std::optional<double> rate) {
    if (!rate) {
        return std::nullopt;
    }
    const double percent = 100 * *rate;
    return std::isfinite(percent) ? std::optional<double>(percent) : std::nullopt;
}

std::optional<double> RateOfCharge(double netAmount, std::span<const double> paidAtPeriod,
                                   double periodsPerYear, double guess, double startYears) {
    if (paidAtPeriod.empty()) {
        return std::nullopt;
    }
    // f(z) = sum_j c_j e^(-z (s + j / m)) - N as a polynomial in e^(-z / m), whose terms
    // all shrink for z >= 0. Below 0 they would grow without bound; there f is taken
    // times e^(z (s + (P - 1) / m)), which keeps its sign and makes it the polynomial of
    // the reversed coefficients in e^(z / m), less N times that factor, which shrinks.
    std::vector<double> c((paidAtPeriod.size() + kBlock - 1) / kBlock * kBlock, 0.0);
    std::copy(paidAtPeriod.begin(), paidAtPeriod.end(), c.begin());
    if (startYears == 0) {
        c[0] -= netAmount;
        const auto f = [&](double z) {
            return PolynomialValue(c, std::exp(-std::fabs(z) / periodsPerYear), z < 0);
        };
        return AnnualRate(FallingRoot(f, std::log1p(guess)));
    }
    const double lastYears = startYears + static_cast<double>(c.size() - 1) / periodsPerYear;
    const auto f = [&](double z) {
        const double sum = PolynomialValue(c, std::exp(-std::fabs(z) / periodsPerYear), z < 0);
        return z < 0 ? sum - netAmount * std::exp(z * lastYears)
                     : std::exp(-z * startYears) * sum - netAmount;
    };
    return AnnualRate(FallingRoot(f, std::log1p(guess)));
}

std::optional<double> AnnuityRateOfCharge(double netAmount, double paidEachPeriod, double periods,
                                          double periodsPerYear, PaymentTiming timing, double guess,
                                          double startYears, double paidAtStart) {
    // f(z) = c - (N e^(z s) - p) / a(x) rather than c a(x) - (N e^(z s) - p): the
    // instalment per unit lent, 1 / a(x), has a value for every x > -1, while a(x)
    // itself grows without bound as x nears -1. With s = 0 and p = 0 the factor is N
    // exactly.
    const auto f = [&](double z) {
        const double x = std::expm1(z / periodsPerYear);
        const double lent = startYears == 0 ? netAmount : netAmount * std::exp(z * startYears);
        return paidEachPeriod + (lent - paidAtStart) * AnnuityPayment(x, periods, 1, 0, timing);
    };
    return AnnualRate(FallingRoot(f, std::log1p(guess)));
}

} // namespace loan
