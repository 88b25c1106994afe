#include "app/hrf/DocumentPlot.h"

#include "app/window/SampleMarksOf.h"
#include "plot/HrfPlot.h"

namespace DocumentPlot {

PlotScene sceneOf(const HrfDocument &document) {
    PlotScene scene;
    scene.samples = document.samples();
    scene.model = &document.model();
    scene.kernelLength = document.model().kernelLength();
    const CurveVisibility &visibility = document.visibility();
    scene.shown = {visibility.response, visibility.undershoot, visibility.hrf};
    scene.marks = sampleMarksOf(visibility.samples);
    scene.continuous = document.option(ViewOption::Continuous);
    // The derivatives cost two more samplings: only while one is shown.
    scene.showTimeDerivative = document.option(ViewOption::TimeDerivative);
    scene.showDispersionDerivative = document.option(ViewOption::DispersionDerivative);
    if (scene.showTimeDerivative || scene.showDispersionDerivative) {
        scene.timeDerivative = document.timeDerivative();
        scene.dispersionDerivative = document.dispersionDerivative();
    }
    for (const Pin &pin : document.pins())
        scene.pins.push_back({pin.model ? &*pin.model : nullptr, pin.times, pin.values,
                              pin.file && pin.file->fit ? &*pin.file->fit : nullptr});
    if (document.option(ViewOption::MarkSample) && document.readout()) scene.markedSample = document.readout()->index;
    return scene;
}

PlotGeometry draw(Surface &surface, const HrfDocument &document, const ViewRect &bounds, double pixelsPerPoint) {
    const PlotScene scene = sceneOf(document);
    return HrfPlot::draw(surface, scene, bounds, pixelsPerPoint);
}

} // namespace DocumentPlot
