#include "design/DesignCurves.h"

#include "design/ExactRegressor.h"

#include <utility>

std::vector<double> evenlySpacedTimes(double from, double to, std::size_t points) {
    if (!(points >= 2 && from < to)) return {};
    std::vector<double> times(points);
    const double step = (to - from) / static_cast<double>(points - 1);
    for (std::size_t i = 0; i < points; ++i) times[i] = from + static_cast<double>(i) * step;
    return times;
}

RawDesignCurves rawDesignCurves(const ParameterValues &values, std::span<const DesignCondition> conditions,
                                const DesignOptions &options, std::span<const double> times) {
    DesignKernels kernels = designKernels(values, options);
    if (!kernels.error.empty()) return {{}, std::move(kernels.error)};
    const std::size_t count = kernels.kernels.size();
    RawDesignCurves curves;
    curves.columns.reserve(conditions.size() * count);
    for (const DesignCondition &condition : conditions) {
        std::vector<std::vector<double>> columns(count, std::vector<double>(times.size(), 0.0));
        addExactRegressors(kernels.kernels, condition.events, times, columns);
        for (std::vector<double> &column : columns) curves.columns.push_back(std::move(column));
    }
    return curves;
}

void appendCurvePoints(RawDesignCurves &curves, RawDesignCurves &&later) {
    if (curves.error.empty()) curves.error = std::move(later.error);
    if (!curves.error.empty()) return;
    for (std::size_t c = 0; c < curves.columns.size() && c < later.columns.size(); ++c)
        curves.columns[c].insert(curves.columns[c].end(), later.columns[c].begin(), later.columns[c].end());
}

void combineAsMatrix(const DesignBuild &build, std::span<std::vector<double>> curves) {
    std::size_t first = 0;
    for (const Combination &combination : build.combinations) {
        if (first + combination.size() > curves.size()) return;
        // One column alone is its own combination.
        if (combination.size() > 1) combineColumns(combination, curves.subspan(first, combination.size()));
        first += combination.size();
    }
}
