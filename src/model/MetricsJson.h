#pragma once

#include "model/ShapeMetrics.h"
#include "model/SpmVector.h"

#include <string>

// The metrics and the SPM vector as one JSON object on one line, for scripts:
//
//   {"peak_time":4.99…,"peak_value":0.175…,"fwhm":5.25…,"fwhm_start":2.80…,
//    "fwhm_end":8.06…,"undershoot_time":15.7…,"undershoot_value":-0.0155…,
//    "zero_crossing":12.06…,"area":0.833…,"sampled_peak_time":6,
//    "sampled_peak_value":0.16047518,"spm_p":[6,16,1,1,6,0,32]}
//
// Keys always appear, in this order. A metric that does not exist is null, as
// is any number that is not finite (including inside spm_p). Numbers are in
// the shortest form that reads back as the same number, never depending on
// the locale; the sampled peak, a single-precision sample, is written as a
// float.
std::string metricsJson(const ShapeMetrics &metrics, const SpmVector &spm);
