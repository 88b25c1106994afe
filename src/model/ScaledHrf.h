#pragma once

#include "model/Parameter.h"

#include <span>
#include <vector>

// The model's HRF in double precision (ContinuousHrf) times a scale: what a
// fit of the model to a curve from elsewhere draws over that curve, in the
// curve's own units (a file normalised to a peak of 1 peaks near 1, not at
// the model's 0.17). The parameters are kept in double precision, as the fit
// found them, so the curve is the fit's own, not that of its single-precision
// rounding; the repetition time and the kernel length are not used.
struct ScaledHrf {
    ParameterValues parameters{};
    double scale = 1.0;

    double at(double time) const;
    // at() at each time.
    std::vector<double> at(std::span<const double> times) const;
};
