#pragma once

#include "model/HRF.h"
#include "model/ScaledHrf.h"
#include "model/SampledCurveMetrics.h"

#include <optional>
#include <string>
#include <vector>

// A curve read from a file, as read: its points in double precision, for a
// fit, and their shape, measured once when the curve is pinned (never on a
// redraw); and the model fitted to it, once a fit has matched it.
struct FileCurve {
    std::vector<double> times;
    std::vector<double> values;
    SampledCurveMetrics metrics;
    std::optional<ScaledHrf> fit;
};

// A reference curve kept to compare with: the HRF of a parameter set (with
// its continuous curve when that is shown), or points read from a file.
// times and values are what the plot draws.
struct Pin {
    std::string label;
    std::optional<HRF> model;
    std::vector<float> times;
    std::vector<float> values;
    // Only for points read from a file.
    std::optional<FileCurve> file;
};
