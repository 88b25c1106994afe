#pragma once

#include "design/DesignComputation.h"
#include "design/DesignMatrix.h"
#include "app/window/PictureExport.h"
#include "document/DocumentState.h"
#include "plot/DesignScene.h"
#include "plot/MatrixPlot.h"
#include "plot/PlotGeometry.h"
#include "plot/Surface.h"

#include <cstddef>
#include <memory>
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

// The design matrix as an image (MatrixPlot): the matrix's columns by name,
// in their order, at its volumes; valid while the result lives.
MatrixScene matrixSceneOf(const DesignResult &result, std::optional<std::size_t> markedVolume);

// What the Design view shows: the regressors over time (the view as it
// starts), or the design matrix as an image.
enum class Figure { Regressors, Matrix };

// The picture Export Plot saves and the command line's --export-plot writes:
// the figure with the axes' titles around it when extras asks for them. The
// regressors' legend is the picture's own, in a column beside the run, and
// the matrix names its columns above them, so neither takes a legend from
// extras. The drawing keeps the result alive.
PlotExport::Drawing drawingOf(std::shared_ptr<const DesignResult> result, SampleStyle samples, Figure figure,
                              const PlotExtras &extras);

// The read-out of one volume: its time, its index and each regressor's
// value, on one line.
std::string readoutText(const DesignResult &result, std::size_t volume);

} // namespace DesignPicture
