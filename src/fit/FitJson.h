#pragma once

#include "fit/CurveFit.h"

#include <string>

// A fit as one JSON object on one line, for scripts:
//
//   {"onset":0,"response-delay":6,"response-dispersion":1,"undershoot-delay":16,
//    "undershoot-dispersion":1,"ratio":6,"scale":0.11998459945224695,
//    "rmse":3.1657202763614133e-16,"spm_p":[6,16,1,1,6,0,32],
//    "errors":{"onset":2.1e-17,…,"ratio":null},"degrees_of_freedom":313}
//
// The six shape parameters under their parameter keys, as the fitted model
// holds them (single precision, written as floats: "6", not
// "5.9999999999973"), the scale and the relative RMS residual (doubles), and
// the model in SPM's convention (toSpm; p7 is the kernel length, the curve's
// last time), the standard errors of the six (FitResult::errors; null for a
// held parameter or one the curve does not determine) and the residual
// degrees of freedom they rest on. Keys always appear, in this order; numbers are in the shortest
// form that reads back as the same number, never depending on the locale;
// NaN and ±∞ are null. Whether the fit succeeded is not part of the object:
// a caller shows FitResult::error instead.
std::string fitJson(const FitResult &result);
