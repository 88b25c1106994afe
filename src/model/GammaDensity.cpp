#include "model/GammaDensity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Far more terms than any shape below 10^9 needs (the series and the continued
// fraction take a few times √shape terms); past it the mass is given up as NaN
// rather than returned short.
constexpr int kMaxTerms = 1'000'000;
// Keeps the continued fraction's denominators away from an exact 0.
constexpr double kTiny = 1e-300;

// The regularised incomplete gamma functions at (a, x), a > 0, x ≥ 0: whichever
// of P (below) and Q (above) the method computes directly is accurate to the
// last digits; the other is 1 minus it.
struct Mass {
    double below;
    double above;
};

// e^(−x) x^a / Γ(a + 1) · Σ x^n / ((a + 1)…(a + n)), for x < a + 1.
double lowerSeries(double a, double logGammaA, double x) {
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < kMaxTerms; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::abs(term) < std::abs(sum) * kEpsilon)
            return sum * std::exp(a * std::log(x) - x - logGammaA);
    }
    return kNaN;
}

// e^(−x) x^a / Γ(a) · 1 / (x + 1 − a − 1·(1 − a) / (x + 3 − a − 2·(2 − a) / …)),
// for x ≥ a + 1, by the modified Lentz method.
double upperContinuedFraction(double a, double logGammaA, double x) {
    double b = x + 1.0 - a;
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double fraction = d;
    for (int n = 1; n < kMaxTerms; ++n) {
        const double an = -n * (n - a);
        b += 2.0;
        d = an * d + b;
        if (std::abs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::abs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        fraction *= delta;
        if (std::abs(delta - 1.0) < kEpsilon)
            return std::exp(a * std::log(x) - x - logGammaA) * fraction;
    }
    return kNaN;
}

// logGammaA is log Γ(a), worked out once per shape: the regressors evaluate
// the same shape at thousands of points.
Mass incompleteGamma(double a, double logGammaA, double x) {
    // A NaN (from a NaN onset) would run the continued fraction to its last
    // term at every point of a regressor: seconds for one design.
    if (std::isnan(x)) return {kNaN, kNaN};
    if (x <= 0.0) return {0.0, 1.0};
    if (std::isinf(x)) return {1.0, 0.0};
    if (x < a + 1.0) {
        const double below = lowerSeries(a, logGammaA, x);
        return {below, 1.0 - below};
    }
    const double above = upperContinuedFraction(a, logGammaA, x);
    return {1.0 - above, above};
}

// log|Γ(a)|, as std::lgamma gives it, without std::lgamma's write of the sign
// to the global signgam: densities are built on several threads at once.
double logGamma(double a) {
    int sign = 0;
    return ::lgamma_r(a, &sign);
}

} // namespace

GammaDensity::GammaDensity(double shape, double rate)
    : shape_(shape), rate_(rate), shapeMinusOne_(shape - 1.0),
      logGammaShape_(logGamma(shape)), logNormaliser_(shape * std::log(rate) - logGammaShape_), sign_(1.0) {
    // Γ is negative between −1 and 0, −3 and −2, …: where floor(shape) is odd.
    if (shape < 0.0 && std::fmod(std::floor(shape), 2.0) != 0.0) sign_ = -1.0;
}

double GammaDensity::limitAtZero() const {
    if (!(shape_ > 0.0 && std::isfinite(shape_) && rate_ > 0.0 && std::isfinite(rate_))) return kNaN;
    if (shape_ > 1.0) return 0.0;
    if (shape_ == 1.0) return rate_;
    return std::numeric_limits<double>::infinity();
}

double GammaDensity::massAbove(double x) const {
    if (!(shape_ > 0.0 && std::isfinite(shape_) && rate_ > 0.0 && std::isfinite(rate_))) return kNaN;
    return incompleteGamma(shape_, logGammaShape_, rate_ * std::max(x, 0.0)).above;
}

double GammaDensity::massBetween(double x0, double x1) const {
    if (!(shape_ > 0.0 && std::isfinite(shape_) && rate_ > 0.0 && std::isfinite(rate_))) return kNaN;
    const Mass lower = incompleteGamma(shape_, logGammaShape_, rate_ * std::max(x0, 0.0));
    const Mass upper = incompleteGamma(shape_, logGammaShape_, rate_ * std::max(x1, 0.0));
    // Subtract the two tails that are small, so that neither difference
    // cancels away the digits: both masses below 1/2, or both above.
    if (lower.below < 0.5) return upper.below - lower.below;
    return lower.above - upper.above;
}
