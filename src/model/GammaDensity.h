#pragma once

#include <cmath>
#include <limits>

// The gamma density the model samples, in double precision:
//
//     rate^shape · x^(shape − 1) · e^(−rate · x) / Γ(shape)   for x > 0,
//     0                                                       for x ≤ 0.
//
// It is evaluated as sign · exp(log of the rest), with the logarithm of
// rate^shape / |Γ(shape)| worked out once, so each point costs one exp (and a
// log shared with any other density of the same variate) and shapes far beyond
// where Γ(shape) or rate^shape overflow a double still give the right number.
//
// Every double is accepted. What the formula leaves undefined comes out as NaN
// (a negative rate, a NaN anywhere, an infinite shape beyond x = 1), never a
// trap. The sign follows Γ(shape), so a negative non-integer shape gives a
// negative density, as the single-precision samples do.
class GammaDensity {
public:
    GammaDensity(double shape, double rate);

    double shape() const { return shape_; }
    double rate() const { return rate_; }

    // The density at x; NaN for a NaN x.
    double operator()(double x) const {
        if (x > 0.0) return atLog(x, std::log(x));
        return x <= 0.0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    }

    // The density at x > 0, given log(x): densities of the same variate share
    // the logarithm.
    double atLog(double x, double logX) const {
        return sign_ * std::exp(logNormaliser_ + shapeMinusOne_ * logX - rate_ * x);
    }

    // The limit of the density as x falls to 0 from above: 0 for a shape above
    // 1, the rate for a shape of exactly 1, +∞ for a shape between 0 and 1.
    // NaN unless the shape and the rate are positive and finite.
    double limitAtZero() const;

    // The probability mass between x0 and x1 (x0 ≤ x1; each taken as 0 when
    // negative): P(shape, rate · x1) − P(shape, rate · x0), with P the
    // regularised lower incomplete gamma function, accurate to a few units in
    // the 15th digit. NaN unless the shape and the rate are positive and finite,
    // and NaN when the series or continued fraction does not settle (shapes
    // beyond about 10^9 whose mass is spread over the interval).
    double massBetween(double x0, double x1) const;
    // The mass above x (taken as 0 when negative): Q(shape, rate · x), the
    // regularised upper incomplete gamma function, to the same accuracy
    // relative to itself however small it is (so two tails can be subtracted
    // without losing what they share as 1 − P). NaN as above, and for a NaN x.
    double massAbove(double x) const;

private:
    double shape_;
    double rate_;
    double shapeMinusOne_;
    double logGammaShape_; // log|Γ(shape)|
    double logNormaliser_; // shape · log(rate) − log|Γ(shape)|
    double sign_;          // the sign of Γ(shape)
};
