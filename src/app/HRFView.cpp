#include "app/HRFView.h"

#include "widgets/CheckBox.h"
#include "model/ContinuousHrf.h"
#include "model/HrfDerivatives.h"
#include "widgets/FloatField.h"
#include "model/Parameter.h"
#include "plot/PainterSurface.h"
#include "plot/PlotGeometry.h"
#include "plot/Readout.h"
#include "widgets/ReadoutField.h"
#include "widgets/Stepper.h"
#include "plot/StraightRun.h"
#include "plot/TickSeries.h"

#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

constexpr const char *kReadoutFontFamily = "Courier";
constexpr int kReadoutFontPointSize = 10;

constexpr float kTimeTickAbove = 30.0f;
constexpr float kTimeTickBelow = 20.0f;
constexpr float kTimeLabelBelow = 7.0f;
constexpr float kValueTickLeft = 45.0f;
constexpr float kValueTickRight = 55.0f;
constexpr float kValueLabelX = 18.0f;
constexpr float kValueLabelRaise = 26.0f;
constexpr float kDotSize = 3.0f;
// The ring that marks the sample the read-out describes.
constexpr float kMarkRadius = 4.5f;
// How far, in points, a point of a continuous curve may lie from the straight
// segment drawn in its place: well under what antialiasing can show.
constexpr float kContinuousTolerance = 0.05f;
// The continuous curves take at most this many columns (an 8K screen at 2x).
constexpr double kMaxContinuousColumns = 16384.0;
// From this many points of continuous curves on, a redraw works out its layout
// on another thread while it fills the background; below it, starting a
// thread would cost more than it saves.
constexpr std::size_t kParallelLayoutPoints = 4096;

constexpr float kFirstTimeTick = 1.0f;
constexpr float kTimeTickStep = 1.0f;
constexpr float kFirstTimeLabel = 5.0f;
constexpr float kTimeLabelStep = 5.0f;
// Value counters start at the floats nearest 0.01 and 0.05 and step in double.
constexpr float kFirstValueTick = 0.01f;
constexpr float kFirstValueLabel = 0.05f;
constexpr double kValueTickStep = 0.01;
constexpr double kValueLabelStep = 0.05;
constexpr double kValueBoundMargin = 0.01;

constexpr int kDotsMode = CheckBox::kOff;
constexpr int kLinesMode = CheckBox::kOn;

// A check box that is not connected reads as off.
int stateOf(const CheckBox *box) { return box ? box->state() : CheckBox::kOff; }

std::string format(const char *pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

void setIfConnected(FloatControl *control, float value) {
    if (control) control->setFloatValue(value);
}

} // namespace

HRFView::HRFView(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

HRFView::~HRFView() = default;

void HRFView::setOutlets(const Outlets &connected) { outlets = connected; }

void HRFView::awakeFromNib() {
    response = std::make_unique<HRF>();
    responseArray.clear();
    sampledParameters_.reset();

    QFont readoutFont(kReadoutFontFamily, kReadoutFontPointSize);
    // Where no Courier is installed, any fixed-pitch face stands in.
    readoutFont.setStyleHint(QFont::TypeWriter);
    readoutFont.setFixedPitch(true);
    for (ReadoutField *field : {outlets.timeCoord, outlets.hrfCoord, outlets.responseCoord, outlets.undershootCoord})
        if (field) field->setFont(readoutFont);

    if (acceptsFirstResponder()) setFocus(Qt::OtherFocusReason);
    updateValues();
}

void HRFView::updateValues() {
    if (!response) return;
    for (const ParameterInfo &row : kParameters)
        setIfConnected(outlets.fields[parameterIndex(row.id)], response->get(row.id));
    for (const ParameterInfo &row : kParameters)
        setIfConnected(outlets.steppers[parameterIndex(row.id)], response->get(row.id));
    update();
    emit parametersChanged();
}

void HRFView::setParameters(const HRF &values) {
    if (!response) return;
    for (const ParameterInfo &row : kParameters) response->set(row.id, values.get(row.id));
    updateValues();
}

void HRFView::parameterChanged(Parameter parameter, FloatControl *sender) {
    if (!response || !sender) return;
    response->set(parameter, sender->floatValue());
    updateValues();
}

void HRFView::linesEnableStatus() { update(); }
void HRFView::responseEnableStatus() { update(); }
void HRFView::undershootEnableStatus() { update(); }
void HRFView::hrfEnableStatus() { update(); }

void HRFView::trChanged(FloatControl *sender) { parameterChanged(Parameter::Tr, sender); }
void HRFView::kernelChanged(FloatControl *sender) { parameterChanged(Parameter::KernelLength, sender); }
void HRFView::onsetChanged(FloatControl *sender) { parameterChanged(Parameter::Onset, sender); }
void HRFView::responseDelayChanged(FloatControl *sender) { parameterChanged(Parameter::ResponseDelay, sender); }
void HRFView::responseDispersionChanged(FloatControl *sender) {
    parameterChanged(Parameter::ResponseDispersion, sender);
}
void HRFView::undershootDelayChanged(FloatControl *sender) { parameterChanged(Parameter::UndershootDelay, sender); }
void HRFView::undershootDispersionChanged(FloatControl *sender) {
    parameterChanged(Parameter::UndershootDispersion, sender);
}
void HRFView::ratioChanged(FloatControl *sender) { parameterChanged(Parameter::Ratio, sender); }

void HRFView::trStepper(FloatControl *sender) { parameterChanged(Parameter::Tr, sender); }
void HRFView::kernelLengthStepper(FloatControl *sender) { parameterChanged(Parameter::KernelLength, sender); }
void HRFView::onsetTimeStepper(FloatControl *sender) { parameterChanged(Parameter::Onset, sender); }
void HRFView::responseDelayStepper(FloatControl *sender) { parameterChanged(Parameter::ResponseDelay, sender); }
void HRFView::responseDispersionStepper(FloatControl *sender) {
    parameterChanged(Parameter::ResponseDispersion, sender);
}
void HRFView::undershootDelayStepper(FloatControl *sender) { parameterChanged(Parameter::UndershootDelay, sender); }
void HRFView::undershootDispersionStepper(FloatControl *sender) {
    parameterChanged(Parameter::UndershootDispersion, sender);
}
void HRFView::ratioStepper(FloatControl *sender) { parameterChanged(Parameter::Ratio, sender); }

void HRFView::resetValues() {
    if (!response) return;
    // The same values a new model starts with, written into the same model.
    for (const ParameterInfo &row : kParameters) response->set(row.id, row.defaultValue);
    updateValues();
}

// ---- Redraw -----------------------------------------------------------------

void HRFView::refreshSamples() {
    if (!response) {
        responseArray.clear();
        timeDerivative_.clear();
        dispersionDerivative_.clear();
        return;
    }
    std::array<std::uint32_t, kParameterCount> parameters{};
    for (const ParameterInfo &row : kParameters)
        parameters[parameterIndex(row.id)] = std::bit_cast<std::uint32_t>(response->get(row.id));
    // The same parameters give an equal list, so an unchanged model is not sampled again.
    if (sampledParameters_ != parameters) {
        responseArray = response->calculateHRF();
        sampledParameters_ = parameters;
    }
    // The derivatives cost two more samplings: only while one is shown.
    if ((showTimeDerivative_ || showDispersionDerivative_) && derivedParameters_ != parameters) {
        SampledDerivatives derivatives = sampledDerivatives(*response);
        timeDerivative_ = std::move(derivatives.time);
        dispersionDerivative_ = std::move(derivatives.dispersion);
        derivedParameters_ = parameters;
    }
}

const std::vector<ResponseSample> &HRFView::currentSamples() {
    refreshSamples();
    return responseArray;
}

void HRFView::installTrackingArea(const ViewRect &bounds) {
    trackingAreas_.clear();
    trackingAreas_.push_back({bounds, kTrackingOptions});
}

namespace {

// The times of the continuous curves: columns points from 0 to the kernel length.
double columnTime(std::size_t i, std::size_t columns, float kernelLength) {
    return static_cast<double>(kernelLength) * static_cast<double>(i) / static_cast<double>(columns - 1);
}

// A curve as the points drawn: runs of view points, each a joined line; a
// point that cannot be drawn (a value that is not a number) falls between two
// runs, so it leaves a gap, never a line to infinity.
using Runs = std::vector<std::vector<ViewPoint>>;

// The points of a curve sampled at every pixel column, thinned: a stretch of
// points that all lie within the tolerance of one straight segment becomes
// that segment (a smooth curve at every column is mostly such stretches). No
// kept point moves, and none left out lies farther than the tolerance from
// the line drawn.
Runs thinnedRuns(const PlotGeometry &geometry, std::span<const float> times, std::span<const float> values,
                 float tolerance) {
    Runs runs;
    std::vector<ViewPoint> kept;  // the points of the current run drawn to
    ViewPoint last{};             // the last point of the stretch after them,
    bool hasLast = false;         // not kept yet
    StraightRun stretch;
    auto endRun = [&] {
        if (hasLast) kept.push_back(last);
        if (kept.size() >= 2) runs.push_back(std::move(kept));
        kept.clear();
        hasLast = false;
    };
    for (std::size_t i = 0; i < times.size() && i < values.size(); ++i) {
        const ViewPoint point{geometry.xForTime(times[i]), geometry.yForValue(values[i])};
        if (!(times[i] >= 0.0f && std::isfinite(point.x) && std::isfinite(point.y))) {
            endRun();
            continue;
        }
        if (kept.empty()) {
            kept.push_back(point);
            continue;
        }
        // The stretch so far ends at its last point; the new point may extend
        // it when every point of the stretch stays near the longer segment.
        if (hasLast && !stretch.admits(kept.back(), point)) {
            kept.push_back(last);
            stretch = StraightRun();
        }
        stretch.add(kept.back(), point, tolerance);
        last = point;
        hasLast = true;
    }
    endRun();
    return runs;
}

void strokeRuns(Surface &surface, const Runs &runs) {
    for (const std::vector<ViewPoint> &run : runs)
        for (std::size_t i = 1; i < run.size(); ++i) surface.strokeLine(run[i], run[i - 1]);
}

} // namespace

struct HRFView::Layout {
    PlotGeometry geometry;
    // The continuous response, undershoot and HRF; absent where one is not drawn.
    std::array<std::optional<Runs>, 3> continuous;
    // Each pin's continuous curve; absent for pins of points, and while the
    // continuous curves are off.
    std::vector<std::optional<Runs>> pins;
};

void HRFView::drawRect(Surface &surface) {
    const ViewRect bounds{0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())};
    refreshSamples();
    // Filling a large view takes about as long as its continuous curves:
    // they are worked out meanwhile.
    std::future<Layout> layout = startLayout(bounds, devicePixelRatioF());

    surface.setColor(Colors::white);
    surface.fillRect(bounds);
    installTrackingArea(bounds);

    const PlotGeometry geometry = drawPlot(surface, bounds, std::move(layout));
    rangeX = geometry.rangeX;
    rangeY = geometry.rangeY;
    scaleX = geometry.scaleX;
    scaleY = geometry.scaleY;
}

void HRFView::renderPlot(Surface &surface, float width, float height, double pixelsPerPoint) {
    const ViewRect bounds{0.0f, 0.0f, width, height};
    refreshSamples();
    std::future<Layout> layout = startLayout(bounds, pixelsPerPoint);
    surface.setColor(Colors::white);
    surface.fillRect(bounds);
    drawPlot(surface, bounds, std::move(layout));
}

HRFView::ShownCurves HRFView::shownCurves() const {
    return {stateOf(outlets.responseEnable) == CheckBox::kOn, stateOf(outlets.undershootEnable) == CheckBox::kOn,
            stateOf(outlets.hrfEnable) == CheckBox::kOn};
}

HRFView::Layout HRFView::layOut(const ViewRect &bounds, std::size_t columns, ShownCurves shown) const {
    const float kernel = response ? response->kernelLength() : 0.0f;
    // Evaluated once, for the range and for the drawing, at the same columns.
    const bool continuous = showContinuous_ && columns >= 2;
    const double step = continuous ? columnTime(1, columns, kernel) : 0.0;
    std::vector<ContinuousSample> curve;
    if (continuous && response) {
        curve.resize(columns);
        ContinuousHrf(*response).evaluate(0.0, step, curve);
    }
    // The pinned models' continuous curves: empty for pins of points.
    std::vector<std::vector<ContinuousSample>> pinCurves(pins_.size());
    for (std::size_t p = 0; continuous && p < pins_.size(); ++p) {
        if (!pins_[p].model) continue;
        pinCurves[p].resize(columns);
        ContinuousHrf(*pins_[p].model).evaluate(0.0, step, pinCurves[p]);
    }
    Layout layout;
    layout.geometry = PlotGeometry::fit(responseArray, kernel, bounds.width, bounds.height,
                                        extrasExtent(curve, pinCurves, shown));
    layout.pins.resize(pins_.size());
    if (!continuous) return layout;

    // One of the curves' values as the points drawn.
    std::vector<float> times(columns), values(columns);
    using Value = double (*)(const ContinuousSample &);
    auto thinned = [&](const std::vector<ContinuousSample> &samples, Value value) -> std::optional<Runs> {
        if (samples.size() < 2) return std::nullopt;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            times[i] = static_cast<float>(samples[i].time);
            values[i] = static_cast<float>(value(samples[i]));
        }
        return thinnedRuns(layout.geometry, times, values, kContinuousTolerance);
    };
    const std::pair<bool, Value> layers[] = {
        {shown.response, [](const ContinuousSample &s) { return s.response; }},
        {shown.undershoot, [](const ContinuousSample &s) { return -s.undershoot; }},
        {shown.hrf, [](const ContinuousSample &s) { return s.hrf; }},
    };
    for (std::size_t k = 0; k < std::size(layers); ++k)
        if (layers[k].first) layout.continuous[k] = thinned(curve, layers[k].second);
    for (std::size_t p = 0; p < pins_.size(); ++p)
        layout.pins[p] = thinned(pinCurves[p], [](const ContinuousSample &s) { return s.hrf; });
    return layout;
}

std::future<HRFView::Layout> HRFView::startLayout(const ViewRect &bounds, double pixelsPerPoint) const {
    const ShownCurves shown = shownCurves();
    // The continuous curves need the time scale to know how many columns to
    // take, and the value range needs their values: the plain geometry gives
    // the first, and the layout the second. The time scale needs no samples,
    // so this fit takes none.
    const float kernel = response ? response->kernelLength() : 0.0f;
    const std::size_t columns =
        continuousColumns(PlotGeometry::fit({}, kernel, bounds.width, bounds.height), pixelsPerPoint);
    auto work = [this, bounds, columns, shown] { return layOut(bounds, columns, shown); };
    if (showContinuous_ && response) {
        std::size_t curves = std::size_t{shown.response} + shown.undershoot + shown.hrf;
        for (const Pin &pin : pins_) curves += pin.model.has_value();
        if (columns * curves >= kParallelLayoutPoints) {
            try {
                return std::async(std::launch::async, work);
            } catch (const std::system_error &) {
                // No thread to be had: worked out when it is taken, as below.
            }
        }
    }
    return std::async(std::launch::deferred, work);
}

PlotGeometry HRFView::drawPlot(Surface &surface, const ViewRect &bounds, std::future<Layout> pending) const {
    const Layout layout = pending.get();
    const PlotGeometry &geometry = layout.geometry;
    drawFrameAndAxes(surface, geometry, bounds);
    drawTimeTicks(surface, geometry);
    drawValueTicks(surface, geometry);
    drawContinuous(surface, layout);
    drawPins(surface, layout);
    drawCurves(surface, geometry);
    drawDerivatives(surface, geometry);
    drawSampleMark(surface, geometry);
    return geometry;
}

void HRFView::drawFrameAndAxes(Surface &surface, const PlotGeometry &geometry, const ViewRect &bounds) const {
    surface.setColor(Colors::gray);
    surface.strokeRect(bounds);
    surface.strokeLine({PlotGeometry::kLeftOffset, bounds.height}, {PlotGeometry::kLeftOffset, 0.0f});
    const float zeroY = geometry.zeroY();
    surface.strokeLine({0.0f, zeroY}, {bounds.width, zeroY});
}

void HRFView::drawTimeTicks(Surface &surface, const PlotGeometry &geometry) const {
    const float lift = geometry.zeroLift();
    const TickSeries::Thinning thinning{geometry.scaleX, surface.resolution()};
    surface.setColor(Colors::tick);
    TickSeries::forEachTime(kFirstTimeTick, kTimeTickStep, geometry.rangeX, thinning, [&](float t) {
        const float x = geometry.xForTime(t);
        surface.strokeLine({x, lift + kTimeTickAbove}, {x, lift + kTimeTickBelow});
    });
    surface.startLabelSeries();
    TickSeries::forEachTime(kFirstTimeLabel, kTimeLabelStep, geometry.rangeX, thinning, [&](float t) {
        const std::string text = format("%2.0f", static_cast<double>(t));
        const double width = surface.measureText(text).width;
        const float x = static_cast<float>(static_cast<double>(geometry.xForTime(t)) + -0.5 * width);
        surface.drawText(text, {x, lift + kTimeLabelBelow});
    });
}

void HRFView::drawValueTicks(Surface &surface, const PlotGeometry &geometry) const {
    const float lift = geometry.zeroLift();
    auto tick = [&](float v) {
        const float y = geometry.yForValueTick(v);
        surface.strokeLine({kValueTickLeft, y}, {kValueTickRight, y});
    };
    auto label = [&](float v) {
        const std::string text = format("%0.2f", static_cast<double>(v));
        const double height = surface.measureText(text).height;
        const float raised = lift + kValueLabelRaise;
        const float offset = geometry.scaleY * v;
        const double y = static_cast<double>(raised) + -0.5 * height + static_cast<double>(offset);
        surface.drawText(text, {kValueLabelX, static_cast<float>(y)});
    };

    // Each direction's bound is computed once, in double precision.
    const double above = static_cast<double>(geometry.maxY) + kValueBoundMargin;
    const double below = static_cast<double>(geometry.minY) - kValueBoundMargin;
    const TickSeries::Thinning thinning{geometry.scaleY, surface.resolution()};
    surface.setColor(Colors::tick);
    TickSeries::forEachValue(kFirstValueTick, kValueTickStep, above, thinning, tick);
    surface.startLabelSeries();
    TickSeries::forEachValue(kFirstValueLabel, kValueLabelStep, above, thinning, label);
    surface.setColor(Colors::tick);
    TickSeries::forEachValue(-kFirstValueTick, -kValueTickStep, below, thinning, tick);
    // The labels below zero continue the value axis's series: at a small
    // scale, -0.05 would otherwise be drawn over 0.05.
    TickSeries::forEachValue(-kFirstValueLabel, -kValueLabelStep, below, thinning, label);
}

template <typename ValueAt>
void HRFView::drawSampled(Surface &surface, const PlotGeometry &geometry, ValueAt valueAt) const {
    const int mode = stateOf(outlets.linesEnable);
    ViewPoint previous;
    for (std::size_t i = 0; i < responseArray.size(); ++i) {
        const float time = responseArray[i].time;
        if (time < 0.0f) continue;
        const ViewPoint point{geometry.xForTime(time), geometry.yForValue(valueAt(i))};
        if (mode == kDotsMode) {
            surface.fillRect({point.x, point.y, kDotSize, kDotSize});
        } else if (mode == kLinesMode) {
            if (i != 0) surface.strokeLine(point, previous);
            previous = point;
        }
    }
}

void HRFView::drawCurves(Surface &surface, const PlotGeometry &geometry) const {
    struct Curve {
        const CheckBox *enable;
        Color color;
        float (*value)(const ResponseSample &);
    };
    const Curve curves[] = {
        {outlets.responseEnable, Colors::response, [](const ResponseSample &s) { return s.response; }},
        {outlets.undershootEnable, Colors::undershoot, [](const ResponseSample &s) { return -s.undershoot; }},
        {outlets.hrfEnable, Colors::hrf, [](const ResponseSample &s) { return s.hrf; }},
    };
    for (const Curve &curve : curves) {
        if (stateOf(curve.enable) != CheckBox::kOn) continue;
        surface.setColor(curve.color);
        drawSampled(surface, geometry, [&](std::size_t i) { return curve.value(responseArray[i]); });
    }
}


void HRFView::drawSampleMark(Surface &surface, const PlotGeometry &geometry) const {
    if (!markSample_ || !readoutIndex_ || *readoutIndex_ >= responseArray.size()) return;
    const ResponseSample &sample = responseArray[*readoutIndex_];
    struct Mark {
        const CheckBox *enable;
        Color color;
        float value;
    };
    const Mark marks[] = {
        {outlets.responseEnable, Colors::red, sample.response},
        {outlets.undershootEnable, Colors::blue, -sample.undershoot},
        {outlets.hrfEnable, Colors::green, sample.hrf},
    };
    for (const Mark &mark : marks) {
        if (stateOf(mark.enable) != CheckBox::kOn) continue;
        const ViewPoint centre{geometry.xForTime(sample.time), geometry.yForValue(mark.value)};
        surface.setColor(mark.color);
        surface.strokeEllipse({centre.x - kMarkRadius, centre.y - kMarkRadius, 2 * kMarkRadius, 2 * kMarkRadius});
    }
}

// ---- Optional layers ---------------------------------------------------------

void HRFView::setShowContinuous(bool on) {
    showContinuous_ = on;
    update();
}

void HRFView::setShowTimeDerivative(bool on) {
    showTimeDerivative_ = on;
    update();
}

void HRFView::setShowDispersionDerivative(bool on) {
    showDispersionDerivative_ = on;
    update();
}

bool HRFView::pinCurrent() {
    if (!response) return false;
    refreshSamples();
    Pin pin;
    pin.model = *response;
    pin.times.reserve(responseArray.size());
    pin.values.reserve(responseArray.size());
    for (const ResponseSample &sample : responseArray) {
        pin.times.push_back(sample.time);
        pin.values.push_back(sample.hrf);
    }
    return addPin(std::move(pin));
}

bool HRFView::addPin(Pin pin) {
    if (pins_.size() >= kMaxPins) return false;
    pins_.push_back(std::move(pin));
    update();
    emit pinsChanged();
    return true;
}

void HRFView::removePin(std::size_t index) {
    if (index >= pins_.size()) return;
    pins_.erase(pins_.begin() + static_cast<std::ptrdiff_t>(index));
    update();
    emit pinsChanged();
}

void HRFView::clearPins() {
    if (pins_.empty()) return;
    pins_.clear();
    update();
    emit pinsChanged();
}

LineStyle HRFView::pinStyle(std::size_t index) {
    constexpr LineStyle styles[] = {LineStyle::Dashed, LineStyle::Dotted, LineStyle::DashDot, LineStyle::LongDash};
    return styles[index % std::size(styles)];
}

std::size_t HRFView::continuousColumns(const PlotGeometry &geometry, double pixelsPerPoint) {
    const double width = static_cast<double>(geometry.rangeX) * static_cast<double>(geometry.scaleX) * pixelsPerPoint;
    // Tested so that NaN fails; a time axis wider than any screen is cut.
    if (!(width >= 1.0)) return 0;
    return static_cast<std::size_t>(std::min(std::ceil(width), kMaxContinuousColumns)) + 1;
}

PlotGeometry::Extent HRFView::extrasExtent(std::span<const ContinuousSample> curve,
                                           std::span<const std::vector<ContinuousSample>> pinCurves,
                                           ShownCurves shown) const {
    PlotGeometry::Extent extent;
    for (const ContinuousSample &point : curve) {
        if (shown.response) extent.include(static_cast<float>(point.response));
        if (shown.undershoot) extent.include(static_cast<float>(-point.undershoot));
        if (shown.hrf) extent.include(static_cast<float>(point.hrf));
    }
    if (showTimeDerivative_)
        for (float v : timeDerivative_) extent.include(v);
    if (showDispersionDerivative_)
        for (float v : dispersionDerivative_) extent.include(v);
    for (const Pin &pin : pins_) {
        for (std::size_t i = 0; i < pin.values.size(); ++i)
            if (pin.times[i] >= 0.0f) extent.include(pin.values[i]);
    }
    for (const std::vector<ContinuousSample> &pinCurve : pinCurves)
        for (const ContinuousSample &point : pinCurve) extent.include(static_cast<float>(point.hrf));
    return extent;
}

void HRFView::drawPolyline(Surface &surface, const PlotGeometry &geometry, std::span<const float> times,
                           std::span<const float> values) const {
    // Joined where both ends can be drawn: a value that is not a number
    // leaves a gap, never a line to infinity.
    std::optional<ViewPoint> previous;
    for (std::size_t i = 0; i < times.size() && i < values.size(); ++i) {
        const ViewPoint point{geometry.xForTime(times[i]), geometry.yForValue(values[i])};
        if (!(times[i] >= 0.0f && std::isfinite(point.x) && std::isfinite(point.y))) {
            previous.reset();
            continue;
        }
        if (previous) surface.strokeLine(point, *previous);
        previous = point;
    }
}

void HRFView::drawContinuous(Surface &surface, const Layout &layout) const {
    constexpr Color colors[] = {Colors::lightRed, Colors::lightBlue, Colors::lightGreen};
    for (std::size_t k = 0; k < layout.continuous.size(); ++k) {
        if (!layout.continuous[k]) continue;
        surface.setColor(colors[k]);
        strokeRuns(surface, *layout.continuous[k]);
    }
}

void HRFView::drawPins(Surface &surface, const Layout &layout) const {
    for (std::size_t p = 0; p < pins_.size(); ++p) {
        const Pin &pin = pins_[p];
        surface.setLineStyle(pinStyle(p));
        if (p < layout.pins.size() && layout.pins[p]) {
            surface.setColor(Colors::lightPin);
            strokeRuns(surface, *layout.pins[p]);
        }
        surface.setColor(Colors::pin);
        drawPolyline(surface, layout.geometry, pin.times, pin.values);
        surface.setLineStyle(LineStyle::Solid);
    }
}

void HRFView::drawDerivatives(Surface &surface, const PlotGeometry &geometry) const {
    struct Derivative {
        bool shown;
        const std::vector<float> &values;
        Color color;
        LineStyle style;
    };
    const Derivative derivatives[] = {
        {showTimeDerivative_, timeDerivative_, Colors::magenta, LineStyle::Dashed},
        {showDispersionDerivative_, dispersionDerivative_, Colors::orange, LineStyle::DashDot},
    };
    for (const Derivative &d : derivatives) {
        if (!d.shown || d.values.size() != responseArray.size()) continue;
        surface.setColor(d.color);
        surface.setLineStyle(d.style);
        // Drawn exactly as the curves are, as lines or as dots.
        drawSampled(surface, geometry, [&](std::size_t i) { return d.values[i]; });
        surface.setLineStyle(LineStyle::Solid);
    }
}

void HRFView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    PainterSurface surface(painter, static_cast<float>(width()), static_cast<float>(height()));
    drawRect(surface);
}

// ---- Pointer read-out --------------------------------------------------------

void HRFView::mouseMoved(ViewPoint location) {
    refreshSamples();
    const std::optional<std::size_t> nearest = Readout::nearestSample(responseArray, scaleX, location.x);
    if (!nearest) return;
    showReadout(*nearest);
}

void HRFView::showReadout(std::size_t index) {
    if (index >= responseArray.size()) return;
    const ResponseSample &sample = responseArray[index];
    readoutIndex_ = index;

    if (outlets.timeCoord) {
        outlets.timeCoord->setTextColor(Colors::gray);
        outlets.timeCoord->setStringValue(QString::fromStdString(Readout::timeText(sample.time)));
    }
    auto show = [](ReadoutField *field, const CheckBox *enable, const std::string &text) {
        if (!field) return;
        if (stateOf(enable) == CheckBox::kOn) {
            field->setTextColor(Colors::gray);
            field->setStringValue(QString::fromStdString(text));
        } else {
            field->setTextColor(Colors::white);
        }
    };
    show(outlets.responseCoord, outlets.responseEnable, Readout::responseText(sample.response));
    show(outlets.undershootCoord, outlets.undershootEnable, Readout::undershootText(sample.undershoot));
    show(outlets.hrfCoord, outlets.hrfEnable, Readout::hrfText(sample.hrf));
    if (markSample_) update();
}

void HRFView::mouseExited() {
    for (ReadoutField *field : {outlets.timeCoord, outlets.hrfCoord, outlets.responseCoord, outlets.undershootCoord})
        if (field) field->setTextColor(Colors::white);
    readoutIndex_.reset();
    if (markSample_) update();
}

void HRFView::setMarkSample(bool on) {
    markSample_ = on;
    update();
}

void HRFView::keyPressEvent(QKeyEvent *event) {
    refreshSamples();
    const std::size_t count = responseArray.size();
    const std::size_t last = count == 0 ? 0 : count - 1;
    std::optional<std::size_t> target;
    switch (event->key()) {
    case Qt::Key_Left:
        target = readoutIndex_ ? (*readoutIndex_ == 0 ? 0 : std::min(*readoutIndex_ - 1, last)) : 0;
        break;
    case Qt::Key_Right:
        target = readoutIndex_ ? std::min(*readoutIndex_ + 1, last) : 0;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = last;
        break;
    case Qt::Key_Escape:
        if (!readoutIndex_) {
            QWidget::keyPressEvent(event);
            return;
        }
        mouseExited();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (count != 0) showReadout(*target);
    event->accept();
}

bool HRFView::pointerIsTracked(ViewPoint location) const {
    if (!isActiveWindow()) return false;
    // Pixel rows 0 to height - 1, counted downwards, lie at view heights
    // height down to 1: flipped to the view's y-up space, an area holds its
    // top edge and not its bottom one, while across it holds its left edge.
    for (const TrackingArea &area : trackingAreas_) {
        const ViewRect &r = area.rect;
        if (location.x >= r.x && location.x < r.x + r.width && location.y > r.y && location.y <= r.y + r.height)
            return true;
    }
    return false;
}

void HRFView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF position = event->position();
    const ViewPoint location{static_cast<float>(position.x()), static_cast<float>(height() - position.y())};
    if (pointerIsTracked(location)) mouseMoved(location);
}

void HRFView::leaveEvent(QEvent *) {
    if (!trackingAreas_.empty() && isActiveWindow()) mouseExited();
}
