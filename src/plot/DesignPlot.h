#pragma once

#include "plot/DesignScene.h"
#include "plot/PlotGeometry.h"
#include "plot/ScaleMap.h"
#include "plot/Surface.h"

#include <cstddef>
#include <optional>
#include <span>

// The picture of a design's regressors over the run: white background, the
// frame, axes, ticks and labels of the HRF plot (PlotAxes) with time running
// over the whole run, the events of each condition as boxes or ticks in rows
// along the bottom, each regressor's continuous curve and its samples at the
// volumes, the read-out's volume, a concatenated session's run starts, and a
// legend in a column of its own. The same calls make the
// window's redraw, an export and a test's recording.
namespace DesignPlot {

// The height of one condition's row of events, in points.
inline constexpr float kEventRowHeight = 9.0f;

// The width of the column at the right that the legend takes from the run,
// so that it covers no data: nothing where it would take more than a share of
// a narrow view (the legend then lies over the run's top right corner).
float legendColumn(Surface &surface, const DesignScene &scene, const ViewRect &bounds);

// The geometry a scene is drawn with in bounds: the time axis ends before the
// legend's column, and the value range holds every regressor's curve and
// samples (and 0), lowered so that the rows of events and the time labels fit
// below the smallest value.
PlotGeometry geometryOf(const DesignScene &scene, const ViewRect &bounds, float legendColumn = 0.0f);

// Draws the scene into bounds (lower-left corner at the origin); returns the
// geometry drawn with, which the read-out's hit test uses.
PlotGeometry draw(Surface &surface, const DesignScene &scene, const ViewRect &bounds);

// The volume whose time lies nearest the time under pointerX, by the time
// map drawn with (volumeTimes ascending); nothing for no volumes.
std::optional<std::size_t> nearestVolume(std::span<const float> volumeTimes, const ScaleMap &timeMap,
                                         float pointerX);

} // namespace DesignPlot
