#pragma once

#include "plot/PlotGeometry.h"
#include "plot/PlotScene.h"
#include "plot/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Drawing curves of values over time into a plot laid out by a PlotGeometry:
// sampled series (lines or dots), polylines with gaps, and dense curves
// thinned to the points a screen can show.
namespace CurveStrokes {

// The side of the square a sample is drawn as in dots.
inline constexpr float kDotSize = 3.0f;

// The drawn samples of a series lined up with the model's, from first on, as
// view points: what drawSampled() hands a surface to join in one call.
template <typename TimeAt, typename ValueAt>
class SampledPoints : public PointSeries {
public:
    SampledPoints(const PlotGeometry &geometry, std::size_t first, std::size_t count, const TimeAt &timeAt,
                  const ValueAt &valueAt)
        : geometry_(geometry), first_(first), count_(count), timeAt_(timeAt), valueAt_(valueAt) {}

    std::size_t size() const override { return count_; }
    ViewPoint point(std::size_t index) const override {
        return {geometry_.xForTime(timeAt_(first_ + index)), geometry_.yForValue(valueAt_(first_ + index))};
    }
    // The least and greatest time and value map to the rectangle's edges:
    // each step of a ScaleMap rounds monotonically, so every point between
    // lands between them, finite where both edges are.
    std::optional<Bounds> bounds(std::size_t first, std::size_t end) const override {
        if (first >= end) return std::nullopt;
        float lowTime = timeAt_(first_ + first), highTime = lowTime;
        float lowValue = valueAt_(first_ + first), highValue = lowValue;
        bool numbers = lowTime == lowTime && lowValue == lowValue;
        for (std::size_t i = first_ + first + 1; i < first_ + end; ++i) {
            const float time = timeAt_(i), value = valueAt_(i);
            numbers = numbers && time == time && value == value;
            lowTime = time < lowTime ? time : lowTime;
            highTime = time > highTime ? time : highTime;
            lowValue = value < lowValue ? value : lowValue;
            highValue = value > highValue ? value : highValue;
        }
        if (!numbers) return std::nullopt;
        const float x0 = geometry_.xForTime(lowTime), x1 = geometry_.xForTime(highTime);
        const float y0 = geometry_.yForValue(lowValue), y1 = geometry_.yForValue(highValue);
        if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) return std::nullopt;
        return Bounds{{std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}};
    }

private:
    const PlotGeometry &geometry_;
    std::size_t first_;
    std::size_t count_;
    const TimeAt &timeAt_;
    const ValueAt &valueAt_;
};

// One series lined up with count samples, as lines or dots: sample i at
// timeAt(i), valueAt(i). Samples before time 0 are skipped; in lines, each
// segment runs from a sample back to the one drawn before it. A template so
// that the per-sample value is inlined on this hot path.
template <typename TimeAt, typename ValueAt>
void drawSampled(Surface &surface, const PlotGeometry &geometry, std::size_t count, SampleMarks marks,
                 TimeAt timeAt, ValueAt valueAt) {
    if (marks == SampleMarks::Lines) {
        // The drawn samples of a model's list are one stretch (those before
        // time 0 come first, or last for a negative TR): the surface joins
        // them in one call, which a screen can take faster than sample by sample.
        std::size_t first = 0, end = count;
        while (first < end && timeAt(first) < 0.0f) ++first;
        while (end > first && timeAt(end - 1) < 0.0f) --end;
        bool oneStretch = true;
        for (std::size_t i = first; i < end && oneStretch; ++i) oneStretch = !(timeAt(i) < 0.0f);
        if (oneStretch) {
            surface.strokeSeries(SampledPoints<TimeAt, ValueAt>(geometry, first, end - first, timeAt, valueAt));
            return;
        }
    }
    // A line joins a drawn sample to the one drawn before it, so the first
    // drawn (not the list's first, when earlier ones lie before time 0) starts
    // the line rather than being joined to the view's origin.
    std::optional<ViewPoint> previous;
    for (std::size_t i = 0; i < count; ++i) {
        const float time = timeAt(i);
        if (time < 0.0f) continue;
        const ViewPoint point{geometry.xForTime(time), geometry.yForValue(valueAt(i))};
        if (marks == SampleMarks::Dots) {
            surface.fillRect({point.x, point.y, kDotSize, kDotSize});
        } else if (marks == SampleMarks::Lines) {
            if (previous) surface.strokeLine(point, *previous);
            previous = point;
        }
    }
}

// Joined where both ends can be drawn: a value that is not a number, or a
// time before 0, leaves a gap, never a line to infinity.
void strokePolyline(Surface &surface, const PlotGeometry &geometry, std::span<const float> times,
                    std::span<const float> values);

// Each point as a dot of kDotSize centred on it; like the polyline, a point
// before time 0 or one that cannot be drawn is left out.
void fillDots(Surface &surface, const PlotGeometry &geometry, std::span<const float> times,
              std::span<const float> values);

// A curve as the points drawn: runs of view points, each a joined line; a
// point that cannot be drawn (a value that is not a number) falls between two
// runs, so it leaves a gap, never a line to infinity.
using Runs = std::vector<std::vector<ViewPoint>>;

// The points of a curve sampled at every pixel column, thinned: a stretch of
// points that all lie within the tolerance of one straight segment becomes
// that segment (a smooth curve at every column is mostly such stretches). No
// kept point moves, and none left out lies farther than the tolerance from
// the line drawn.
Runs thinnedRuns(const PlotGeometry &geometry, std::span<const float> times, std::span<const float> values,
                 float tolerance);
void strokeRuns(Surface &surface, const Runs &runs);

} // namespace CurveStrokes
