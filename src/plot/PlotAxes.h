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
void drawValueTicks(Surface &surface, const PlotGeometry &geometry);

} // namespace PlotAxes
