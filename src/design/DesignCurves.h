#pragma once

#include "design/DesignMatrix.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The design's regressors as continuous curves, for drawing, in the matrix's
// column order. They are worked out in two steps so that the work can be
// shared out: the raw regressors at any set of times (each time on its own, so
// the times may be split across threads and the pieces joined), then each
// condition's columns combined as the matrix's orthogonalisation combined
// them, so that every curve passes through its column's samples.

// `points` evenly spaced times from `from` to `to`, each computed from its
// index (points ≥ 2, from < to, else empty).
std::vector<double> evenlySpacedTimes(double from, double to, std::size_t points);

// The regressors before any orthogonalisation, exactly, at the times
// (ascending): one column per column of the matrix, as long as times.
struct RawDesignCurves {
    std::vector<std::vector<double>> columns;
    std::string error;
};
RawDesignCurves rawDesignCurves(const ParameterValues &values, std::span<const DesignCondition> conditions,
                                const DesignOptions &options, std::span<const double> times);

// Joins the columns of `later` onto those of `curves`, column by column: the
// curves at the times of one piece followed by those at the next.
void appendCurvePoints(RawDesignCurves &curves, RawDesignCurves &&later);

// Combines each condition's columns as `build` combined its samples (nothing
// to do when the design is not orthogonalised). curves has build's columns.
void combineAsMatrix(const DesignBuild &build, std::span<std::vector<double>> curves);
