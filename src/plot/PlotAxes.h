#pragma once

#include "plot/PlotGeometry.h"
#include "plot/Surface.h"

// The frame, the axes and their ticks and labels of a plot of values over
// time, for any plot laid out by a PlotGeometry: the value axis at time 0,
// the zero line across, a tick every second and a label every five, a tick
// every 0.01 and a label every 0.05 of value, each label series thinned to
// what the surface can tell apart. On a screen (a surface with a resolution),
// time ticks or labels packed too close for it move to round steps (1, 2 or 5
// times a power of ten) and no time label comes near the value axis.
namespace PlotAxes {

// The grey frame around bounds, the value axis and the zero line.
void drawFrameAndAxes(Surface &surface, const PlotGeometry &geometry, const ViewRect &bounds);
void drawTimeTicks(Surface &surface, const PlotGeometry &geometry);

// Where the value axis has ticks and labels: a tick every tickStep from
// firstTick and a label every labelStep from firstLabel, mirrored below zero.
// The HRF plot's are the defaults; a plot of larger values (a design's
// regressors) passes round steps of its own.
struct ValueSteps {
    float firstTick;
    double tickStep;
    float firstLabel;
    double labelStep;
};
// Counters start at the floats nearest 0.01 and 0.05 and step in double.
inline constexpr ValueSteps kValueSteps{0.01f, 0.01, 0.05f, 0.05};
void drawValueTicks(Surface &surface, const PlotGeometry &geometry, const ValueSteps &steps = kValueSteps);

// Round steps (1, 2 or 5 times a power of ten, never finer than the
// defaults) whose labels stand at least labelGap points apart at
// pointsPerUnit, with five ticks to a label.
ValueSteps roundValueSteps(double pointsPerUnit, double labelGap);

} // namespace PlotAxes
