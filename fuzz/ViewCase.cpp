#include "ViewCase.h"

#include "support/FloatBits.h"
#include "model/HRF.h"
#include "plot/PainterSurface.h"
#include "plot/Readout.h"
#include "support/RecordingSurface.h"
#include "support/ReferenceModel.h"
#include "Require.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

// The painter's image is small: it clips whatever the view's size, and the
// drawing code behind it runs the same.
constexpr int kImageSide = 64;
constexpr std::size_t kKeptCalls = 4096;

// Records as a screen would see it: dense tick series are thinned, so inputs
// with enormous axes are checked as quickly as they are drawn.
class ScreenResolutionRecorder : public RecordingSurface {
public:
    ScreenResolutionRecorder() : RecordingSurface(6.0, 14.0, kKeptCalls) {}
    double resolution() const override { return 0.25; }
};

// Passes every call on to each of its surfaces, measuring and thinning as
// the first does, and counts the rings: one redraw reaches the recorder and
// the painter at once, and the sample marks need no redraw of their own.
class FanOut : public Surface {
public:
    explicit FanOut(std::initializer_list<Surface *> surfaces) : surfaces_(surfaces) {}
    std::size_t rings() const { return rings_; }

    void setColor(const Color &color) override { each(&Surface::setColor, color); }
    void fillRect(const ViewRect &rect) override { each(&Surface::fillRect, rect); }
    void strokeRect(const ViewRect &rect) override { each(&Surface::strokeRect, rect); }
    void strokeLine(ViewPoint from, ViewPoint to) override { each(&Surface::strokeLine, from, to); }
    void strokeEllipse(const ViewRect &rect) override {
        ++rings_;
        each(&Surface::strokeEllipse, rect);
    }
    void setLineStyle(LineStyle style) override { each(&Surface::setLineStyle, style); }
    TextSize measureText(const std::string &text) override {
        for (std::size_t i = 1; i < surfaces_.size(); ++i) surfaces_[i]->measureText(text);
        return surfaces_.front()->measureText(text);
    }
    void drawText(const std::string &text, ViewPoint lowerLeft) override { each(&Surface::drawText, text, lowerLeft); }
    void startLabelSeries() override { each(&Surface::startLabelSeries); }
    double resolution() const override { return surfaces_.front()->resolution(); }

private:
    template <typename... Parameters, typename... Arguments>
    void each(void (Surface::*call)(Parameters...), const Arguments &...arguments) {
        for (Surface *surface : surfaces_) (surface->*call)(arguments...);
    }

    std::vector<Surface *> surfaces_;
    std::size_t rings_ = 0;
};

std::size_t expectedSampleCount(const HRF &model) {
    const std::int64_t count = ReferenceModel::sampleCount(model.kernelLength(), model.tr());
    return static_cast<std::size_t>(std::min<std::int64_t>(count, HRF::kMaxSamples));
}

// Each parameter through its text field's action, as typing it would.
void applyParameters(PlotRig &w, const std::array<float, kParameterCount> &parameters) {
    for (const ParameterInfo &row : kParameters) {
        const std::size_t i = parameterIndex(row.id);
        w.fields[i].setFloatValue(parameters[i]);
        w.view.parameterChanged(row.id, &w.fields[i]);
    }
}

// Pins the HRF of the parameters: taken, with the parameters and the very
// samples of the list, while there is room; refused, changing nothing, once
// kMaxPins are pinned.
void pinAndCheck(PlotRig &w, const std::array<float, kParameterCount> &parameters) {
    // All eight at once, as opening a file does: one refresh, not eight.
    HRF values;
    for (const ParameterInfo &row : kParameters) values.set(row.id, parameters[parameterIndex(row.id)]);
    w.view.setParameters(values);
    const std::size_t before = w.view.document().pins().size();
    const bool taken = w.view.document().pinCurrent();
    require(taken == (before < HrfDocument::kMaxPins), "a pin is taken exactly while there is room");
    require(w.view.document().pins().size() == before + (taken ? 1 : 0), "a pin adds one pin or none");
    if (!taken) return;
    const Pin &pin = w.view.document().pins().back();
    require(pin.model.has_value(), "a pinned HRF keeps its parameters");
    for (const ParameterInfo &row : kParameters)
        require(sameBits(pin.model->get(row.id), parameters[parameterIndex(row.id)]), "a pin has its parameters");
    const std::vector<ResponseSample> &samples = w.view.sampleList();
    require(samples.size() == expectedSampleCount(*pin.model), "a pin is sampled like the plot");
    require(pin.times.size() == samples.size() && pin.values.size() == samples.size(), "a pin has every sample");
    for (std::size_t i = 0; i < samples.size(); ++i)
        require(sameBits(pin.times[i], samples[i].time) && sameBits(pin.values[i], samples[i].hrf),
                "a pin holds the HRF's samples");
}

// A redraw with Mark sample on rings the read-out's sample on each curve
// that is on, and nothing while no read-out is shown; with it off, nothing.
std::size_t expectedRings(const PlotRig &w) {
    const std::optional<std::size_t> index = w.view.readoutSample();
    if (!index) return 0;
    require(*index < w.view.sampleList().size(), "the read-out's sample is in the list");
    if (!w.view.marksSample()) return 0;
    std::size_t rings = 0;
    for (const CheckBox *box : {&w.responseEnable, &w.undershootEnable, &w.hrfEnable})
        if (box->state() == CheckBox::kOn) ++rings;
    return rings;
}

void checkParameters(const PlotRig &w, const std::array<float, kParameterCount> &parameters) {
    for (std::size_t row = 0; row < kParameterCount; ++row) {
        const float value = parameters[row];
        require(sameBits(w.view.model().get(kParameters[row].id), value), "parameter reaches the model unchanged");
        require(sameBits(w.fields[row].floatValue(), value), "field shows the parameter");
        // A stepper holds a double; a NaN's payload need not survive the trip.
        require(sameOrBothNaN(w.steppers[row].floatValue(), value), "stepper holds the parameter");
    }
}

void checkReadout(const PlotRig &w, const ResponseSample &sample) {
    require(w.timeCoord.isShown() && w.timeCoord.textColor() == Colors::gray, "time read-out shown in grey");
    require(w.timeCoord.stringValue() == QString::fromStdString(Readout::timeText(sample.time)), "time text");
    struct Row {
        const CheckBox &box;
        const ReadoutField &field;
        std::string text;
    };
    const Row rows[] = {
        {w.responseEnable, w.responseCoord, Readout::responseText(sample.response)},
        {w.undershootEnable, w.undershootCoord, Readout::undershootText(sample.undershoot)},
        {w.hrfEnable, w.hrfCoord, Readout::hrfText(sample.hrf)},
    };
    for (const Row &row : rows) {
        if (row.box.state() == CheckBox::kOn) {
            require(row.field.isShown() && row.field.textColor() == Colors::gray, "enabled read-out shown in grey");
            require(row.field.stringValue() == QString::fromStdString(row.text), "read-out text");
        } else {
            require(!row.field.isShown(), "disabled read-out hidden");
        }
    }
}

void moveAndCheck(PlotRig &w, ViewPoint location) {
    const QString before = w.timeCoord.stringValue();
    const bool wasShown = w.timeCoord.isShown();
    w.view.mouseMoved(location);
    const std::vector<ResponseSample> &samples = w.view.sampleList();
    const auto nearest = Readout::nearestSample(samples, w.view.plotGeometry().timeMap(), location.x);
    if (!nearest) {
        require(w.timeCoord.stringValue() == before && w.timeCoord.isShown() == wasShown,
                "an empty list leaves the read-out alone");
        return;
    }
    require(*nearest < samples.size(), "nearest sample inside the list");
    checkReadout(w, samples[*nearest]);
}

void leaveAndCheck(PlotRig &w) {
    const ReadoutField *const readouts[] = {&w.timeCoord, &w.hrfCoord, &w.responseCoord, &w.undershootCoord};
    QString texts[std::size(readouts)];
    for (std::size_t i = 0; i < std::size(readouts); ++i) texts[i] = readouts[i]->stringValue();
    w.view.mouseExited();
    for (std::size_t i = 0; i < std::size(readouts); ++i) {
        require(!readouts[i]->isShown(), "leaving hides the read-out");
        require(readouts[i]->stringValue() == texts[i], "leaving keeps the text");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

void ViewCase::run() const {
    PlotRig rig(width, height);
    drive(rig);
}

void ViewCase::runOn(PlotRig &rig) const {
    rig.restart(width, height);
    drive(rig);
}

void ViewCase::drive(PlotRig &w) const {
    for (std::size_t i = 0; i < kCheckBoxes.size(); ++i) (w.*kCheckBoxes[i]).setState(boxStates[i]);
    for (std::size_t i = 0; i < options.size(); ++i) (w.view.*PlotRig::kViewOptions[i].set)(options[i]);
    for (const std::array<float, kParameterCount> &pin : pins) pinAndCheck(w, pin);
    require(w.view.document().pins().size() == std::min(pins.size(), HrfDocument::kMaxPins), "pins up to the limit are kept");

    applyParameters(w, parameters);
    checkParameters(w, parameters);

    ScreenResolutionRecorder recorder;
    QImage image(kImageSide, kImageSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    PainterSurface surface(painter, static_cast<float>(width), static_cast<float>(height));
    {
        FanOut both{&recorder, &surface};
        w.view.drawRect(both);
        require(both.rings() == expectedRings(w), "one ring for each curve shown at the marked sample");
    }
    require(w.view.sampleList().size() == expectedSampleCount(w.view.model()), "sample count");
    const ViewRect bounds{0, 0, static_cast<float>(width), static_cast<float>(height)};
    require(recorder.calls().size() >= 2 && recorder.calls()[1].rect == bounds, "background fills the bounds");
    require(w.view.trackedBounds() == bounds, "the pointer is followed over the bounds drawn");

    for (const PointerEvent &event : pointer) {
        if (event.leaves)
            leaveAndCheck(w);
        else
            moveAndCheck(w, event.location);
    }

    // A sample the pointer left marked is drawn again, rings and all.
    if (w.view.marksSample() && w.view.readoutSample()) {
        FanOut painted{&surface};
        w.view.drawRect(painted);
        require(painted.rings() == expectedRings(w), "one ring for each curve shown at the marked sample");
    }
}
