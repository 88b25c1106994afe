#pragma once

#include "plot/PlotGeometry.h"
#include "plot/Surface.h"

// The frame, the axes and their ticks and labels of a plot of values over
// time, for any plot laid out by a PlotGeometry: the value axis at time 0,
// the zero line across, a tick every second and a label every five, a tick
// every 0.01 and a label every 0.05 of value, each label series thinned to
// what the surface can tell apart.
namespace PlotAxes {

// Where an axis has ticks and labels: a tick every tickStep from firstTick
// and a label every labelStep from firstLabel (the value axis also mirrors
// them below zero). The HRF plot's are the defaults; a plot of larger values
// or a longer time (a design's regressors over a run) passes its own.
struct Steps {
    float firstTick;
    double tickStep;
    float firstLabel;
    double labelStep;
};
inline constexpr Steps kTimeSteps{1.0f, 1.0, 5.0f, 5.0};
// Counters start at the floats nearest 0.01 and 0.05 and step in double.
inline constexpr Steps kValueSteps{0.01f, 0.01, 0.05f, 0.05};

// The grey frame around bounds, the value axis and the zero line.
void drawFrameAndAxes(Surface &surface, const PlotGeometry &geometry, const ViewRect &bounds);
void drawTimeTicks(Surface &surface, const PlotGeometry &geometry, const Steps &steps = kTimeSteps);
void drawValueTicks(Surface &surface, const PlotGeometry &geometry, const Steps &steps = kValueSteps);

} // namespace PlotAxes
