#pragma once

#include "design/ConcatenatedDesign.h"
#include "design/DesignMatrix.h"
#include "efficiency/Contrast.h"
#include "efficiency/DesignEfficiency.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// How the estimates depend on the HRF being right: each one-row contrast's
// expected estimate when the data were made by an HRF whose response delay
// and dispersion differ from the model's, over a grid around the model's.
inline constexpr std::size_t kRobustnessSteps = 9;
// The grid's reach either side of the model's HRF: the response delay in
// seconds, the response dispersion as a fraction of its own value.
inline constexpr double kRobustnessDelaySpan = 3.0;
inline constexpr double kRobustnessDispersionSpan = 0.5;

struct RobustnessMap {
    std::vector<double> delays;      // the true response delay of each column, rising
    std::vector<double> dispersions; // the true response dispersion of each row, rising
    std::vector<std::string> contrasts; // the one-row contrasts, in order
    std::vector<double> truths;         // each one's c·a, every condition's amplitude 1
    // estimates[k][row · delays.size() + column]: contrast k's expected
    // estimate under that HRF; absent where that HRF makes no design.
    std::vector<std::vector<std::optional<double>>> estimates;

    // Estimate ÷ truth; absent where the truth is 0 (a difference of
    // conditions of equal amplitude) or the estimate is absent.
    std::optional<double> ratio(std::size_t contrast, std::size_t row, std::size_t column) const;
};

struct RobustnessResult {
    RobustnessMap map;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The map for the design that `values`, `conditions` and `options` make
// (`design`, already built from them): the model is the design's, and the data
// under each grid HRF are its conditions' main columns built with that HRF.
// Refused as designEfficiency refuses the model. `keepGoing`, when given, is
// asked before each cell: once it says no, the map stops and is refused as
// stopped (a caller whose inputs have changed wants no more of it).
RobustnessResult robustnessMap(const ParameterValues &values, std::span<const DesignCondition> conditions,
                               const DesignOptions &options, const DesignMatrix &design,
                               std::span<const Contrast> contrasts, const EfficiencyOptions &efficiency,
                               const std::function<bool()> &keepGoing = {});

// The map of a concatenated session (ConcatenatedDesign.h) whose design
// (the session's regressors without its constants) `design` is, its model
// the session's (each run's drifts and constant, as designEfficiency makes
// them given the runs' lengths), and the data under each grid HRF each run's
// own events' regressor in the run's rows, none running over into the next.
RobustnessResult sessionRobustnessMap(const ParameterValues &values, std::span<const SessionRunEvents> runs,
                                      const DesignOptions &options, const DesignMatrix &design,
                                      std::span<const Contrast> contrasts, const EfficiencyOptions &efficiency,
                                      const std::function<bool()> &keepGoing = {});
