#pragma once

#include "plot/CurveStrokes.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotScene.h"

#include <array>
#include <cstddef>
#include <future>
#include <optional>
#include <vector>

// What a redraw of the HRF plot works out before it paints: the geometry,
// with a value range that holds every layer drawn, and the continuous
// curves, thinned to the points drawn.
struct PlotLayout {
    PlotGeometry geometry;
    // The continuous response, undershoot and HRF; absent where one is not drawn.
    std::array<std::optional<CurveStrokes::Runs>, 3> continuous;
    // Each pin's continuous curve; absent for pins of points, and while the
    // continuous curves are off.
    std::vector<std::optional<CurveStrokes::Runs>> pins;
    // Each pin's fitted curve, over the pin's span from time 0 on, as finely
    // as the continuous curves (whether they are shown or not); absent for
    // pins without a fit.
    std::vector<std::optional<CurveStrokes::Runs>> fits;

    // The layout of a scene in bounds, the continuous curves at columns
    // points (continuousColumns). It touches nothing but the scene and the
    // data it views, so it may run on another thread while they stay unchanged.
    static PlotLayout of(const PlotScene &scene, const ViewRect &bounds, std::size_t columns);

    // The layout, worked out on another thread while the caller paints the
    // background when it is large enough to be worth one, else when it is
    // taken. The scene and its data must outlive the result.
    static std::future<PlotLayout> start(const PlotScene &scene, const ViewRect &bounds, double pixelsPerPoint);

    // How many points the continuous curves take across the time axis: one
    // per device pixel column, and one more.
    static std::size_t continuousColumns(const PlotGeometry &geometry, double pixelsPerPoint);
};
