#pragma once

#include "model/GammaDensity.h"
#include "model/Parameter.h"

#include <span>

class HRF;

// One point of the continuous response function, in double precision. The
// fields mean what ResponseSample's do: undershoot is the positive undershoot
// term already divided by the ratio, and hrf = response − undershoot.
struct ContinuousSample {
    double time = 0.0;
    double response = 0.0;
    double undershoot = 0.0;
    double hrf = 0.0;
};

// The model's response function at any time, not only at the samples, in
// double precision: for drawing smooth curves and for measuring the shape.
//
// Times are absolute, like the samples' times. Each term is the gamma density
// with shape delay ÷ dispersion and rate dispersion (the quotient formed in
// double precision) of the time since the onset; every value is 0 at and
// before the onset. The samples (HRF::calculateHRF) are never touched: they
// stay single precision and agree with this curve where both are finite to
// about 1e-5 of their value (the samples round the shape, the time and
// rate × time to single precision). Where the single-precision arithmetic
// overflows (for instance a response delay of 40 with a dispersion of 0.1)
// this curve still has its true value.
//
// Parameters the formula does not define (a zero or negative dispersion, a
// zero ratio, a NaN, an infinity) give NaN or ±∞ values where the samples
// would, never a trap; callers leave gaps there.
class ContinuousHrf {
public:
    explicit ContinuousHrf(const HRF &model);
    // The same curve of parameters given in double precision (the repetition
    // time and the kernel length are not used). For a model's parameters
    // (parameterValues) it is the very same curve, bit for bit.
    explicit ContinuousHrf(const ParameterValues &values);

    // The curve at one time.
    ContinuousSample at(double time) const;
    double hrf(double time) const { return at(time).hrf; }

    // out[i] = at(firstTime + i · step), each time computed from i (not
    // accumulated), so long runs do not drift. Fast: one log and two exps per
    // point.
    void evaluate(double firstTime, double step, std::span<ContinuousSample> out) const;

    double onset() const { return onset_; }
    const GammaDensity &responseDensity() const { return response_; }
    const GammaDensity &undershootDensity() const { return undershoot_; }

    // The HRF's limit as the time falls to the onset from above (the value at
    // the onset itself is 0): 0 when both shapes exceed 1, finite when the
    // steeper term has shape 1, ±∞ when a shape is below 1 (the term with the
    // smaller shape wins). NaN when a term is undefined.
    double onsetLimit() const;

    // The exact integral of the HRF from time `from` to time `to` (from ≤ to),
    // by the regularised incomplete gamma function. NaN when a shape or rate is
    // not positive and finite; not finite when the ratio is 0.
    double area(double from, double to) const;

private:
    GammaDensity response_;
    GammaDensity undershoot_;
    double onset_;
    double ratio_;
};
