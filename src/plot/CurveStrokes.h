#pragma once

#include "plot/PlotGeometry.h"
#include "plot/PlotScene.h"
#include "plot/Surface.h"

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

// One series lined up with count samples, as lines or dots: sample i at
// timeAt(i), valueAt(i). Samples before time 0 are skipped; in lines, each
// segment runs from a sample back to the one drawn before it. A template so
// that the per-sample value is inlined on this hot path.
template <typename TimeAt, typename ValueAt>
void drawSampled(Surface &surface, const PlotGeometry &geometry, std::size_t count, SampleMarks marks,
                 TimeAt timeAt, ValueAt valueAt) {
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
