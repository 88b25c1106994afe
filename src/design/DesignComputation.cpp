#include "design/DesignComputation.h"

#include "design/DesignCurves.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <span>
#include <system_error>

namespace {

std::vector<float> toFloats(const std::vector<double> &values) {
    return std::vector<float>(values.begin(), values.end());
}

std::string kernelLengthError(const ParameterValues &values) {
    const double kernel = values[parameterIndex(Parameter::KernelLength)];
    if (std::isfinite(kernel) && kernel > 0.0) return {};
    return "the kernel length is " + formatNumber(kernel) + " s: a design needs a finite length above 0";
}

} // namespace

std::size_t designCurvePoints(double runLength) {
    const double wanted = std::ceil(runLength * kDesignCurvePointsPerSecond) + 1.0;
    if (!(wanted < static_cast<double>(kMaxDesignCurvePoints))) return kMaxDesignCurvePoints;
    // A run of no length or less (a TR the design then refuses) is compared
    // before any conversion: -inf is no size.
    if (wanted < static_cast<double>(kMinDesignCurvePoints)) return kMinDesignCurvePoints;
    return static_cast<std::size_t>(wanted);
}

std::size_t curvePointsAside(std::size_t volumes, std::size_t points) {
    // Both threads then evaluate about (volumes + points) / 2 times: this one
    // the volumes and the rest of the curve.
    const std::size_t half = (volumes + points) / 2;
    return half < points ? half : points;
}

DesignResult computeDesign(const ParameterValues &values, const std::vector<DesignCondition> &conditions,
                           const DesignOptions &options) {
    DesignResult result;
    result.error = kernelLengthError(values);
    if (!result.ok()) return result;
    const double tr = values[parameterIndex(Parameter::Tr)];
    const double runLength = tr * static_cast<double>(options.volumes);
    const std::vector<double> times = evenlySpacedTimes(0.0, runLength, designCurvePoints(runLength));
    const std::span<const double> allTimes(times);
    const std::span<const double> early = allTimes.first(curvePointsAside(options.volumes, times.size()));
    const std::span<const double> late = allTimes.subspan(early.size());
    auto curvesAt = [&](std::span<const double> piece) { return rawDesignCurves(values, conditions, options, piece); };
    // The matrix and the curves between the volumes share nothing but their
    // inputs, and each time of a curve is worked out on its own: the early
    // part of the curves is worked out on a second core while this one builds
    // the matrix and the rest, or here afterwards when no thread can be had.
    std::future<RawDesignCurves> earlyAside;
    if (designWork(values, conditions, options) >= kDesignThreadWork) {
        try {
            earlyAside = std::async(std::launch::async, curvesAt, early);
        } catch (const std::system_error &) {
        }
    }
    DesignBuild build = buildDesignMatrix(values, conditions, options);
    RawDesignCurves lateCurves = curvesAt(late);
    RawDesignCurves curves = earlyAside.valid() ? earlyAside.get() : curvesAt(early);
    if (!build.ok()) {
        result.error = std::move(build.error);
        return result;
    }
    appendCurvePoints(curves, std::move(lateCurves));
    if (!curves.error.empty()) {
        result.error = std::move(curves.error);
        return result;
    }
    // The curves pass through the samples: combined as the matrix's columns were.
    combineAsMatrix(build, curves.columns);
    result.runLength = static_cast<float>(runLength);
    result.volumeTimes = toFloats(build.matrix.times);
    result.curveTimes = toFloats(times);
    for (const std::vector<double> &column : curves.columns) result.curves.push_back(toFloats(column));
    for (const DesignColumn &column : build.matrix.columns) result.samples.push_back(toFloats(column.values));
    for (const DesignCondition &condition : conditions) {
        std::vector<DesignEventMark> &marks = result.events.emplace_back();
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
    // A design refused before any work costs none.
    if (!(tr > 0.0 && runLength > 0.0 && std::isfinite(runLength)) || !kernelLengthError(values).empty()) return 0.0;
    // Times per second the regressors are evaluated at: the volumes and the curve.
    const double density = 1.0 / tr + static_cast<double>(designCurvePoints(runLength)) / runLength;
    const double kernels = options.derivatives ? 3.0 : 1.0;
    double work = 0.0;
    for (const DesignCondition &condition : conditions)
        for (const DesignEvent &event : condition.events) {
            // Within the run: a kernel longer than the run reaches its end, no further.
            const double start = std::clamp(event.onset, 0.0, runLength);
            const double end = event.onset + event.duration + kernel;
            const double reach = (end < runLength ? end : runLength) - start;
            if (reach > 0.0) work += reach * density * kernels;
        }
    return work;
}
