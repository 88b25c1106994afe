#include "efficiency/DriftModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr std::array kModelNames{std::pair{DriftModel::Spm, std::string_view("spm")},
                                 std::pair{DriftModel::Nilearn, std::string_view("nilearn")},
                                 std::pair{DriftModel::Afni, std::string_view("afni")},
                                 std::pair{DriftModel::None, std::string_view("none")}};

// 3dDeconvolve's default baseline degree: one more per 150 s of run.
constexpr double kAfniSecondsPerDegree = 150.0;

// A count worked out in floating point, as a whole number: more than the
// volumes (or not finite, from an extreme TR) is one more than them, which the
// model then refuses as more columns than volumes.
std::size_t countOf(double count, std::size_t volumes) {
    if (!(count > 0)) return 0;
    if (!(count <= static_cast<double>(volumes))) return volumes + 1;
    return static_cast<std::size_t>(count);
}

std::string driftName(std::size_t k) { return "drift_" + std::to_string(k); }

// spm_dctmtx's columns without the constant: sqrt(2/N)·cos(π·k·(n + ½)/N).
DriftColumns cosines(std::size_t volumes, std::size_t count) {
    DriftColumns drifts;
    const double n = static_cast<double>(volumes);
    const double norm = std::sqrt(2.0 / n);
    for (std::size_t k = 1; k <= count; ++k) {
        std::vector<double> column(volumes);
        for (std::size_t i = 0; i < volumes; ++i)
            column[i] = norm * std::cos(std::numbers::pi * static_cast<double>(k) * (static_cast<double>(i) + 0.5) / n);
        drifts.names.push_back(driftName(k));
        drifts.columns.push_back(std::move(column));
    }
    return drifts;
}

// How many cosines fit below the cutoff: floor(2·N·TR / cutoff), as both
// SPM (fix(2·N·TR/cutoff + 1) with the constant) and nilearn count them.
std::size_t cosineCount(std::size_t volumes, double tr, double cutoff) {
    const double count = std::floor(2.0 * static_cast<double>(volumes) * tr / cutoff);
    return countOf(count, volumes);
}

// Legendre polynomials P_1 … P_degree at x = 2n/(N − 1) − 1, by their
// three-term recurrence, each with its mean over the volumes removed.
DriftColumns legendre(std::size_t volumes, int degree) {
    DriftColumns drifts;
    if (degree <= 0) return drifts;
    std::vector<double> x(volumes, 0.0);
    for (std::size_t i = 0; i < volumes && volumes > 1; ++i)
        x[i] = 2.0 * static_cast<double>(i) / static_cast<double>(volumes - 1) - 1.0;
    std::vector<double> before(volumes, 1.0), current = x;
    for (int k = 1; k <= degree; ++k) {
        if (k > 1) {
            std::vector<double> next(volumes);
            for (std::size_t i = 0; i < volumes; ++i)
                next[i] = ((2.0 * k - 1.0) * x[i] * current[i] - (k - 1.0) * before[i]) / k;
            before = std::move(current);
            current = std::move(next);
        }
        double mean = 0.0;
        for (double value : current) mean += value;
        mean /= static_cast<double>(volumes);
        std::vector<double> column(volumes);
        for (std::size_t i = 0; i < volumes; ++i) column[i] = current[i] - mean;
        drifts.names.push_back(driftName(static_cast<std::size_t>(k)));
        drifts.columns.push_back(std::move(column));
    }
    return drifts;
}

} // namespace

std::optional<DriftModel> driftModelNamed(std::string_view name) {
    for (const auto &[model, modelName] : kModelNames)
        if (modelName == name) return model;
    return std::nullopt;
}

std::string_view driftModelName(DriftModel model) {
    for (const auto &[each, name] : kModelNames)
        if (each == model) return name;
    return {};
}

std::string driftProblem(const DriftOptions &options) {
    if (options.highPassSeconds && !(std::isfinite(*options.highPassSeconds) && *options.highPassSeconds > 0))
        return "the high-pass cutoff must be a positive number of seconds";
    if (options.polort && *options.polort < 0) return "the polynomial degree must be 0 or more";
    return {};
}

std::size_t driftCount(const DriftOptions &options, std::size_t volumes, double tr) {
    switch (options.model) {
    case DriftModel::Spm:
        return cosineCount(volumes, tr, options.highPassSeconds.value_or(kSpmHighPassSeconds));
    case DriftModel::Nilearn:
        return std::min(cosineCount(volumes, tr, options.highPassSeconds.value_or(kNilearnHighPassSeconds)),
                        volumes > 0 ? volumes - 1 : 0);
    case DriftModel::Afni: {
        if (options.polort) return static_cast<std::size_t>(std::max(*options.polort, 0));
        const double runSeconds = static_cast<double>(volumes) * tr;
        return 1 + countOf(std::floor(runSeconds / kAfniSecondsPerDegree), volumes);
    }
    case DriftModel::None:
        break;
    }
    return 0;
}

DriftColumns driftColumns(const DriftOptions &options, std::size_t volumes, double tr) {
    const std::size_t count = driftCount(options, volumes, tr);
    if (options.model == DriftModel::Afni) return legendre(volumes, static_cast<int>(count));
    return cosines(volumes, count);
}
