#include "model/SampledCurveMetrics.h"

#include "model/MetricRules.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kNoSamples = "the curve has no samples";
constexpr std::string_view kCountsDiffer = "the times and values differ in number";
constexpr std::string_view kNotFinite = "a time or value is not a finite number";
constexpr std::string_view kNotIncreasing = "the times do not increase";
constexpr std::string_view kNeverPositive = "the curve does not rise above zero";
constexpr std::string_view kNoRise = "the curve does not rise through half its peak";
constexpr std::string_view kNoFall = "the curve does not fall below half its peak";
constexpr std::string_view kPeakAtEnd = "the peak lies at the last sample";
constexpr std::string_view kNoUndershoot = "the curve does not go below zero after its peak";
constexpr std::string_view kNoZeroCrossing = "no zero crossing after the peak";

struct Samples {
    std::span<const double> times;
    std::span<const double> values;
    std::size_t size() const { return times.size(); }
};

// Why the samples cannot be measured, if they cannot.
std::optional<std::string_view> samplesProblem(const Samples &curve) {
    if (curve.times.size() != curve.values.size()) return kCountsDiffer;
    if (curve.times.empty()) return kNoSamples;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        if (!std::isfinite(curve.times[i]) || !std::isfinite(curve.values[i])) return kNotFinite;
        if (i > 0 && !(curve.times[i] > curve.times[i - 1])) return kNotIncreasing;
    }
    return std::nullopt;
}

// The extreme sample i, moved to the vertex of the parabola through it and its
// neighbours when it has both and the parabola opens the right way (down for a
// maximum, direction +1; up for a minimum, −1). Since sample i is the most
// extreme of the three, the vertex lies between the neighbours.
CurvePoint refinedExtreme(const Samples &curve, std::size_t i, double direction) {
    CurvePoint point{curve.times[i], curve.values[i]};
    if (i == 0) point.edge = KernelEdge::Start;
    if (i + 1 == curve.size()) point.edge = KernelEdge::End;
    if (point.edge != KernelEdge::Inside) return point;

    // Newton's form: p(t) = y0 + slope · (t − t0) + curvature · (t − t0)(t − t1).
    const double t0 = curve.times[i - 1], t1 = curve.times[i], t2 = curve.times[i + 1];
    const double y0 = curve.values[i - 1];
    const double slope = (curve.values[i] - y0) / (t1 - t0);
    const double nextSlope = (curve.values[i + 1] - curve.values[i]) / (t2 - t1);
    const double curvature = (nextSlope - slope) / (t2 - t0);
    if (!(direction * curvature < 0.0)) return point; // three equal values: no single vertex
    const double vertex = (t0 + t1) / 2.0 - slope / (2.0 * curvature);
    return {vertex, y0 + slope * (vertex - t0) + curvature * (vertex - t0) * (vertex - t1)};
}

// The first time, walking the samples away from `from` (forward or backward),
// at which the curve goes below `level`: linear between the first sample below
// it and the point before it on the walk that is not below (`from` itself, of
// value fromValue, or a sample).
std::optional<double> firstFallBelow(const Samples &curve, double from, double fromValue, bool forward, double level) {
    double lastTime = from;
    double lastValue = fromValue;
    const std::size_t n = curve.size();
    for (std::size_t step = 0; step < n; ++step) {
        const std::size_t i = forward ? step : n - 1 - step;
        const double time = curve.times[i];
        if (forward ? !(time > from) : !(time < from)) continue;
        const double value = curve.values[i];
        if (value < level) return lastTime + (level - lastValue) / (value - lastValue) * (time - lastTime);
        lastTime = time;
        lastValue = value;
    }
    return std::nullopt;
}

// Fills the metrics that are measured from the peak on; the peak is sample k.
void measureAroundPeak(const Samples &curve, std::size_t k, SampledCurveMetrics &metrics) {
    const CurvePoint &peak = *metrics.peak;
    const double half = peak.value / 2.0;
    const auto start = firstFallBelow(curve, peak.time, peak.value, false, half);
    const auto end = firstFallBelow(curve, peak.time, peak.value, true, half);
    metrics.halfMaximum = halfMaximumOf(start, end, kNoRise, kNoFall);
    if (nothingAfterAnEndPeak(metrics, kPeakAtEnd)) return;
    std::size_t lowest = k + 1;
    for (std::size_t i = k + 1; i < curve.size(); ++i)
        if (curve.values[i] < curve.values[lowest]) lowest = i;
    metrics.undershoot = curve.values[lowest] < 0.0 ? Metric<CurvePoint>{refinedExtreme(curve, lowest, -1.0), {}}
                                                    : Metric<CurvePoint>::absent(kNoUndershoot);
    const auto crossing = firstFallBelow(curve, peak.time, peak.value, true, 0.0);
    metrics.zeroCrossing = crossing ? Metric<double>{*crossing, {}} : Metric<double>::absent(kNoZeroCrossing);
}

} // namespace

SampledCurveMetrics measureSampledCurve(std::span<const double> times, std::span<const double> values) {
    const Samples curve{times, values};
    SampledCurveMetrics metrics;
    if (const auto problem = samplesProblem(curve)) {
        metrics.peak = Metric<CurvePoint>::absent(*problem);
        metrics.area = Metric<double>::absent(*problem);
    } else {
        double area = 0.0;
        std::size_t top = 0;
        for (std::size_t i = 0; i < curve.size(); ++i) {
            if (values[i] > values[top]) top = i;
            if (i > 0) area += (values[i - 1] + values[i]) / 2.0 * (times[i] - times[i - 1]);
        }
        metrics.area = {area, {}};
        if (values[top] > 0.0) {
            metrics.peak = {refinedExtreme(curve, top, 1.0), {}};
            measureAroundPeak(curve, top, metrics);
        } else {
            metrics.peak = Metric<CurvePoint>::absent(kNeverPositive);
        }
    }
    absentWithoutPeak(metrics);
    return metrics;
}
