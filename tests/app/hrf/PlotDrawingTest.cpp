#include "app/hrf/DocumentPlot.h"
#include "plot/PainterSurface.h"
#include "support/Picture.h"
#include "support/DocumentRecording.h"
#include "support/PlotRig.h"
#include "support/RecordingSurface.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Op = RecordingSurface::Op;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A plot view with its own controls, 450 x 250, at the defaults.
class PlotViewTest : public ::testing::Test {
protected:
    RecordingSurface draw() {
        RecordingSurface surface;
        view.drawRect(surface);
        return surface;
    }

    // Sends a parameter through the same action a text field would.
    void set(PlotRig::Action action, float value) { rig.set(action, value); }

    PlotRig rig;
    HRFView &view = rig.view;
    CheckBox &lines = rig.linesEnable;
    CheckBox &responseBox = rig.responseEnable;
    CheckBox &undershootBox = rig.undershootEnable;
    CheckBox &hrfBox = rig.hrfEnable;
    ReadoutField &timeField = rig.timeCoord;
    ReadoutField &responseField = rig.responseCoord;
    ReadoutField &undershootField = rig.undershootCoord;
    ReadoutField &hrfField = rig.hrfCoord;
};

TEST_F(PlotViewTest, DefaultPicture) {
    const Picture picture(draw());
    // The order is the behaviour here: white first, the curves over the axes.
    const std::vector<Color> order = {Colors::white, Colors::gray, Colors::tick, Colors::tick, Colors::tick,
                                      Colors::red,   Colors::blue, Colors::green};
    EXPECT_EQ(picture.colorOrder(), order);

    EXPECT_EQ(picture.drawnIn(Colors::white).size(), 1u);
    ASSERT_EQ(picture.fills(Colors::white).size(), 1u);
    EXPECT_EQ(picture.fills(Colors::white)[0].rect, (ViewRect{0, 0, 450, 250}));

    EXPECT_EQ(picture.calls(Op::StrokeRect, Colors::gray).size(), 1u);
    EXPECT_EQ(picture.lines(Colors::gray).size(), 2u);
    ASSERT_TRUE(picture.valueAxis());
    EXPECT_EQ(picture.valueAxis()->from, (ViewPoint{50, 250}));
    EXPECT_EQ(picture.valueAxis()->to, (ViewPoint{50, 0}));
    ASSERT_TRUE(picture.zeroLine());
    const float zeroY = picture.zeroLine()->from.y;

    EXPECT_EQ(picture.timeTicks().size(), 32u);
    EXPECT_EQ(Picture::texts(picture.timeLabels()), (std::vector<std::string>{" 5", "10", "15", "20", "25", "30"}));
    int above = 0, below = 0;
    for (const auto &tick : picture.valueTicks()) (tick.from.y > zeroY ? above : below) += 1;
    EXPECT_EQ(above, 17);
    EXPECT_EQ(below, 2);
    EXPECT_EQ(Picture::texts(picture.valueLabels()), (std::vector<std::string>{"0.05", "0.10", "0.15"}));

    for (const Color &curve : {Colors::red, Colors::blue, Colors::green}) {
        EXPECT_EQ(picture.lines(curve).size(), 15u);
        EXPECT_EQ(picture.drawnIn(curve).size(), 15u) << "a curve is its segments and nothing else";
    }
    EXPECT_EQ(view.plotScaleX(), 12.5f);
    EXPECT_EQ(view.plotRangeX(), 32.0f);
    EXPECT_EQ(view.sampleList().size(), 16u);
}

TEST_F(PlotViewTest, PositionsFollowTheGeometry) {
    const Picture picture(draw());
    const auto &samples = view.sampleList();
    const float minY = -samples[8].undershoot;  // the undershoot's deepest point, negated
    const float scaleY = view.plotScaleY();
    const float lift = -minY * scaleY;

    // Time tick at 1, the time label for 5 centred by its measured width (2 characters of 6).
    ASSERT_FALSE(picture.timeTicks().empty());
    EXPECT_EQ(picture.timeTicks()[0].from, (ViewPoint{12.5f + 50, lift + 30}));
    EXPECT_EQ(picture.timeTicks()[0].to, (ViewPoint{12.5f + 50, lift + 20}));
    const auto firstLabel = picture.firstText(" 5");
    ASSERT_TRUE(firstLabel);
    EXPECT_EQ(firstLabel->from, (ViewPoint{5 * 12.5f + 50 - 6, lift + 7}));

    // The first value tick above zero and the first label, centred on its tick plus one point.
    const float zeroY = lift + 25;
    ASSERT_FALSE(picture.valueTicks().empty());
    EXPECT_EQ(picture.valueTicks()[0].from, (ViewPoint{45, zeroY + 0.01f * scaleY}));
    EXPECT_EQ(picture.valueTicks()[0].to, (ViewPoint{55, zeroY + 0.01f * scaleY}));
    const auto valueLabel = picture.firstText("0.05");
    ASSERT_TRUE(valueLabel);
    const float expectedY = static_cast<float>(static_cast<double>(lift + 26) - 7.0 + scaleY * 0.05f);
    EXPECT_EQ(valueLabel->from, (ViewPoint{18, expectedY}));

    // Each segment runs from a sample back to the one before it; the undershoot is drawn negated.
    ASSERT_FALSE(picture.lines(Colors::blue).empty());
    const auto segment = picture.lines(Colors::blue)[0];
    EXPECT_EQ(segment.from, (ViewPoint{2 * 12.5f + 50, (-samples[1].undershoot - minY) * scaleY + 25}));
    EXPECT_EQ(segment.to, (ViewPoint{50, (0 - minY) * scaleY + 25}));
}

TEST_F(PlotViewTest, TimeAxisFollowsTheKernelLength) {
    struct Case { float kernel; std::size_t ticks; std::vector<std::string> labels; };
    const Case cases[] = {
        {4.5f, 4, {}}, {5, 5, {" 5"}}, {10, 10, {" 5", "10"}}, {kNaN, 0, {}},
    };
    for (const Case &c : cases) {
        set(&HRFView::trChanged, 0.5f);
        set(&HRFView::kernelChanged, c.kernel);
        const Picture picture(draw());
        EXPECT_EQ(picture.timeTicks().size(), c.ticks) << c.kernel;
        EXPECT_EQ(Picture::texts(picture.timeLabels()), c.labels) << c.kernel;
    }
}

TEST_F(PlotViewTest, EmptyListDrawsFrameAndOneTickEachWayAtNaNHeights) {
    set(&HRFView::trChanged, 40);
    const Picture picture(draw());
    EXPECT_TRUE(view.sampleList().empty());
    EXPECT_EQ(picture.colorOrder().size(), 8u);  // curve colours are still made current
    EXPECT_EQ(picture.calls(Op::StrokeRect, Colors::gray).size(), 1u);
    ASSERT_TRUE(picture.valueAxis());
    EXPECT_EQ(picture.valueAxis()->from, (ViewPoint{50, 250}));
    ASSERT_TRUE(picture.zeroLine());
    EXPECT_TRUE(std::isnan(picture.zeroLine()->from.y));  // the time axis
    EXPECT_EQ(picture.timeTicks().size(), 32u);  // the kernel still sets the time axis
    for (const auto &tick : picture.timeTicks()) EXPECT_TRUE(std::isnan(tick.from.y));
    ASSERT_EQ(picture.valueTicks().size(), 2u);
    for (const auto &tick : picture.valueTicks()) EXPECT_TRUE(std::isnan(tick.from.y));
    EXPECT_TRUE(picture.valueLabels().empty());
    for (const Color &curve : {Colors::red, Colors::blue, Colors::green}) EXPECT_TRUE(picture.drawnIn(curve).empty());
}

TEST_F(PlotViewTest, CurveModesFollowTheCheckBoxes) {
    struct Case { float tr, kernel; int linesState; std::size_t fills, segments; };
    const Case cases[] = {
        {2, 32, CheckBox::kOff, 16, 0},
        {2, 32, CheckBox::kOn, 0, 15},
        {2, 32, CheckBox::kMixed, 0, 0},
        {32, 32, CheckBox::kOff, 1, 0},   // one sample
        {32, 32, CheckBox::kOn, 0, 0},
        {-2, -32, CheckBox::kOff, 1, 0},  // every sample after the first has a negative time
        {-2, -32, CheckBox::kOn, 0, 0},
    };
    for (const Case &c : cases) {
        set(&HRFView::trChanged, c.tr);
        set(&HRFView::kernelChanged, c.kernel);
        lines.setState(c.linesState);
        const Picture picture(draw());
        for (const Color &curve : {Colors::red, Colors::blue, Colors::green}) {
            EXPECT_EQ(picture.fills(curve).size(), c.fills) << c.tr << " " << c.linesState;
            EXPECT_EQ(picture.lines(curve).size(), c.segments) << c.tr;
        }
    }
    // A dot's lower-left corner is the sample's point.
    lines.setState(CheckBox::kOff);
    set(&HRFView::trChanged, 2);
    set(&HRFView::kernelChanged, 32);
    const Picture picture(draw());
    ASSERT_FALSE(picture.fills(Colors::red).empty());
    const auto dot = picture.fills(Colors::red)[0];
    EXPECT_EQ(dot.rect.x, 50.0f);
    EXPECT_EQ(dot.rect.width, 3.0f);
    EXPECT_EQ(dot.rect.height, 3.0f);
}

TEST_F(PlotViewTest, CurveCheckBoxesHideTheirCurves) {
    undershootBox.setState(CheckBox::kOff);
    hrfBox.setState(CheckBox::kMixed);
    const Picture picture(draw());
    EXPECT_FALSE(picture.drawnIn(Colors::red).empty());
    for (const Color &hidden : {Colors::blue, Colors::green}) {
        EXPECT_TRUE(picture.drawnIn(hidden).empty());
        EXPECT_EQ(std::count(picture.colorOrder().begin(), picture.colorOrder().end(), hidden), 0)
            << "a hidden curve's colour is not even made current";
    }
}

TEST_F(PlotViewTest, RedrawIsRepeatableAndFollowsThePointerOverTheView) {
    EXPECT_FALSE(view.trackedBounds());
    const auto first = draw();
    const auto second = draw();
    ASSERT_EQ(first.calls().size(), second.calls().size());
    for (std::size_t i = 0; i < first.calls().size(); ++i) {
        EXPECT_EQ(first.calls()[i].op, second.calls()[i].op);
        EXPECT_EQ(first.calls()[i].from, second.calls()[i].from);
        EXPECT_EQ(first.calls()[i].rect, second.calls()[i].rect);
    }
    ASSERT_TRUE(view.trackedBounds());
    EXPECT_EQ(*view.trackedBounds(), (ViewRect{0, 0, 450, 250}));
}

TEST_F(PlotViewTest, ExtremeParametersStillEnd) {
    set(&HRFView::ratioChanged, 0);  // infinite undershoot
    EXPECT_FALSE(draw().calls().empty());
    set(&HRFView::ratioChanged, 6);
    set(&HRFView::kernelChanged, kInf);
    EXPECT_FALSE(draw().calls().empty());
    set(&HRFView::kernelChanged, 32);
    set(&HRFView::responseDispersionChanged, 0);
    EXPECT_FALSE(draw().calls().empty());
}

// Kernels of millions of seconds and values in the thousands once took a
// screen redraw millions of draws (a minute for a kernel of 1e30 s). Dense
// series are thinned to what a screen can show, while a recording surface
// still sees every member.
TEST_F(PlotViewTest, DenseAxesCostAScreenOnlyWhatItCanShow) {
    class ScreenLike : public RecordingSurface {
    public:
        ScreenLike() : RecordingSurface(6, 14, 0) {}
        double resolution() const override { return 0.25; }
    };
    struct Case { float tr, kernel, ratio; };
    const Case cases[] = {
        {1, 1e30f, 6},  // time counter stalls at 2^24
        {1, 1e7f, 6},   // ten million time ticks, two million labels
        {2, 32, 1e-5f}, // undershoot in the thousands: a hundred thousand value ticks
    };
    for (const Case &c : cases) {
        set(&HRFView::trChanged, c.tr);
        set(&HRFView::kernelChanged, c.kernel);
        set(&HRFView::ratioChanged, c.ratio);
        lines.setState(CheckBox::kMixed);  // no curves: count the axes alone
        ScreenLike screen;
        view.drawRect(screen);
        EXPECT_LT(screen.callCount(), 30000u) << c.kernel << " " << c.ratio;
    }

    // The recording surface gets every value tick down to about -1650.
    RecordingSurface every(6, 14, 0);
    view.drawRect(every);
    EXPECT_GT(every.callCount(), 160000u);
}

// Long kernels on a screen: the 1 s ticks and the 5 s labels cannot be told
// apart there, so each series moves to a round step (1, 2 or 5 times a power
// of ten) that the screen shows, and no label comes near the value axis. The
// default kernel keeps the series it always had; a recording surface, which
// has no resolution, still gets every member.
TEST_F(PlotViewTest, LongKernelsGetRoundTimeStepsOnAScreen) {
    class ScreenLike : public RecordingSurface {
    public:
        ScreenLike() : RecordingSurface(6, 14) {}
        double resolution() const override { return 0.25; }
    };
    auto isRound = [](double step) {
        const double decade = std::pow(10.0, std::floor(std::log10(step * (1 + 1e-6))));
        for (const double multiple : {1.0, 2.0, 5.0})
            if (std::fabs(step - multiple * decade) <= 1e-6 * step) return true;
        return false;
    };
    struct Case { float kernel; std::vector<std::string> firstLabels; };
    const Case cases[] = {
        {32, {" 5", "10", "15"}},
        {1000, {"100", "200", "300"}},
        {12345, {"2000", "4000", "6000"}},
        {1e30f, {}},
    };
    for (const Case &c : cases) {
        set(&HRFView::trChanged, c.kernel > 1e6f ? 1e28f : 1.0f);
        set(&HRFView::kernelChanged, c.kernel);
        ScreenLike screen;
        view.drawRect(screen);
        const Picture picture(screen);
        const auto labels = picture.timeLabels();
        ASSERT_GE(labels.size(), 2u) << c.kernel;
        const std::vector<std::string> texts = Picture::texts(labels);
        if (!c.firstLabels.empty()) {
            EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3), c.firstLabels) << c.kernel;
        }
        const double step = std::stod(texts[1]) - std::stod(texts[0]);
        EXPECT_TRUE(isRound(step)) << c.kernel << ": " << step;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_GT(labels[i].from.x, 50 + 6) << c.kernel << ": " << texts[i] << " touches the value axis";
            if (i > 0) {
                EXPECT_GE(labels[i].from.x - labels[i - 1].from.x, 6.0 * (texts[i - 1].size() + 1)) << c.kernel;
            }
        }
        const auto ticks = picture.timeTicks();
        ASSERT_GE(ticks.size(), 2u) << c.kernel;
        for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i].from.x - ticks[i - 1].from.x, 3.0f) << c.kernel;
    }

    // Without a resolution the default picture is drawn call for call as before.
    set(&HRFView::trChanged, 2);
    set(&HRFView::kernelChanged, 32);
    ScreenLike screen;
    view.drawRect(screen);
    const Picture onScreen(screen);
    const Picture recorded(draw());
    EXPECT_EQ(Picture::texts(onScreen.timeLabels()), Picture::texts(recorded.timeLabels()));
    EXPECT_EQ(onScreen.timeTicks().size(), recorded.timeTicks().size());
}

// ---- Read-out -------------------------------------------------------------

TEST_F(PlotViewTest, ReadoutShowsTheNearestSample) {
    draw();
    view.mouseMoved({50 + 6 * 12.5f + 3, 100});
    EXPECT_EQ(timeField.stringValue(), "Time: 6.00");
    EXPECT_EQ(responseField.stringValue(), "Res:  0.161");
    EXPECT_EQ(undershootField.stringValue(), "Und: -0.000");
    EXPECT_EQ(hrfField.stringValue(), "HRF:  0.160");
    for (ReadoutField *field : {&timeField, &responseField, &undershootField, &hrfField}) {
        EXPECT_TRUE(field->isShown());
        EXPECT_EQ(field->textColor(), Colors::gray);
    }

    view.mouseMoved({10, 0});  // left of time 0, at any height
    EXPECT_EQ(timeField.stringValue(), "Time: 0.00");
    EXPECT_EQ(undershootField.stringValue(), "Und:-0.000");
    EXPECT_EQ(hrfField.stringValue(), "HRF: 0.000");

    view.mouseMoved({449, 249});
    EXPECT_EQ(timeField.stringValue(), "Time: 30.00");
}

TEST_F(PlotViewTest, ReadoutHidesFieldsWithoutTouchingTheirText) {
    draw();
    view.mouseMoved({125, 100});
    responseBox.setState(CheckBox::kOff);
    hrfBox.setState(CheckBox::kMixed);
    view.mouseMoved({150, 100});
    EXPECT_EQ(timeField.stringValue(), "Time: 8.00");
    EXPECT_EQ(responseField.stringValue(), "Res:  0.161");
    EXPECT_FALSE(responseField.isShown());
    EXPECT_TRUE(responseField.text().isEmpty()) << "a hidden field displays nothing";
    EXPECT_FALSE(hrfField.isShown());
    EXPECT_TRUE(undershootField.isShown());
    EXPECT_EQ(undershootField.textColor(), Colors::gray);

    view.mouseExited();
    for (ReadoutField *field : {&timeField, &responseField, &undershootField, &hrfField})
        EXPECT_FALSE(field->isShown());
    EXPECT_EQ(timeField.stringValue(), "Time: 8.00");

    // An empty list leaves every field as it was.
    set(&HRFView::trChanged, 40);
    view.mouseMoved({125, 100});
    EXPECT_EQ(timeField.stringValue(), "Time: 8.00");
    EXPECT_FALSE(timeField.isShown());
}

// Parameters whose arithmetic gives NaN: the read-out shows "nan", never "-nan".
TEST_F(PlotViewTest, ReadoutShowsNaNWithoutASign) {
    struct Case { PlotRig::Action action; float value; ReadoutField *field; const char *text; };
    const Case cases[] = {
        {&HRFView::responseDispersionChanged, 0, &responseField, "Res: nan"},
        {&HRFView::onsetChanged, kInf, &timeField, "Time: nan"},
    };
    for (const Case &c : cases) {
        set(c.action, c.value);
        draw();
        view.mouseMoved({50 + 6 * 12.5f, 100});
        EXPECT_EQ(c.field->stringValue(), c.text);
        view.resetValues();
    }
}

TEST_F(PlotViewTest, ReadoutFollowsParameterChangesAtTheNextMove) {
    draw();
    set(&HRFView::onsetChanged, 4);  // no redraw between: the move samples the model anew
    view.mouseMoved({50 + 6 * 12.5f, 100});
    EXPECT_EQ(responseField.stringValue(), "Res:  0.036");
}

// ---- The screen surface ---------------------------------------------------

TEST(PainterSurface, FlipsToDevicePixelsAndSurvivesNonFiniteInput) {
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterSurface surface(painter, 100, 100);
        surface.setColor(Colors::red);
        surface.fillRect({10, 20, 3, 3});  // view y 20..23 is device rows 77..79
        surface.setColor(Colors::blue);
        surface.strokeLine({0.5f, 90.5f}, {99.5f, 90.5f});  // device row 9
        surface.fillRect({kNaN, 5, 3, 3});
        surface.fillRect({5, kInf, 3, 3});
        surface.strokeLine({kNaN, 1}, {2, 3});
        surface.strokeLine({1, 1}, {kInf, -kInf});
        surface.strokeLine({-1e30f, 50}, {1e30f, 50.5f});
        surface.strokeRect({kNaN, kNaN, 10, 10});
        surface.drawText("nan", {kNaN, 10});
    }
    EXPECT_EQ(image.pixelColor(11, 78), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 77), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(12, 79), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(11, 76), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(11, 21), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 9), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

} // namespace

// Each named action of a text field and of a stepper reaches its own
// parameter and no other.
TEST(NamedActions, EachReachesItsOwnParameter) {
    struct Case {
        PlotRig::Action field;
        PlotRig::Action stepper;
        Parameter parameter;
    };
    const Case cases[] = {
        {&HRFView::trChanged, &HRFView::trStepper, Parameter::Tr},
        {&HRFView::kernelChanged, &HRFView::kernelLengthStepper, Parameter::KernelLength},
        {&HRFView::onsetChanged, &HRFView::onsetTimeStepper, Parameter::Onset},
        {&HRFView::responseDelayChanged, &HRFView::responseDelayStepper, Parameter::ResponseDelay},
        {&HRFView::responseDispersionChanged, &HRFView::responseDispersionStepper, Parameter::ResponseDispersion},
        {&HRFView::undershootDelayChanged, &HRFView::undershootDelayStepper, Parameter::UndershootDelay},
        {&HRFView::undershootDispersionChanged, &HRFView::undershootDispersionStepper,
         Parameter::UndershootDispersion},
        {&HRFView::ratioChanged, &HRFView::ratioStepper, Parameter::Ratio},
    };
    for (const Case &c : cases) {
        for (const PlotRig::Action action : {c.field, c.stepper}) {
            PlotRig rig;
            rig.set(action, 123.5f);
            for (const ParameterInfo &row : kParameters) {
                const float expected = row.id == c.parameter ? 123.5f : row.defaultValue;
                EXPECT_EQ(rig.view.model().get(row.id), expected) << parameterInfo(c.parameter).key << " / " << row.key;
                EXPECT_EQ(rig.fields[parameterIndex(row.id)].floatValue(), expected);
                EXPECT_EQ(rig.steppers[parameterIndex(row.id)].floatValue(), expected);
            }
        }
    }
}

namespace {

// Where a one-point pen covers two device pixels (a 200 % screen), curves are
// stroked as separate segments, which Qt rasterises far faster than a
// polyline: the picture must stay that of the polyline, dashes included.
TEST(PainterSurface, CurvesAtTwiceTheResolutionLookAsPolylinesDo) {
    constexpr int kWidth = 300, kHeight = 150;
    std::vector<ViewPoint> curve;
    for (int i = 0; i <= 60; ++i) {
        const float x = float(i);
        curve.push_back({10.0f + 4.5f * x, 75.0f + 60.0f * std::sin(0.12f * x) * std::exp(-0.02f * x)});
    }
    auto image = [] {
        QImage image(2 * kWidth, 2 * kHeight, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::white);
        return image;
    };
    for (const LineStyle style :
         {LineStyle::Solid, LineStyle::Dashed, LineStyle::Dotted, LineStyle::DashDot, LineStyle::LongDash}) {
        SCOPED_TRACE(static_cast<int>(style));
        QImage drawn = image(), polyline = image();
        {
            QPainter painter(&drawn);
            PainterSurface surface(painter, kWidth, kHeight);
            surface.setColor(Colors::green);
            surface.setLineStyle(style);
            for (std::size_t i = 1; i < curve.size(); ++i) surface.strokeLine(curve[i], curve[i - 1]);
        }
        {
            QPainter painter(&polyline);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(PainterSurface::linePen(PainterSurface::toQColor(Colors::green), style));
            QPolygonF points;
            for (const ViewPoint &p : curve) points << QPointF(p.x, kHeight - p.y);
            painter.drawPolyline(points);
        }
        int inked = 0, different = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = polyline.pixel(x, y);
                if (a != qRgb(255, 255, 255) || b != qRgb(255, 255, 255)) ++inked;
                if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                    std::abs(qBlue(a) - qBlue(b)) > 64)
                    ++different;
            }
        EXPECT_GT(inked, 1000) << "the curve is drawn";
        EXPECT_LT(different, inked / 50) << "of " << inked << " pixels inked";
    }
}

// At one device pixel to a point the screen hands curves and rings to Qt as
// they are, and labels as glyphs shaped once; what it sets up around them (a
// clip to the device, which lets Qt's stroker skip clipping each run of
// pixels) and the shaped glyphs must not move a pixel.
// The picture is compared with the same polyline, ellipse and text drawn on a
// bare painter: every line style, opaque and half-transparent, a curve that
// runs off the view, in a window that shifts the view by whole pixels.
TEST(PainterSurface, AtOnePixelToAPointCurvesRingsAndLabelsAreQtsOwn) {
    constexpr int kWidth = 300, kHeight = 150;
    std::vector<ViewPoint> curve;
    for (int i = 0; i <= 70; ++i) {
        const float x = float(i);
        curve.push_back({-12.0f + 4.7f * x, 70.0f + 95.0f * std::sin(0.12f * x) * std::exp(-0.01f * x)});
    }
    const ViewRect ring{40.0f, 30.0f, 9.0f, 9.0f};
    // The axes' kinds of label, one running off the view's right edge.
    const std::pair<const char *, ViewPoint> labels[] = {
        {"25", {kWidth - 12.0f, 20.0f}}, {" 5", {60.0f, 5.0f}}, {"0.05", {3.0f, 100.0f}},
        {"-0.10", {3.0f, 60.0f}}, {"1e+03", {120.0f, 5.3f}}};
    for (const QPoint shift : {QPoint(0, 0), QPoint(7, 5)})
        for (const Color &color : {Colors::red, Colors::tick})
            for (const LineStyle style :
                 {LineStyle::Solid, LineStyle::Dashed, LineStyle::Dotted, LineStyle::DashDot, LineStyle::LongDash}) {
                SCOPED_TRACE(testing::Message() << "shift " << shift.x() << " alpha " << color.alpha << " style "
                                                << static_cast<int>(style));
                auto image = [&] {
                    QImage image(kWidth + shift.x(), kHeight + shift.y(), QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::white);
                    return image;
                };
                QImage drawn = image(), bare = image();
                {
                    QPainter painter(&drawn);
                    painter.translate(shift);
                    PainterSurface surface(painter, kWidth, kHeight);
                    surface.setColor(color);
                    surface.setLineStyle(style);
                    for (std::size_t i = 1; i < curve.size(); ++i) surface.strokeLine(curve[i], curve[i - 1]);
                    surface.setLineStyle(LineStyle::Solid);
                    surface.strokeEllipse(ring);
                    for (const auto &[text, at] : labels) surface.drawText(text, at);
                }
                {
                    QPainter painter(&bare);
                    painter.translate(shift);
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setPen(PainterSurface::linePen(PainterSurface::toQColor(color), style));
                    QPolygonF points;
                    for (const ViewPoint &p : curve) points << QPointF(p.x, kHeight - p.y);
                    painter.drawPolyline(points);
                    painter.setPen(QPen(PainterSurface::toQColor(color), 1.0));
                    painter.drawEllipse(QRectF(ring.x, kHeight - ring.y - ring.height, ring.width, ring.height));
                    painter.setPen(QColor(Qt::black));
                    const QFontMetricsF metrics(QGuiApplication::font());
                    painter.setFont(QGuiApplication::font());
                    for (const auto &[text, at] : labels)
                        painter.drawText(QPointF(at.x, kHeight - at.y - metrics.descent()), QString::fromUtf8(text));
                }
                int inked = 0, different = 0;
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = 0; x < drawn.width(); ++x) {
                        inked += bare.pixel(x, y) != qRgb(255, 255, 255);
                        different += drawn.pixel(x, y) != bare.pixel(x, y);
                    }
                EXPECT_GT(inked, 300) << "the curve is drawn";
                EXPECT_EQ(different, 0) << "of " << inked << " pixels inked";
            }
}

// Labels are shaped once for a resolution: an image of another resolution
// after the first, and the first again, each gets the glyphs drawText() gives it.
TEST(PainterSurface, LabelsFollowTheResolutionOfTheirImage) {
    constexpr double kInchesPerMeter = 39.37;
    for (const int dpi : {96, 192, 96}) {
        SCOPED_TRACE(dpi);
        auto image = [dpi] {
            QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
            image.setDotsPerMeterX(static_cast<int>(std::lround(dpi * kInchesPerMeter)));
            image.setDotsPerMeterY(static_cast<int>(std::lround(dpi * kInchesPerMeter)));
            image.fill(Qt::white);
            return image;
        };
        QImage drawn = image(), bare = image();
        {
            QPainter painter(&drawn);
            PainterSurface surface(painter, 120, 60);
            surface.drawText("0.05", {10.0f, 15.0f});
        }
        {
            QPainter painter(&bare);
            painter.setFont(QGuiApplication::font());
            painter.setPen(QColor(Qt::black));
            const QFontMetricsF metrics(QGuiApplication::font());
            painter.drawText(QPointF(10.0, 60.0 - 15.0 - metrics.descent()), QStringLiteral("0.05"));
        }
        EXPECT_EQ(drawn, bare);
        EXPECT_NE(bare, image()) << "the label is drawn";
    }
}

// A screen surface that is handed every segment of a curve one call at a
// time, as the plot drew before a surface took a whole series at once.
class PerCallSurface : public Surface {
public:
    explicit PerCallSurface(Surface &screen) : screen_(screen) {}
    void setColor(const Color &color) override { screen_.setColor(color); }
    void fillRect(const ViewRect &rect) override { screen_.fillRect(rect); }
    void strokeRect(const ViewRect &rect) override { screen_.strokeRect(rect); }
    void strokeLine(ViewPoint from, ViewPoint to) override { screen_.strokeLine(from, to); }
    void strokeEllipse(const ViewRect &rect) override { screen_.strokeEllipse(rect); }
    void setLineStyle(LineStyle style) override { screen_.setLineStyle(style); }
    TextSize measureText(const std::string &text) override { return screen_.measureText(text); }
    void drawText(const std::string &text, ViewPoint lowerLeft) override { screen_.drawText(text, lowerLeft); }
    void startLabelSeries() override { screen_.startLabelSeries(); }
    double resolution() const override { return screen_.resolution(); }

private:
    Surface &screen_;
};

// A curve of a million samples passes its long stretches that cannot move a
// pixel over whole; the screen must still show exactly what it showed when
// every sample was stroked on its own: the same pixels, at one and two device
// pixels to a point, with every layer, with gaps where values are not
// numbers, and with the first samples before time 0.
TEST(PainterSurface, LongCurvesShowTheSamePixelsAsSampleBySample) {
    constexpr float kMillionTr = 32.0f / static_cast<float>(HRF::kMaxSamples);
    struct Case {
        const char *name;
        int width, height, ratio;
        void (*apply)(PlotRig &rig);
    };
    const Case cases[] = {
        {"2^20 samples, every layer", 1200, 800, 1,
         [](PlotRig &rig) {
             rig.set(Parameter::Tr, kMillionTr);
             for (const PlotRig::ViewOption &option : PlotRig::kViewOptions) (rig.view.*option.set)(true);
         }},
        {"2^20 samples at 200 %", 900, 500, 2, [](PlotRig &rig) { rig.set(Parameter::Tr, kMillionTr); }},
        {"2^19 samples from 10 s before the onset, a steep narrow response", 450, 250, 1,
         [](PlotRig &rig) {
             rig.set(Parameter::Tr, 2.0f * kMillionTr);
             rig.set(Parameter::Onset, 10.0f);
             rig.set(Parameter::ResponseDispersion, 8.0f);
             rig.set(Parameter::ResponseDelay, 20.0f);
         }},
        {"responses that are not numbers after 1 s", 600, 300, 1,
         [](PlotRig &rig) {
             rig.set(Parameter::Tr, 4.0f * kMillionTr);
             rig.set(Parameter::ResponseDispersion, 0.0f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlotRig rig(c.width, c.height);
        c.apply(rig);
        auto picture = [&](bool perCall) {
            QImage image(c.width * c.ratio, c.height * c.ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            PainterSurface screen(painter, static_cast<float>(c.width), static_cast<float>(c.height));
            PerCallSurface oneByOne(screen);
            Surface &surface = perCall ? static_cast<Surface &>(oneByOne) : screen;
            DocumentPlot::draw(surface, rig.view.document(),
                               {0.0f, 0.0f, static_cast<float>(c.width), static_cast<float>(c.height)}, c.ratio);
            return image;
        };
        ASSERT_GE(rig.view.document().samples().size(), std::size_t{1} << 18);
        const QImage whole = picture(false), sampleBySample = picture(true);
        int differing = 0, inked = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                if (whole.pixel(x, y) != sampleBySample.pixel(x, y)) ++differing;
                if (whole.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
            }
        EXPECT_EQ(differing, 0) << "of " << inked << " inked pixels";
        EXPECT_GT(inked, 1000);
    }
}

// Frame, axes and ticks are crisp lines on pixel centres. On a raster device
// the screen fills their pixels instead of stroking them; the picture must be
// the one Qt's stroker draws for the same lines, pixel for pixel: in opaque
// and half-transparent colours, where lines cross or share a corner, ending
// anywhere within a pixel, shorter than a pixel, running off the view, in a
// window that shifts the view by whole pixels, and dashed (a legend's samples).
TEST(PainterSurface, CrispLinesShowThePixelsTheLineStrokerDraws) {
    constexpr int kWidth = 60, kHeight = 40;
    struct Line { ViewPoint from, to; };
    struct Case {
        const char *what;
        Color color;
        std::vector<Line> lines;
        QPoint shift;
        LineStyle style = LineStyle::Solid;
    };
    const Color halfGray = Colors::tick;
    std::vector<Line> ends;  // vertical and horizontal lines ending at every quarter and tenth of a pixel
    for (int k = 0; k < 40; ++k) {
        const float fraction = static_cast<float>(k % 4) * 0.25f + static_cast<float>(k / 4) * 0.1f;
        ends.push_back({{1.5f + static_cast<float>(k), 3.0f + fraction}, {1.5f + static_cast<float>(k), 17.0f - fraction}});
        ends.push_back({{3.0f - fraction, 20.5f + static_cast<float>(k % 18)}, {40.0f + fraction, 20.5f + static_cast<float>(k % 18)}});
    }
    const Case cases[] = {
        {"ticks in a half-transparent colour", halfGray,
         {{{5.5f, 10.0f}, {5.5f, 20.0f}}, {{6.5f, 10.0f}, {6.5f, 20.0f}}, {{45.0f, 12.5f}, {55.0f, 12.5f}}}, {}},
        {"crossing lines and a shared corner, half-transparent", halfGray,
         {{{10.5f, 2.0f}, {10.5f, 30.0f}}, {{2.0f, 15.5f}, {30.0f, 15.5f}}, {{10.5f, 30.5f}, {30.5f, 30.5f}},
          {{30.5f, 30.5f}, {30.5f, 2.0f}}}, {}},
        {"ends anywhere within a pixel", halfGray, ends, {}},
        {"shorter than a pixel, and exactly one", Colors::gray,
         {{{3.5f, 3.2f}, {3.5f, 3.9f}}, {{8.5f, 5.0f}, {8.5f, 6.0f}}, {{12.0f, 9.5f}, {12.6f, 9.5f}},
          {{-0.4f, 30.5f}, {0.3f, 30.5f}}, {{20.5f, 7.3f}, {20.5f, 7.31f}},
          {{26.5f, 40.25f}, {26.5f, 40.002f}}}, {}},
        {"running off the view on every side", Colors::gray,
         {{{0.5f, -5.0f}, {0.5f, 50.0f}}, {{59.5f, -1.0f}, {59.5f, 41.7f}}, {{-3.0f, 0.5f}, {70.0f, 0.5f}},
          {{-1.2f, 39.5f}, {61.3f, 39.5f}}}, {}},
        {"in a window that shifts the view by whole pixels", halfGray, ends, {7, 5}},
        {"dashed", Colors::gray, ends, {}, LineStyle::Dashed},
        {"dotted, shifted", halfGray, ends, {3, 2}, LineStyle::Dotted},
    };
    auto picture = [&](const Case &c, bool asSurface) {
        QImage image(kWidth + c.shift.x(), kHeight + c.shift.y(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(c.shift);
        if (asSurface) {
            PainterSurface surface(painter, kWidth, kHeight);
            surface.setColor(c.color);
            surface.setLineStyle(c.style);
            for (const Line &line : c.lines) surface.strokeLine(line.from, line.to);
            surface.setColor(Colors::white);  // ends the lines' batch
        } else {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(PainterSurface::linePen(PainterSurface::toQColor(c.color), c.style));
            // A segment is stroked from its second point, as the surface
            // stroked it, which sets where its dashes start.
            std::vector<QLineF> device;
            for (const Line &line : c.lines)
                device.emplace_back(line.to.x, kHeight - line.to.y, line.from.x, kHeight - line.from.y);
            painter.drawLines(device.data(), static_cast<int>(device.size()));
        }
        painter.end();
        return image;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage filled = picture(c, true), stroked = picture(c, false);
        int differing = 0;
        for (int y = 0; y < filled.height(); ++y)
            for (int x = 0; x < filled.width(); ++x) differing += filled.pixel(x, y) != stroked.pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_NE(stroked, picture({c.what, c.color, {}, c.shift, c.style}, false)) << "the lines drew nothing";
    }
}

// Labels of one series drawn over each other cannot be read: the screen leaves
// out a label whose box overlaps that of a label it drew before in its series.
// Each case's picture must equal that of the labels it keeps, drawn alone.
TEST(PainterSurface, LeavesOutALabelThatWouldOverlapOneDrawnBeforeInItsSeries) {
    struct Label { const char *text; ViewPoint at; bool startsSeries; };
    struct Case { const char *what; std::vector<Label> labels; std::vector<int> kept; };
    // "150" is wider than 5 points and taller than 5 points in any usual font.
    const QFontMetricsF metrics(QGuiApplication::font());
    const auto wide = static_cast<float>(metrics.horizontalAdvance(QStringLiteral("150")));
    const auto space = static_cast<float>(metrics.horizontalAdvance(QLatin1Char(' ')));
    const Case cases[] = {
        {"side by side, less than a space apart",
         {{"150", {10, 50}, true}, {"155", {10 + wide + space - 1, 50}, false}}, {0}},
        {"side by side, a space apart", {{"150", {10, 50}, true}, {"155", {10 + wide + space + 1, 50}, false}}, {0, 1}},
        {"side by side, overlapping", {{"150", {10, 50}, true}, {"155", {15, 50}, false}}, {0}},
        {"stacked, overlapping", {{"0.05", {10, 50}, true}, {"0.10", {10, 55}, false}}, {0}},
        {"well apart", {{"150", {10, 50}, true}, {"155", {120, 50}, false}}, {0, 1}},
        {"overlapping, in a new series", {{"150", {10, 50}, true}, {"155", {15, 50}, true}}, {0, 1}},
        {"compared with the last label drawn, not the last one given",
         {{"150", {10, 50}, true}, {"155", {15, 50}, false}, {"160", {20, 50}, false}, {"165", {120, 50}, false}},
         {0, 3}},
        {"compared with every label drawn, as where the labels below zero follow those above",
         {{"0.05", {10, 50}, true}, {"0.10", {10, 80}, false}, {"-0.05", {10, 45}, false}}, {0, 1}},
        {"a label at NaN draws nothing and hides nothing",
         {{"150", {kNaN, 50}, true}, {"155", {15, 50}, false}}, {1}},
    };
    auto picture = [](const std::vector<Label> &labels, const std::vector<int> &which) {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        {
            PainterSurface surface(painter, 200, 100);
            for (const int i : which) {
                if (labels[i].startsSeries) surface.startLabelSeries();
                surface.drawText(labels[i].text, labels[i].at);
            }
        }
        painter.end();
        return image;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> all(c.labels.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        const QImage given = picture(c.labels, all);
        EXPECT_EQ(given, picture(c.labels, c.kept));
        // Each kept label shows: leaving one out changes the picture.
        for (const int left : c.kept) {
            std::vector<int> fewer;
            for (const int i : c.kept)
                if (i != left) fewer.push_back(i);
            EXPECT_NE(given, picture(c.labels, fewer)) << "label " << left;
        }
    }
}

} // namespace

namespace {

// A document is drawn without any widget: the same calls, one by one, as the
// view over it makes, in every state the view can be in.
TEST(DocumentDrawingTest, ADocumentDrawsWithoutWidgetsAsItsViewDrawsIt) {
    struct Case {
        const char *name;
        void (*apply)(PlotRig &rig);
    };
    const Case cases[] = {
        {"the defaults", [](PlotRig &) {}},
        {"dots, no undershoot, a mixed HRF box",
         [](PlotRig &rig) {
             rig.linesEnable.setState(CheckBox::kOff);
             rig.undershootEnable.setState(CheckBox::kOff);
             rig.hrfEnable.setState(CheckBox::kMixed);
         }},
        {"every layer, a pin and a marked sample",
         [](PlotRig &rig) {
             rig.view.document().pinCurrent();
             rig.set(Parameter::ResponseDelay, 4.5f);
             for (const PlotRig::ViewOption &option : PlotRig::kViewOptions) (rig.view.*option.set)(true);
             rig.view.showReadout(3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlotRig rig(450, 250);
        c.apply(rig);
        RecordingSurface byView;
        rig.view.drawRect(byView);
        const RecordingSurface byDocument = recordDocument(rig.view.document(), 450, 250);
        ASSERT_EQ(byDocument.calls().size(), byView.calls().size());
        for (std::size_t i = 0; i < byView.calls().size(); ++i)
            ASSERT_TRUE(byDocument.calls()[i] == byView.calls()[i]) << "call " << i;
    }
}

// A new document, with no window at all, draws the window's start-up picture.
TEST(DocumentDrawingTest, ANewDocumentDrawsTheStartUpPicture) {
    const HrfDocument document;
    const Picture picture(recordDocument(document));
    EXPECT_EQ(picture.timeTicks().size(), 32u);
    EXPECT_EQ(Picture::texts(picture.timeLabels()), (std::vector<std::string>{" 5", "10", "15", "20", "25", "30"}));
    EXPECT_EQ(Picture::texts(picture.valueLabels()), (std::vector<std::string>{"0.05", "0.10", "0.15"}));
    for (const Color &curve : {Colors::red, Colors::blue, Colors::green}) EXPECT_EQ(picture.lines(curve).size(), 15u);
}

} // namespace
