#include "plot/PlotLayout.h"

#include "model/ContinuousHrf.h"
#include "model/SinglePrecision.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <system_error>
#include <utility>

namespace {

// How far, in points, a point of a continuous curve may lie from the straight
// segment drawn in its place: well under what antialiasing can show.
constexpr float kContinuousTolerance = 0.05f;
// The continuous curves take at most this many columns (an 8K screen at 2x).
constexpr double kMaxContinuousColumns = 16384.0;
// From this many points of continuous curves on, a redraw works out its layout
// on another thread while it fills the background; below it, starting a
// thread would cost more than it saves.
constexpr std::size_t kParallelLayoutPoints = 4096;

// The times of the continuous curves: columns points from 0 to the kernel length.
double columnTime(std::size_t i, std::size_t columns, float kernelLength) {
    return static_cast<double>(kernelLength) * static_cast<double>(i) / static_cast<double>(columns - 1);
}

// A pin's fitted curve as the points drawn: at the continuous curves' step
// (step seconds apart) over the pin's span from time 0 on, each value worked
// out in double precision. Empty without a fit or a span to draw.
struct FittedPoints {
    std::vector<float> times;
    std::vector<float> values;
};

FittedPoints fittedPoints(const PlotScene::PinCurve &pin, double step) {
    FittedPoints points;
    if (!pin.fit || pin.times.empty() || !(step > 0.0)) return points;
    const double first = std::max(0.0, static_cast<double>(pin.times.front()));
    const double last = pin.times.back();
    if (!(last > first)) return points;
    const std::size_t count = static_cast<std::size_t>(std::min(std::ceil((last - first) / step), kMaxContinuousColumns)) + 1;
    std::vector<double> times(count);
    for (std::size_t i = 0; i < count; ++i)
        times[i] = first + (last - first) * static_cast<double>(i) / static_cast<double>(count - 1);
    const std::vector<double> values = pin.fit->at(times);
    points.times.assign(times.begin(), times.end());
    // A fit scaled to a file's huge values may leave float's range.
    points.values.resize(values.size());
    std::transform(values.begin(), values.end(), points.values.begin(), single_precision::nearest);
    return points;
}

// Values beyond the samples that the value range must hold.
PlotGeometry::Extent extrasExtent(const PlotScene &scene, std::span<const ContinuousSample> curve,
                                  std::span<const std::vector<ContinuousSample>> pinCurves,
                                  std::span<const FittedPoints> fits) {
    const ShownCurves &shown = scene.shown;
    PlotGeometry::Extent extent;
    for (const ContinuousSample &point : curve) {
        if (shown.response) extent.include(static_cast<float>(point.response));
        if (shown.undershoot) extent.include(static_cast<float>(-point.undershoot));
        if (shown.hrf) extent.include(static_cast<float>(point.hrf));
    }
    if (scene.showTimeDerivative)
        for (float v : scene.timeDerivative) extent.include(v);
    if (scene.showDispersionDerivative)
        for (float v : scene.dispersionDerivative) extent.include(v);
    // A file's values beyond single precision (and a fit scaled to them) are
    // infinite as drawn: left out of the range, they are gaps in their curve,
    // as the strokes leave every point that is not finite, instead of taking
    // the whole plot's range with them.
    for (const PlotScene::PinCurve &pin : scene.pins) {
        for (std::size_t i = 0; i < pin.values.size(); ++i)
            if (pin.times[i] >= 0.0f && std::isfinite(pin.values[i])) extent.include(pin.values[i]);
    }
    for (const std::vector<ContinuousSample> &pinCurve : pinCurves)
        for (const ContinuousSample &point : pinCurve) extent.include(static_cast<float>(point.hrf));
    for (const FittedPoints &fit : fits)
        for (float v : fit.values)
            if (std::isfinite(v)) extent.include(v);
    return extent;
}

} // namespace

PlotLayout PlotLayout::of(const PlotScene &scene, const ViewRect &bounds, std::size_t columns) {
    const float kernel = scene.kernelLength;
    // Evaluated once, for the range and for the drawing, at the same columns.
    const bool continuous = scene.continuous && columns >= 2;
    const double step = continuous ? columnTime(1, columns, kernel) : 0.0;
    std::vector<ContinuousSample> curve;
    if (continuous && scene.model) {
        curve.resize(columns);
        ContinuousHrf(*scene.model).evaluate(0.0, step, curve);
    }
    // The pinned models' continuous curves: empty for pins of points.
    std::vector<std::vector<ContinuousSample>> pinCurves(scene.pins.size());
    for (std::size_t p = 0; continuous && p < scene.pins.size(); ++p) {
        if (!scene.pins[p].model) continue;
        pinCurves[p].resize(columns);
        ContinuousHrf(*scene.pins[p].model).evaluate(0.0, step, pinCurves[p]);
    }
    // The fitted curves, as finely as the continuous curves would be drawn.
    std::vector<FittedPoints> fits;
    if (columns >= 2)
        for (const PlotScene::PinCurve &pin : scene.pins) fits.push_back(fittedPoints(pin, columnTime(1, columns, kernel)));
    PlotLayout layout;
    layout.geometry = PlotGeometry::fit(scene.samples, kernel, bounds.width, bounds.height,
                                        extrasExtent(scene, curve, pinCurves, fits));
    layout.pins.resize(scene.pins.size());
    layout.fits.resize(scene.pins.size());
    for (std::size_t p = 0; p < fits.size(); ++p)
        if (fits[p].times.size() >= 2)
            layout.fits[p] =
                CurveStrokes::thinnedRuns(layout.geometry, fits[p].times, fits[p].values, kContinuousTolerance);
    if (!continuous) return layout;

    // One of the curves' values as the points drawn.
    std::vector<float> times(columns), values(columns);
    using Value = double (*)(const ContinuousSample &);
    auto thinned = [&](const std::vector<ContinuousSample> &samples,
                       Value value) -> std::optional<CurveStrokes::Runs> {
        if (samples.size() < 2) return std::nullopt;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            times[i] = static_cast<float>(samples[i].time);
            values[i] = static_cast<float>(value(samples[i]));
        }
        return CurveStrokes::thinnedRuns(layout.geometry, times, values, kContinuousTolerance);
    };
    const std::pair<bool, Value> layers[] = {
        {scene.shown.response, [](const ContinuousSample &s) { return s.response; }},
        {scene.shown.undershoot, [](const ContinuousSample &s) { return -s.undershoot; }},
        {scene.shown.hrf, [](const ContinuousSample &s) { return s.hrf; }},
    };
    for (std::size_t k = 0; k < std::size(layers); ++k)
        if (layers[k].first) layout.continuous[k] = thinned(curve, layers[k].second);
    for (std::size_t p = 0; p < scene.pins.size(); ++p)
        layout.pins[p] = thinned(pinCurves[p], [](const ContinuousSample &s) { return s.hrf; });
    return layout;
}

std::future<PlotLayout> PlotLayout::start(const PlotScene &scene, const ViewRect &bounds, double pixelsPerPoint) {
    // The continuous curves need the time scale to know how many columns to
    // take, and the value range needs their values: the plain geometry gives
    // the first, and the layout the second. The time scale needs no samples,
    // so this fit takes none.
    const std::size_t columns = continuousColumns(
        PlotGeometry::fit({}, scene.kernelLength, bounds.width, bounds.height), pixelsPerPoint);
    auto work = [&scene, bounds, columns] { return of(scene, bounds, columns); };
    std::size_t curves = 0;
    if (scene.continuous && scene.model) {
        curves = std::size_t{scene.shown.response} + scene.shown.undershoot + scene.shown.hrf;
        for (const PlotScene::PinCurve &pin : scene.pins) curves += pin.model != nullptr;
    }
    for (const PlotScene::PinCurve &pin : scene.pins) curves += pin.fit != nullptr;
    if (curves > 0) {
        if (columns * curves >= kParallelLayoutPoints) {
            try {
                return std::async(std::launch::async, work);
            } catch (const std::system_error &) {
                // No thread to be had: worked out when it is taken, as below.
            }
        }
    }
    return std::async(std::launch::deferred, work);
}

std::size_t PlotLayout::continuousColumns(const PlotGeometry &geometry, double pixelsPerPoint) {
    const double width = static_cast<double>(geometry.rangeX) * static_cast<double>(geometry.scaleX) * pixelsPerPoint;
    // Tested so that NaN fails; a time axis wider than any screen is cut.
    if (!(width >= 1.0)) return 0;
    return static_cast<std::size_t>(std::min(std::ceil(width), kMaxContinuousColumns)) + 1;
}
