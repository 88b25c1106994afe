#pragma once

#include "design/DesignComputation.h"
#include "design/DesignMatrix.h"
#include "document/DocumentState.h"
#include "plot/DesignScene.h"
#include "plot/PlotGeometry.h"
#include "plot/Surface.h"

#include <cstddef>
#include <optional>
#include <string>

// The Design view's picture of a design result, as the plot layer's scene:
// each condition in a colour of its own (its events, its regressor, and its
// derivatives dashed as the HRF plot dashes its derivatives), the samples as
// the Lines box says. No widget is involved, so the view, the exports and the
// tests draw a design the same way.
namespace DesignPicture {

// The colour of the condition at index (the palette repeats), and its tint
// for the continuous curves.
Color conditionColor(std::size_t index);
Color tintOf(const Color &color);

// The scene of the result; it views the result's data, so it is valid while
// the result lives.
DesignScene sceneOf(const DesignResult &result, SampleStyle samples, std::optional<std::size_t> markedVolume);

PlotGeometry draw(Surface &surface, const DesignResult &result, SampleStyle samples,
                  std::optional<std::size_t> markedVolume, const ViewRect &bounds);

// The read-out of one volume: its time, its index and each regressor's
// value, on one line.
std::string readoutText(const DesignResult &result, std::size_t volume);

} // namespace DesignPicture
