#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The slow drifts a package's GLM models beside the design, as columns over
// the volumes. Each package's default is kept so that a design's figures are
// the ones that package would find.
enum class DriftModel {
    // SPM's high-pass filter: the discrete cosine set of spm_dctmtx up to the
    // cutoff period (128 s by default).
    Spm,
    // nilearn's drift_model="cosine": the same cosines, high_pass 0.01 Hz (a
    // 100-s period) by default, at most N − 1 of them.
    Nilearn,
    // 3dDeconvolve's baseline: Legendre polynomials up to -polort, each with
    // its mean removed.
    Afni,
    // The constant alone.
    None,
};

std::optional<DriftModel> driftModelNamed(std::string_view name);
std::string_view driftModelName(DriftModel model);

struct DriftOptions {
    DriftModel model = DriftModel::Spm;
    // The cutoff period in seconds for the cosine sets; absent for the
    // package's default (128 s for SPM, 100 s for nilearn).
    std::optional<double> highPassSeconds;
    // The Legendre degree for AFNI; absent for 3dDeconvolve's default,
    // 1 + floor(run length / 150 s).
    std::optional<int> polort;

    friend bool operator==(const DriftOptions &, const DriftOptions &) = default;
};

inline constexpr double kSpmHighPassSeconds = 128.0;
inline constexpr double kNilearnHighPassSeconds = 100.0;
// The highest Legendre degree taken: far beyond any run's drifts.
inline constexpr int kMaxPolort = 1000;

struct DriftColumns {
    std::vector<std::string> names; // drift_1 … drift_k
    std::vector<std::vector<double>> columns;
};

// How many drift columns such a run gets, without making them: a run whose
// columns would outnumber its volumes is refused before they are made.
std::size_t driftCount(const DriftOptions &options, std::size_t volumes, double tr);

// The drift columns for a run of `volumes` volumes, `tr` seconds apart (the
// constant is not among them). The options must have been checked.
DriftColumns driftColumns(const DriftOptions &options, std::size_t volumes, double tr);

// Why the options cannot be used for such a run, or empty: a cutoff that is not
// a positive number of seconds, a degree that is negative.
std::string driftProblem(const DriftOptions &options);
