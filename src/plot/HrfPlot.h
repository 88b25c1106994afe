#pragma once

#include "plot/PlotFrame.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotScene.h"
#include "plot/Surface.h"

#include <cstddef>
#include <vector>

// The picture of the HRF plot: white background, frame and axes, ticks and
// labels, continuous curves, pins, the sampled curves, the derivatives and
// the sample mark, in that order, through any surface. The same calls make
// the window's redraw, an export and a test's recording.
namespace HrfPlot {

// Draws the scene into bounds (whose lower-left corner is the origin) at
// pixelsPerPoint device pixels per point, which sets how finely the
// continuous curves are evaluated. Returns the geometry it drew with, which
// the read-out's hit test uses.
PlotGeometry draw(Surface &surface, const PlotScene &scene, const ViewRect &bounds, double pixelsPerPoint);

// The legend of a scene: its shown curves, derivatives and pins, in the
// colours and styles they are drawn in; and the titles of its axes.
std::vector<LegendEntry> legendOf(const PlotScene &scene);
PlotFrame::Titles axisTitles();

// The dash pattern of each pin, by its place in the list.
LineStyle pinStyle(std::size_t index);

} // namespace HrfPlot
