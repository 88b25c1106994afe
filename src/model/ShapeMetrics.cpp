#include "model/ShapeMetrics.h"

#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/MetricRules.h"
#include "model/Parameter.h"
#include "model/Refinement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

// The coarse scan that brackets every feature before it is refined: evenly
// spaced points across the kernel, and, since a term may be narrow next to a
// long kernel, points a quarter standard deviation apart around each term's
// mode, from 6 deviations before it to 12 after it (the long right tail).
constexpr int kEvenScanIntervals = 512;
constexpr double kModeStepInDeviations = 0.25;
constexpr int kModeStepsBefore = 24;
constexpr int kModeStepsAfter = 48;
// A refined extreme this close to the scan's end (as a fraction of the
// bracket) has run into the end: the curve is still rising or falling there.
constexpr double kEndZoneFraction = 1e-6;

constexpr std::string_view kNotFinite = "a parameter is not a finite number";
constexpr std::string_view kOnsetPastKernel = "the onset is at or after the kernel's end";
constexpr std::string_view kUnbounded = "the HRF rises without bound at the onset";
constexpr std::string_view kNeverPositive = "the HRF does not rise above zero within the kernel";
constexpr std::string_view kNoRise = "the HRF does not rise through half its peak within the kernel";
constexpr std::string_view kNoFall = "the HRF does not fall below half its peak within the kernel";
constexpr std::string_view kPeakAtEnd = "the peak lies at the kernel's end";
constexpr std::string_view kNoUndershoot = "the undershoot does not go below zero within the kernel";
constexpr std::string_view kNoZeroCrossing = "no zero crossing within the kernel";
constexpr std::string_view kAreaUnsettled = "the area could not be computed to full precision";
constexpr std::string_view kNoSamples = "the kernel holds no samples";
constexpr std::string_view kNoNumberSample = "no sample is a number";

// What the curve's parameters must satisfy for its shape to be measured, in
// the order they are checked; the first one broken gives the reason.
struct Requirement {
    Parameter parameter;
    bool (*holds)(float);
    std::string_view reason;
};

constexpr bool positive(float value) { return value > 0.0f; }
constexpr bool nonZero(float value) { return value != 0.0f; }
constexpr bool notNegative(float value) { return value >= 0.0f; }

constexpr Requirement kRequirements[] = {
    {Parameter::KernelLength, positive, "the kernel length is not positive"},
    {Parameter::ResponseDispersion, nonZero, "response dispersion is 0"},
    {Parameter::ResponseDispersion, notNegative, "response dispersion is negative"},
    {Parameter::UndershootDispersion, nonZero, "undershoot dispersion is 0"},
    {Parameter::UndershootDispersion, notNegative, "undershoot dispersion is negative"},
    {Parameter::ResponseDelay, positive, "response delay is not positive"},
    {Parameter::UndershootDelay, positive, "undershoot delay is not positive"},
    {Parameter::Ratio, nonZero, "the ratio is 0"},
};

// Why the curve cannot be measured, if it cannot.
std::optional<std::string_view> curveProblem(const HRF &model) {
    // The repetition time places the samples only; the curve does not depend on it.
    for (const ParameterInfo &row : kParameters)
        if (row.id != Parameter::Tr && !std::isfinite(model.get(row.id))) return kNotFinite;
    for (const Requirement &requirement : kRequirements)
        if (!requirement.holds(model.get(requirement.parameter))) return requirement.reason;
    return std::nullopt;
}

struct ScanPoint {
    double time;
    double value;
};

void addModePoints(const GammaDensity &term, double onset, double first, double last, std::vector<double> &times) {
    const double mode = onset + std::max(term.shape() - 1.0, 0.0) / term.rate();
    const double step = kModeStepInDeviations * std::sqrt(term.shape()) / term.rate();
    if (!(std::isfinite(mode) && std::isfinite(step) && step > 0.0)) return;
    for (int i = -kModeStepsBefore; i <= kModeStepsAfter; ++i) {
        const double time = mode + i * step;
        if (time > first && time < last) times.push_back(time);
    }
}

// The curve at the scan's points over [first, last], in time order. A first
// point at the onset takes the curve's limit there, so a term that starts
// at a finite height (shape 1) or without bound (shape below 1) shows.
std::vector<ScanPoint> scanCurve(const ContinuousHrf &curve, double first, double last) {
    std::vector<double> times;
    times.reserve(kEvenScanIntervals + 1 + 2 * (kModeStepsBefore + kModeStepsAfter + 1));
    for (int i = 0; i < kEvenScanIntervals; ++i) times.push_back(first + (last - first) * i / kEvenScanIntervals);
    times.push_back(last);
    addModePoints(curve.responseDensity(), curve.onset(), first, last, times);
    addModePoints(curve.undershootDensity(), curve.onset(), first, last, times);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    std::vector<ScanPoint> scan;
    scan.reserve(times.size());
    for (const double time : times)
        scan.push_back({time, time == curve.onset() ? curve.onsetLimit() : curve.hrf(time)});
    return scan;
}

// The scan point with the largest value times direction (+1 for a maximum, −1
// for a minimum) among those after `after`; NaN values never win.
std::optional<std::size_t> extremeIndex(const std::vector<ScanPoint> &scan, double direction, double after) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < scan.size(); ++i) {
        if (!(scan[i].time > after) || std::isnan(scan[i].value)) continue;
        if (!best || direction * scan[i].value > direction * scan[*best].value) best = i;
    }
    return best;
}

// Refines the extreme scan point i between its neighbours. When i is the
// scan's first or last point and the search runs into that end, the extreme
// is the end itself (the kernel's end, time 0, or the onset with its limit);
// elsewhere the refined point is kept when it is at least as extreme as the
// scan point.
CurvePoint refineExtreme(const ContinuousHrf &curve, const std::vector<ScanPoint> &scan, std::size_t i,
                         double direction, double kernelLength) {
    const bool first = i == 0;
    const bool last = i + 1 == scan.size();
    const double a = scan[first ? 0 : i - 1].time;
    const double b = scan[last ? i : i + 1].time;
    const double time = goldenSectionMaximum([&](double t) { return direction * curve.hrf(t); }, a, b);
    const double endZone = kEndZoneFraction * (b - a);
    CurvePoint point{scan[i].time, scan[i].value};
    if (!((first && time - a < endZone) || (last && b - time < endZone))) {
        const double value = curve.hrf(time);
        if (direction * value >= direction * point.value) point = {time, value};
    }
    if (point.time == kernelLength) point.edge = KernelEdge::End;
    if (point.time == 0.0) point.edge = KernelEdge::Start;
    return point;
}

// The first time, walking the scan away from `from` (forward or backward),
// at which the HRF goes below `level`: bracketed between the last scan point
// not below it and the first one below, then bisected.
std::optional<double> firstFallBelow(const ContinuousHrf &curve, const std::vector<ScanPoint> &scan, double from,
                                     bool forward, double level) {
    const auto isBelow = [&](double t) { return curve.hrf(t) < level; };
    double notBelow = from;
    const auto visit = [&](const ScanPoint &point) -> std::optional<double> {
        if (forward ? !(point.time > from) : !(point.time < from)) return std::nullopt;
        if (point.value < level)
            return forward ? bisectBoundary(isBelow, notBelow, false, point.time)
                           : bisectBoundary(isBelow, point.time, true, notBelow);
        notBelow = point.time;
        return std::nullopt;
    };
    if (forward) {
        for (auto it = scan.begin(); it != scan.end(); ++it)
            if (auto crossing = visit(*it)) return crossing;
    } else {
        for (auto it = scan.rbegin(); it != scan.rend(); ++it)
            if (auto crossing = visit(*it)) return crossing;
    }
    return std::nullopt;
}

// The largest sample of the model's list, read a block at a time: the list
// itself is not needed afterwards.
Metric<SampledPeak> findSampledPeak(const HRF &model) {
    if (model.listSize() == 0) return Metric<SampledPeak>::absent(kNoSamples);
    std::optional<ResponseSample> best;
    model.visitSamples([&](std::size_t, std::span<const ResponseSample> samples) {
        for (const ResponseSample &sample : samples)
            if (!std::isnan(sample.hrf) && (!best || sample.hrf > best->hrf)) best = sample;
    });
    if (!best) return Metric<SampledPeak>::absent(kNoNumberSample);
    return {SampledPeak{best->time, best->hrf}, {}};
}

// Fills the metrics that are measured from the peak on.
void measureAroundPeak(const ContinuousHrf &curve, const std::vector<ScanPoint> &scan, double kernelLength,
                       ShapeMetrics &metrics) {
    const CurvePoint &peak = *metrics.peak;
    const double half = peak.value / 2.0;
    const auto start = firstFallBelow(curve, scan, peak.time, false, half);
    const auto end = firstFallBelow(curve, scan, peak.time, true, half);
    metrics.halfMaximum = halfMaximumOf(start, end, kNoRise, kNoFall);
    if (nothingAfterAnEndPeak(metrics, kPeakAtEnd)) return;
    const auto lowest = extremeIndex(scan, -1.0, peak.time);
    if (lowest && scan[*lowest].value < 0.0) {
        metrics.undershoot = {refineExtreme(curve, scan, *lowest, -1.0, kernelLength), {}};
    } else {
        metrics.undershoot = Metric<CurvePoint>::absent(kNoUndershoot);
    }
    const auto crossing = firstFallBelow(curve, scan, peak.time, true, 0.0);
    metrics.zeroCrossing = crossing ? Metric<double>{*crossing, {}} : Metric<double>::absent(kNoZeroCrossing);
}

// Fills the metrics of the continuous curve; the parameters are known to be usable.
void measureCurve(const HRF &model, ShapeMetrics &metrics) {
    const ContinuousHrf curve(model);
    const double kernelLength = model.kernelLength();
    const double area = curve.area(0.0, kernelLength);
    metrics.area = std::isfinite(area) ? Metric<double>{area, {}} : Metric<double>::absent(kAreaUnsettled);

    const double first = std::max(0.0, curve.onset());
    if (!(first < kernelLength)) {
        metrics.peak = Metric<CurvePoint>::absent(kOnsetPastKernel);
        return;
    }
    const std::vector<ScanPoint> scan = scanCurve(curve, first, kernelLength);
    const auto highest = extremeIndex(scan, 1.0, -std::numeric_limits<double>::infinity());
    if (scan.front().time == curve.onset() && !(curve.onsetLimit() < std::numeric_limits<double>::infinity())) {
        metrics.peak = Metric<CurvePoint>::absent(kUnbounded);
    } else if (!highest || !(scan[*highest].value > 0.0)) {
        metrics.peak = Metric<CurvePoint>::absent(kNeverPositive);
    } else {
        metrics.peak = {refineExtreme(curve, scan, *highest, 1.0, kernelLength), {}};
        measureAroundPeak(curve, scan, kernelLength, metrics);
    }
}

} // namespace

ShapeMetrics computeShapeMetrics(const HRF &model) {
    ShapeMetrics metrics;
    metrics.sampledPeak = findSampledPeak(model);

    if (const auto problem = curveProblem(model)) {
        metrics.area = Metric<double>::absent(*problem);
        metrics.peak = Metric<CurvePoint>::absent(*problem);
    } else {
        measureCurve(model, metrics);
    }

    absentWithoutPeak(metrics);
    if (!metrics.sampledPeak || !metrics.peak) {
        metrics.sampledPeakOffset = Metric<SampledPeakOffset>::absent(
            metrics.sampledPeak ? metrics.peak.missing : metrics.sampledPeak.missing);
    } else {
        const CurvePoint &peak = *metrics.peak;
        metrics.sampledPeakOffset = {SampledPeakOffset{metrics.sampledPeak->time - peak.time,
                                                       (metrics.sampledPeak->value - peak.value) / peak.value},
                                     {}};
    }
    return metrics;
}
