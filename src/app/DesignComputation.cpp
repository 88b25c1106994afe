#include "app/DesignComputation.h"

#include "design/DesignCurves.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>

namespace {

std::vector<float> toFloats(const std::vector<double> &values) {
    return std::vector<float>(values.begin(), values.end());
}

} // namespace

std::size_t designCurvePoints(double runLength) {
    const double wanted = std::ceil(runLength * kDesignCurvePointsPerSecond) + 1.0;
    if (!(wanted < static_cast<double>(kMaxDesignCurvePoints))) return kMaxDesignCurvePoints;
    return std::max(kMinDesignCurvePoints, static_cast<std::size_t>(wanted));
}

DesignResult computeDesign(const ParameterValues &values, const std::vector<DesignCondition> &conditions,
                           const DesignOptions &options) {
    DesignResult result;
    const double tr = values[parameterIndex(Parameter::Tr)];
    const double runLength = tr * static_cast<double>(options.volumes);
    auto curvesOfRun = [&] {
        return designCurves(values, conditions, options, 0.0, runLength, designCurvePoints(runLength));
    };
    // The matrix and the curves share nothing but their inputs: the curves,
    // the larger part, are worked out on a second core meanwhile, or here
    // afterwards when no thread can be had.
    std::future<DesignCurves> curvesAside;
    try {
        curvesAside = std::async(std::launch::async, curvesOfRun);
    } catch (const std::system_error &) {
    }
    DesignBuild build = buildDesignMatrix(values, conditions, options);
    DesignCurves curves = curvesAside.valid() ? curvesAside.get() : curvesOfRun();
    if (!build.ok()) {
        result.error = std::move(build.error);
        return result;
    }
    if (!curves.error.empty()) {
        result.error = std::move(curves.error);
        return result;
    }
    result.runLength = static_cast<float>(runLength);
    result.volumeTimes = toFloats(build.matrix.times);
    result.curveTimes = toFloats(curves.times);
    for (const DesignColumn &column : curves.columns) result.curves.push_back(toFloats(column.values));
    for (const DesignColumn &column : build.matrix.columns) result.samples.push_back(toFloats(column.values));
    for (const DesignCondition &condition : conditions) {
        std::vector<DesignResult::Event> &marks = result.events.emplace_back();
        marks.reserve(condition.events.size());
        for (const DesignEvent &event : condition.events)
            marks.push_back({static_cast<float>(event.onset), static_cast<float>(event.duration)});
    }
    result.columnsPerCondition = options.derivatives ? 3 : 1;
    result.matrix = std::move(build.matrix);
    return result;
}

double designWork(const ParameterValues &values, const std::vector<DesignCondition> &conditions,
                  const DesignOptions &options) {
    const double tr = values[parameterIndex(Parameter::Tr)];
    const double kernel = values[parameterIndex(Parameter::KernelLength)];
    const double runLength = tr * static_cast<double>(options.volumes);
    if (!(tr > 0.0 && std::isfinite(runLength) && std::isfinite(kernel))) return 0.0;
    // Times per second the regressors are evaluated at: the volumes and the curve.
    const double density = 1.0 / tr + static_cast<double>(designCurvePoints(runLength)) / runLength;
    const double kernels = options.derivatives ? 3.0 : 1.0;
    double work = 0.0;
    for (const DesignCondition &condition : conditions)
        for (const DesignEvent &event : condition.events)
            work += std::min(event.duration + kernel, runLength) * density * kernels;
    return work;
}
