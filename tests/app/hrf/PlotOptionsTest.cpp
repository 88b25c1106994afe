// The plot's optional marks and the keyboard read-out. Every option is off at
// start, and with all of them off the picture is the plain plot.

#include "model/ContinuousHrf.h"
#include "model/SampledCurveMetrics.h"
#include "model/SinglePrecision.h"
#include "support/Picture.h"
#include "plot/HrfPlot.h"
#include "plot/Readout.h"
#include "support/PlotRig.h"
#include "support/RecordingSurface.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class PlotOptionsTest : public ::testing::Test {
protected:
    RecordingSurface draw() {
        RecordingSurface surface;
        rig.view.drawRect(surface);
        return surface;
    }
    std::vector<std::string> readoutTexts() {
        std::vector<std::string> texts;
        for (ReadoutField *field : {&rig.timeCoord, &rig.responseCoord, &rig.undershootCoord, &rig.hrfCoord})
            texts.push_back(field->stringValue().toStdString() + (field->isShown() ? "" : " hidden"));
        return texts;
    }
    void key(Qt::Key key) { QTest::keyClick(&rig.view, key); }

    PlotRig rig;
};

} // namespace

// Left, Right, Home and End fill the read-out exactly as the pointer over
// that sample does; Escape hides it as leaving the plot does.
TEST_F(PlotOptionsTest, KeysWalkTheReadoutAsThePointerWould) {
    draw();
    const auto &samples = rig.view.sampleList();
    ASSERT_EQ(samples.size(), 16u);
    auto pointerTexts = [&](std::size_t i) {
        rig.view.mouseMoved({50 + samples[i].time * rig.view.plotScaleX(), 100});
        return readoutTexts();
    };

    key(Qt::Key_Right);  // nothing shown yet: the first sample
    EXPECT_EQ(rig.view.readoutSample(), 0u);
    const auto first = readoutTexts();
    EXPECT_EQ(first, pointerTexts(0));
    struct Step { Qt::Key key; std::size_t expected; };
    const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_End, 15},
                          {Qt::Key_Right, 15}, {Qt::Key_Home, 0}, {Qt::Key_Left, 0}};
    for (const Step &step : steps) {
        key(step.key);
        ASSERT_EQ(rig.view.readoutSample(), step.expected);
        const auto byKey = readoutTexts();
        EXPECT_EQ(byKey, pointerTexts(step.expected)) << step.expected;
    }

    key(Qt::Key_Escape);
    EXPECT_FALSE(rig.view.readoutSample());
    for (const std::string &text : readoutTexts()) EXPECT_TRUE(text.ends_with(" hidden")) << text;
}

TEST_F(PlotOptionsTest, KeysOnAnEmptyListDoNothing) {
    rig.set(Parameter::Tr, 40);  // no samples
    draw();
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End}) key(k);
    EXPECT_FALSE(rig.view.readoutSample());
    EXPECT_EQ(rig.timeCoord.stringValue(), QString());
}

// With Mark sample on, a ring marks the read-out's sample on each shown curve,
// and only while the read-out is shown; off, the picture has no ring.
TEST_F(PlotOptionsTest, MarkSampleRingsTheReadoutSampleOnEachShownCurve) {
    using Op = RecordingSurface::Op;
    draw();
    rig.view.showReadout(3);
    EXPECT_TRUE(Picture(draw()).calls(Op::StrokeEllipse, Colors::red).empty()) << "off at start";

    rig.view.setMarkSample(true);
    rig.undershootEnable.setState(CheckBox::kOff);
    const Picture picture(draw());
    const auto &sample = rig.view.sampleList()[3];
    const auto red = picture.calls(Op::StrokeEllipse, Colors::red);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_TRUE(picture.calls(Op::StrokeEllipse, Colors::blue).empty()) << "hidden curve, no ring";
    EXPECT_EQ(picture.calls(Op::StrokeEllipse, Colors::green).size(), 1u);
    // The ring is centred on the sample's point of the curve.
    const float x = 50 + sample.time * rig.view.plotScaleX();
    EXPECT_FLOAT_EQ(red[0].rect.x + red[0].rect.width / 2, x);

    rig.view.mouseExited();
    EXPECT_TRUE(Picture(draw()).calls(Op::StrokeEllipse, Colors::red).empty()) << "gone with the read-out";
}

// The continuous curve is drawn beneath the samples in a lighter tint, one
// point per device pixel column, and the value range holds its true peak,
// which the 2 s samples miss.
TEST_F(PlotOptionsTest, TheContinuousCurveLiesBeneathAndFitsTheRange) {
    using Op = RecordingSurface::Op;
    draw();
    const float plainScale = rig.view.plotScaleY();
    rig.view.setShowContinuous(true);
    const Picture picture(draw());
    const auto &order = picture.colorOrder();
    const auto at = [&](const Color &c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    EXPECT_LT(at(Colors::lightGreen), at(Colors::red)) << "beneath the sampled curves";
    // 450 points wide, time axis 400 points: 401 columns. Runs of columns that
    // lie on one straight segment (within 0.05 point) are drawn as that
    // segment, so fewer segments are drawn, but every column's point lies on
    // the drawn line.
    const auto green = picture.lines(Colors::lightGreen);
    ASSERT_FALSE(green.empty());
    EXPECT_LT(green.size(), 400u);
    EXPECT_EQ(green.front().to.x, 50.0f);
    EXPECT_EQ(green.back().from.x, 450.0f);
    for (std::size_t i = 1; i < green.size(); ++i) EXPECT_EQ(green[i].to, green[i - 1].from) << "one joined line";
    ASSERT_TRUE(picture.zeroLine());
    const float zeroY = picture.zeroLine()->from.y;
    const ContinuousHrf hrf(rig.view.model());
    for (int column = 0; column <= 400; ++column) {
        const float x = 50.0f + static_cast<float>(column);
        const float y = zeroY + static_cast<float>(hrf.hrf(32.0 * column / 400)) * rig.view.plotScaleY();
        for (const auto &segment : green) {
            if (x < segment.to.x || x > segment.from.x) continue;
            // The distance from the column's point to the segment's line.
            const double dx = segment.from.x - segment.to.x, dy = segment.from.y - segment.to.y;
            const double px = x - segment.to.x, py = y - segment.to.y;
            const double length = std::hypot(dx, dy);
            EXPECT_LE(length > 0 ? std::abs(px * dy - py * dx) / length : std::hypot(px, py), 0.06) << "column " << column;
            break;
        }
    }
    EXPECT_EQ(picture.lines(Colors::green).size(), 15u) << "the samples are drawn as before";
    // The range now reaches the curves' true extremes (the response peaks at
    // 0.1755 near 5 s, which the samples at 4 and 6 s miss) at the columns' times.
    const ContinuousHrf curve(rig.view.model());
    float top = 0, bottom = 0;
    for (int i = 0; i <= 400; ++i) {
        const ContinuousSample s = curve.at(32.0 * i / 400);
        for (double v : {s.response, -s.undershoot, s.hrf}) {
            top = std::max(top, static_cast<float>(v));
            bottom = std::min(bottom, static_cast<float>(v));
        }
    }
    EXPECT_GT(top, 0.1754f);
    EXPECT_LT(rig.view.plotScaleY(), plainScale);
    EXPECT_FLOAT_EQ(rig.view.plotScaleY(), 200.0f / (top - bottom));
    EXPECT_TRUE(picture.calls(Op::SetLineStyle, Colors::lightGreen).empty()) << "solid";
}

// Values that are not numbers leave gaps, never lines to infinity.
TEST_F(PlotOptionsTest, ContinuousCurvesLeaveGapsWhereValuesAreNotNumbers) {
    rig.set(Parameter::ResponseDispersion, 0);
    rig.view.setShowContinuous(true);
    rig.view.setShowTimeDerivative(true);
    rig.view.document().pinCurrent();
    const Picture picture(draw());
    for (const Color &c : {Colors::lightRed, Colors::lightBlue, Colors::lightGreen, Colors::pin, Colors::lightPin})
        for (const auto &line : picture.lines(c))
            EXPECT_TRUE(std::isfinite(line.from.x) && std::isfinite(line.from.y) && std::isfinite(line.to.x) &&
                        std::isfinite(line.to.y));
    EXPECT_FALSE(picture.lines(Colors::lightBlue).empty()) << "the undershoot is still defined";
}

// Derivatives are dashed in their own colours and sampled like the HRF; pins
// are grey, each with its own dash pattern, and both widen the range.
TEST_F(PlotOptionsTest, DerivativesAndPinsAreDashedAndFitTheRange) {
    using Op = RecordingSurface::Op;
    rig.view.document().pinCurrent();
    rig.set(Parameter::ResponseDelay, 3);  // the pin now peaks higher than the current HRF
    rig.view.document().pinCurrent();
    rig.view.setShowTimeDerivative(true);
    rig.view.setShowDispersionDerivative(true);
    RecordingSurface surface;
    rig.view.drawRect(surface);
    const Picture picture(surface);
    EXPECT_EQ(picture.lines(Colors::magenta).size(), 15u);
    EXPECT_EQ(picture.lines(Colors::orange).size(), 15u);
    EXPECT_EQ(picture.lines(Colors::pin).size(), 30u) << "two pins of 15 segments";
    std::vector<LineStyle> styles;
    for (const auto &call : surface.calls())
        if (call.op == Op::SetLineStyle && call.style != LineStyle::Solid) styles.push_back(call.style);
    EXPECT_EQ(styles, (std::vector<LineStyle>{HrfPlot::pinStyle(0), HrfPlot::pinStyle(1), LineStyle::Dashed,
                                              LineStyle::DashDot}));
    EXPECT_NE(HrfPlot::pinStyle(0), HrfPlot::pinStyle(1));

    // Every drawn point lies inside the view: the range holds them all.
    for (const Color &c : {Colors::magenta, Colors::orange, Colors::pin})
        for (const auto &line : picture.lines(c)) {
            EXPECT_GE(line.from.y, 0.0f);
            EXPECT_LE(line.from.y, 250.0f);
        }

    rig.view.document().removePin(0);
    EXPECT_EQ(rig.view.document().pins().size(), 1u);
    rig.view.document().clearPins();
    rig.view.setShowTimeDerivative(false);
    rig.view.setShowDispersionDerivative(false);
    const Picture plain(draw());
    EXPECT_TRUE(plain.lines(Colors::pin).empty());
    EXPECT_TRUE(plain.lines(Colors::magenta).empty());
}

// A file's curve whose values are beyond single precision (and the fit
// scaled to them) leaves the range to the rest: its infinite points are gaps,
// its finite ones are drawn, and the current HRF keeps its scale.
TEST_F(PlotOptionsTest, AFilesValuesBeyondSinglePrecisionAreGaps) {
    using Op = RecordingSurface::Op;
    draw();
    const float plainScale = rig.view.plotScaleY();
    Pin pin;
    pin.label = "huge.csv";
    const std::vector<double> times{0, 2, 4, 6, 8, 10};
    const std::vector<double> values{0, 1e300, 3e300, 1e40, -0.01, 0};
    pin.times = SharedFloats(std::vector<float>(times.begin(), times.end()));
    for (double v : values) pin.values.push_back(single_precision::nearest(v));
    pin.file = FileCurve{times, values, measureSampledCurve(times, values), std::nullopt};
    ASSERT_TRUE(rig.view.document().addPin(std::move(pin)));
    ScaledHrf fit;
    for (const ParameterInfo &row : kParameters) fit.parameters[parameterIndex(row.id)] = row.defaultValue;
    fit.scale = 1e300;
    ASSERT_TRUE(rig.view.document().setPinFit(0, fit));
    const Picture picture(draw());
    EXPECT_FLOAT_EQ(rig.view.plotScaleY(), plainScale);
    // With a fit the file's points are dots: the three finite ones. The fit's
    // line is infinite but where it is 0, so it draws nothing.
    const auto dots = picture.calls(Op::FillRect, Colors::pin);
    ASSERT_EQ(dots.size(), 3u);
    for (const auto &dot : dots) EXPECT_TRUE(std::isfinite(dot.rect.y)) << dot.rect.x;
    EXPECT_TRUE(picture.lines(Colors::pin).empty());
    EXPECT_FALSE(picture.lines(Colors::green).empty());
}

// After a parameter change a shown read-out shows the new values: of the same
// sample when a key chose it, of the sample now under the pointer when the
// pointer did. A read-out whose sample is gone is hidden.
TEST_F(PlotOptionsTest, TheReadoutFollowsAParameterChange) {
    draw();
    for (int i = 0; i < 3; ++i) key(Qt::Key_Right);
    ASSERT_EQ(rig.view.readoutSample(), 2u);
    rig.set(Parameter::ResponseDelay, 5.0f);
    const auto &samples = rig.view.sampleList();
    EXPECT_EQ(rig.view.readoutSample(), 2u) << "a key's sample keeps its index";
    EXPECT_EQ(readoutTexts(), (std::vector<std::string>{Readout::timeText(samples[2].time),
                                                        Readout::responseText(samples[2].response),
                                                        Readout::undershootText(samples[2].undershoot),
                                                        Readout::hrfText(samples[2].hrf)}));
    rig.set(Parameter::KernelLength, 4.0f);  // two samples: index 2 is gone
    EXPECT_FALSE(rig.view.readoutSample());
    for (const std::string &text : readoutTexts()) EXPECT_TRUE(text.ends_with(" hidden")) << text;

    rig.set(Parameter::KernelLength, 32.0f);
    draw();
    const float x = 50 + 10 * rig.view.plotScaleX();  // over time 10, sample 5 at a TR of 2
    rig.view.mouseMoved({x, 100});
    ASSERT_EQ(rig.view.readoutSample(), 5u);
    rig.set(Parameter::Tr, 1.0f);
    EXPECT_EQ(rig.view.readoutSample(), 10u) << "the pointer's sample is the one under it";
    EXPECT_EQ(rig.timeCoord.stringValue().toStdString(), Readout::timeText(10.0f));
    EXPECT_EQ(rig.hrfCoord.stringValue().toStdString(), Readout::hrfText(rig.view.sampleList()[10].hrf));
    rig.set(Parameter::KernelLength, 16.0f);  // the time axis doubles its scale: time 5 lies under the pointer
    EXPECT_EQ(rig.view.readoutSample(), 5u);
    EXPECT_EQ(rig.timeCoord.stringValue().toStdString(), Readout::timeText(5.0f));
}
