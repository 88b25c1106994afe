#include "plot/CurveStrokes.h"

#include "plot/StraightRun.h"

#include <cmath>
#include <optional>

namespace CurveStrokes {

void strokePolyline(Surface &surface, const PlotGeometry &geometry, std::span<const float> times,
                    std::span<const float> values) {
    std::optional<ViewPoint> previous;
    for (std::size_t i = 0; i < times.size() && i < values.size(); ++i) {
        const ViewPoint point{geometry.xForTime(times[i]), geometry.yForValue(values[i])};
        if (!(times[i] >= 0.0f && std::isfinite(point.x) && std::isfinite(point.y))) {
            previous.reset();
            continue;
        }
        if (previous) surface.strokeLine(point, *previous);
        previous = point;
    }
}

void fillDots(Surface &surface, const PlotGeometry &geometry, std::span<const float> times,
              std::span<const float> values) {
    constexpr float half = kDotSize / 2.0f;
    for (std::size_t i = 0; i < times.size() && i < values.size(); ++i) {
        const ViewPoint point{geometry.xForTime(times[i]), geometry.yForValue(values[i])};
        if (times[i] >= 0.0f && std::isfinite(point.x) && std::isfinite(point.y))
            surface.fillRect({point.x - half, point.y - half, kDotSize, kDotSize});
    }
}

Runs thinnedRuns(const PlotGeometry &geometry, std::span<const float> times, std::span<const float> values,
                 float tolerance) {
    Runs runs;
    std::vector<ViewPoint> kept;  // the points of the current run drawn to
    ViewPoint last{};             // the last point of the stretch after them,
    bool hasLast = false;         // not kept yet
    StraightRun stretch;
    auto endRun = [&] {
        if (hasLast) kept.push_back(last);
        if (kept.size() >= 2) runs.push_back(std::move(kept));
        kept.clear();
        hasLast = false;
    };
    for (std::size_t i = 0; i < times.size() && i < values.size(); ++i) {
        const ViewPoint point{geometry.xForTime(times[i]), geometry.yForValue(values[i])};
        if (!(times[i] >= 0.0f && std::isfinite(point.x) && std::isfinite(point.y))) {
            endRun();
            continue;
        }
        if (kept.empty()) {
            kept.push_back(point);
            continue;
        }
        // The stretch so far ends at its last point; the new point may extend
        // it when every point of the stretch stays near the longer segment.
        if (hasLast && !stretch.admits(kept.back(), point)) {
            kept.push_back(last);
            stretch = StraightRun();
        }
        stretch.add(kept.back(), point, tolerance);
        last = point;
        hasLast = true;
    }
    endRun();
    return runs;
}

void strokeRuns(Surface &surface, const Runs &runs) {
    for (const std::vector<ViewPoint> &run : runs)
        for (std::size_t i = 1; i < run.size(); ++i) surface.strokeLine(run[i], run[i - 1]);
}

} // namespace CurveStrokes
