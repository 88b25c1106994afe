#pragma once

#include "design/DesignMatrix.h"
#include "efficiency/Contrast.h"
#include "efficiency/DriftModel.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What a design can measure before any data: the variance of each contrast's
// estimate, the collinearity of its regressors, and (given a "true" HRF) how
// far the estimates fall from the truth when the model's HRF is not the true
// one. All in units of the noise variance, in double precision.
struct EfficiencyOptions {
    DriftOptions drift;
    // The noise's correlation between neighbouring volumes: ρ^|i − j| between
    // volumes i and j, 0 ≤ ρ < 1.
    double ar1 = 0.0;

    friend bool operator==(const EfficiencyOptions &, const EfficiencyOptions &) = default;
};

struct ContrastFigures {
    std::string name;
    std::size_t rows = 0;
    double variance = 0.0;   // trace(C M⁻¹ Cᵀ)
    double efficiency = 0.0; // 1 / variance
    // One-row contrasts only.
    std::optional<double> nsd;      // sqrt(c M⁻¹ cᵀ), 3dDeconvolve's "norm. std. dev."
    std::optional<double> vif;      // the contrast's VIF (its effective regressor's)
    std::optional<double> estimate; // the expected estimate under the true HRF
    std::optional<double> truth;    // c·a, every condition's amplitude 1
};

struct RegressorFigures {
    std::string name;
    double vif = 0.0;
};

struct EfficiencyReport {
    std::vector<std::string> columns; // every column of X: the design's, the drifts, "constant"
    DriftModel drift = DriftModel::Spm;
    std::vector<std::string> driftColumns;
    double ar1 = 0.0;
    std::vector<ContrastFigures> contrasts;
    std::vector<RegressorFigures> regressors;
    double conditionNumber = 0.0;
    // The design columns' correlations, row by row (regressors × regressors).
    std::vector<std::vector<double>> correlations;
};

struct EfficiencyResult {
    EfficiencyReport report;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The figures of the design's columns (as buildDesignMatrix makes them, at
// volumes `tr` seconds apart) with the drifts and the constant beside them.
// `trueDesign`, when given, is the same design built with the true HRF: its
// main columns (one per condition, named as in `mainColumns`) make the data.
// `runs`, when given, are the lengths in volumes of a concatenated session's
// runs, in order (ConcatenatedDesign.h), which the design's rows are: each
// run then has the drifts the options ask for as the run alone would have
// them, in its own rows and 0 in the others' (runN_drift_k), and a constant
// of its own (runN_constant) instead of the one constant, and the noise's
// correlation stays within each run, as SPM models a concatenated session's
// runs. The design is then the session's regressors without the constants.
// Refused with the cause named: a column that is 0 at every volume, columns
// that depend on each other, more columns than volumes, a contrast whose rows
// do not match the design, ρ outside [0, 1), bad drift options, runs whose
// volumes are not the design's rows or a run too short for its drifts.
EfficiencyResult designEfficiency(const DesignMatrix &design, double tr, std::span<const std::string> mainColumns,
                                  std::span<const Contrast> contrasts, const EfficiencyOptions &options,
                                  const DesignMatrix *trueDesign = nullptr, std::span<const std::size_t> runs = {});

// What turns data into a one-row contrast's expected estimate: the weights w
// over the volumes with w·y = c M⁻¹ Xᵀ V⁻¹ y, and its truth c·a with every
// condition's amplitude 1. Made once for a model, they give the estimate
// under any true HRF by one sum over the volumes.
struct ContrastEstimator {
    std::string name;
    std::vector<double> weights;
    double truth = 0.0;
};

struct EstimatorsResult {
    std::vector<ContrastEstimator> estimators; // the one-row contrasts, in order
    std::string error;
    bool ok() const { return error.empty(); }
};

// The estimators of the one-row contrasts among `contrasts` (the others have
// no single estimate), refused as designEfficiency refuses the model.
EstimatorsResult contrastEstimators(const DesignMatrix &design, double tr, std::span<const std::string> mainColumns,
                                    std::span<const Contrast> contrasts, const EfficiencyOptions &options,
                                    std::span<const std::size_t> runs = {});

// The report as one JSON object on one line.
std::string efficiencyJson(const EfficiencyReport &report);
