#pragma once

#include "document/HrfDocument.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotScene.h"
#include "plot/Surface.h"

// The HRF plot of a document: what of the document the plot draws, as the
// plot layer's scene, and the picture of it. No widget is involved, so the
// window, the exports and the tests draw a document the same way.
namespace DocumentPlot {

// The scene of the document as it is now: it views the document's samples,
// derivatives and pins, so it is valid while the document is not edited.
PlotScene sceneOf(const HrfDocument &document);

// Draws the document's plot into bounds at pixelsPerPoint device pixels per
// point; returns the geometry drawn with.
PlotGeometry draw(Surface &surface, const HrfDocument &document, const ViewRect &bounds, double pixelsPerPoint);

} // namespace DocumentPlot
