#include "plot/HrfPlot.h"

#include "plot/CurveStrokes.h"
#include "plot/PlotAxes.h"
#include "plot/PlotLayout.h"

#include <future>
#include <string>
#include <iterator>

namespace {

// The ring that marks the sample the read-out describes.
constexpr float kMarkRadius = 4.5f;

float responseOf(const ResponseSample &s) { return s.response; }
float negatedUndershootOf(const ResponseSample &s) { return -s.undershoot; }
float hrfOf(const ResponseSample &s) { return s.hrf; }

// The three curves of the model, in drawing order, each with its colour and
// the value it draws (the undershoot negated).
struct ModelCurve {
    bool ShownCurves::*shown;
    Color color;
    float (*value)(const ResponseSample &);
};
constexpr ModelCurve kModelCurves[] = {
    {&ShownCurves::response, Colors::response, responseOf},
    {&ShownCurves::undershoot, Colors::undershoot, negatedUndershootOf},
    {&ShownCurves::hrf, Colors::hrf, hrfOf},
};

template <typename ValueAt>
void drawSampled(Surface &surface, const PlotScene &scene, const PlotGeometry &geometry, ValueAt valueAt) {
    CurveStrokes::drawSampled(
        surface, geometry, scene.samples.size(), scene.marks, [&](std::size_t i) { return scene.samples[i].time; },
        valueAt);
}

void drawContinuous(Surface &surface, const PlotLayout &layout) {
    constexpr Color colors[] = {Colors::lightRed, Colors::lightBlue, Colors::lightGreen};
    for (std::size_t k = 0; k < layout.continuous.size(); ++k) {
        if (!layout.continuous[k]) continue;
        surface.setColor(colors[k]);
        CurveStrokes::strokeRuns(surface, *layout.continuous[k]);
    }
}

void drawPins(Surface &surface, const PlotScene &scene, const PlotLayout &layout) {
    for (std::size_t p = 0; p < scene.pins.size(); ++p) {
        const PlotScene::PinCurve &pin = scene.pins[p];
        surface.setLineStyle(HrfPlot::pinStyle(p));
        if (p < layout.pins.size() && layout.pins[p]) {
            surface.setColor(Colors::lightPin);
            CurveStrokes::strokeRuns(surface, *layout.pins[p]);
        }
        surface.setColor(Colors::pin);
        if (p < layout.fits.size() && layout.fits[p]) {
            // Fitted: the model as a solid line through the file's points,
            // drawn as dots, so that where the two part shows.
            surface.setLineStyle(LineStyle::Solid);
            CurveStrokes::strokeRuns(surface, *layout.fits[p]);
            CurveStrokes::fillDots(surface, layout.geometry, pin.times, pin.values);
            continue;
        }
        CurveStrokes::strokePolyline(surface, layout.geometry, pin.times, pin.values);
        surface.setLineStyle(LineStyle::Solid);
    }
}

void drawCurves(Surface &surface, const PlotScene &scene, const PlotGeometry &geometry) {
    for (const ModelCurve &curve : kModelCurves) {
        if (!(scene.shown.*curve.shown)) continue;
        surface.setColor(curve.color);
        drawSampled(surface, scene, geometry, [&](std::size_t i) { return curve.value(scene.samples[i]); });
    }
}

void drawDerivatives(Surface &surface, const PlotScene &scene, const PlotGeometry &geometry) {
    struct Derivative {
        bool shown;
        std::span<const float> values;
        Color color;
        LineStyle style;
    };
    const Derivative derivatives[] = {
        {scene.showTimeDerivative, scene.timeDerivative, Colors::magenta, LineStyle::Dashed},
        {scene.showDispersionDerivative, scene.dispersionDerivative, Colors::orange, LineStyle::DashDot},
    };
    for (const Derivative &d : derivatives) {
        if (!d.shown || d.values.size() != scene.samples.size()) continue;
        surface.setColor(d.color);
        surface.setLineStyle(d.style);
        // Drawn exactly as the curves are, as lines or as dots.
        drawSampled(surface, scene, geometry, [&](std::size_t i) { return d.values[i]; });
        surface.setLineStyle(LineStyle::Solid);
    }
}

void drawSampleMark(Surface &surface, const PlotScene &scene, const PlotGeometry &geometry) {
    if (!scene.markedSample || *scene.markedSample >= scene.samples.size()) return;
    const ResponseSample &sample = scene.samples[*scene.markedSample];
    for (const ModelCurve &curve : kModelCurves) {
        if (!(scene.shown.*curve.shown)) continue;
        const ViewPoint centre{geometry.xForTime(sample.time), geometry.yForValue(curve.value(sample))};
        surface.setColor(curve.color);
        surface.strokeEllipse({centre.x - kMarkRadius, centre.y - kMarkRadius, 2 * kMarkRadius, 2 * kMarkRadius});
    }
}

} // namespace

namespace HrfPlot {

PlotGeometry draw(Surface &surface, const PlotScene &scene, const ViewRect &bounds, double pixelsPerPoint) {
    // Filling a large view takes about as long as its continuous curves:
    // they are worked out meanwhile.
    std::future<PlotLayout> pending = PlotLayout::start(scene, bounds, pixelsPerPoint);
    surface.setColor(Colors::white);
    surface.fillRect(bounds);

    const PlotLayout layout = pending.get();
    const PlotGeometry &geometry = layout.geometry;
    PlotAxes::drawFrameAndAxes(surface, geometry, bounds);
    PlotAxes::drawTimeTicks(surface, geometry);
    PlotAxes::drawValueTicks(surface, geometry);
    drawContinuous(surface, layout);
    drawPins(surface, scene, layout);
    drawCurves(surface, scene, geometry);
    drawDerivatives(surface, scene, geometry);
    drawSampleMark(surface, scene, geometry);
    return geometry;
}

std::vector<LegendEntry> legendOf(const PlotScene &scene) {
    std::vector<LegendEntry> entries;
    const char *const names[] = {"Response", "Undershoot (negated)", "HRF"};
    for (std::size_t k = 0; k < std::size(kModelCurves); ++k)
        if (scene.shown.*kModelCurves[k].shown) entries.push_back({names[k], kModelCurves[k].color});
    if (scene.showTimeDerivative) entries.push_back({"Time derivative", Colors::magenta, LineStyle::Dashed});
    if (scene.showDispersionDerivative)
        entries.push_back({"Dispersion derivative", Colors::orange, LineStyle::DashDot});
    for (std::size_t p = 0; p < scene.pins.size(); ++p)
        entries.push_back({"Pin " + std::to_string(p + 1), Colors::pin, pinStyle(p)});
    return entries;
}

PlotFrame::Titles axisTitles() { return {"Time (s)", "Response (arbitrary units)"}; }

LineStyle pinStyle(std::size_t index) {
    constexpr LineStyle styles[] = {LineStyle::Dashed, LineStyle::Dotted, LineStyle::DashDot, LineStyle::LongDash};
    return styles[index % std::size(styles)];
}

} // namespace HrfPlot
