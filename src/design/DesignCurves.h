#pragma once

#include "design/DesignMatrix.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The design's regressors as continuous curves, for drawing: the same columns
// as buildDesignMatrix (orthogonalised with the combination found over the
// volumes, so that each curve passes through its column's samples) at
// `points` evenly spaced times from `from` to `to` (points ≥ 2, from < to).
struct DesignCurves {
    std::vector<double> times;
    std::vector<DesignColumn> columns;
    std::string error;
};

DesignCurves designCurves(const ParameterValues &values, std::span<const DesignCondition> conditions,
                          const DesignOptions &options, double from, double to, std::size_t points);
