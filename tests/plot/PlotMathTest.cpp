#include "model/HRF.h"
#include "plot/CurveStrokes.h"
#include "plot/PlotGeometry.h"
#include "plot/Readout.h"
#include "plot/TickSeries.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keeps the lines drawn, in order, and nothing else.
class LineRecorder : public Surface {
public:
    std::vector<std::pair<ViewPoint, ViewPoint>> lines;

    void setColor(const Color &) override {}
    void fillRect(const ViewRect &) override {}
    void strokeRect(const ViewRect &) override {}
    void strokeLine(ViewPoint from, ViewPoint to) override { lines.emplace_back(from, to); }
    void strokeEllipse(const ViewRect &) override {}
    void setLineStyle(LineStyle) override {}
    TextSize measureText(const std::string &) override { return {}; }
    void drawText(const std::string &, ViewPoint) override {}
};

std::vector<float> upTo(int last) {
    std::vector<float> levels;
    for (int t = 1; t <= last; ++t) levels.push_back(static_cast<float>(t));
    return levels;
}

TEST(TickSeries, TimeTicksAndLabels) {
    EXPECT_EQ(TickSeries::times(1, 1, 32), upTo(32));
    EXPECT_EQ(TickSeries::times(5, 5, 32), (std::vector<float>{5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(TickSeries::times(1, 1, 4.5f), upTo(4));
    EXPECT_TRUE(TickSeries::times(5, 5, 4.5f).empty());
    EXPECT_EQ(TickSeries::times(1, 1, 5), upTo(5));
    EXPECT_EQ(TickSeries::times(5, 5, 5), (std::vector<float>{5}));
    EXPECT_TRUE(TickSeries::times(1, 1, 0.99f).empty());
    EXPECT_TRUE(TickSeries::times(1, 1, kNaN).empty());
    EXPECT_TRUE(TickSeries::times(1, 1, -kInf).empty());
}

TEST(TickSeries, SeriesEndWhereTheBoundCannotBeReached) {
    EXPECT_TRUE(TickSeries::times(1, 1, kInf).empty());
    // The counter stops growing at 2^24; the series stops there too.
    const auto far = TickSeries::times(1, 1, 1e30f);
    EXPECT_EQ(far.size(), 1u << 24);
    EXPECT_EQ(far.back(), 16777216.0f);

    EXPECT_TRUE(TickSeries::values(0.01f, 0.01, std::numeric_limits<double>::infinity()).empty());
    const auto high = TickSeries::values(0.01f, 0.01, 1e30);
    ASSERT_FALSE(high.empty());
    EXPECT_EQ(static_cast<float>(static_cast<double>(high.back()) + 0.01), high.back());
    const auto low = TickSeries::values(-0.01f, -0.01, -1e30);
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(low.size(), high.size());
}

// Counts for value ticks and labels at the bounds the plot uses: maxY + 0.01
// above zero, minY - 0.01 below, with the rounding of single-precision counters.
TEST(TickSeries, ValueTickCounts) {
    struct Case { float extreme; std::size_t ticks; std::vector<std::string> labels; };
    const Case cases[] = {
        {0.0f, 1, {}},
        {0.05f, 5, {"0.05"}},
        {0.1f, 11, {"0.05", "0.10"}},
        {0.2f, 20, {"0.05", "0.10", "0.15", "0.20"}},
        {0.3f, 31, {"0.05", "0.10", "0.15", "0.20", "0.25", "0.30"}},
    };
    auto texts = [](const std::vector<float> &levels) {
        std::vector<std::string> out;
        for (float v : levels) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%0.2f", static_cast<double>(v));
            out.push_back(buffer);
        }
        return out;
    };
    for (const Case &c : cases) {
        const double above = static_cast<double>(c.extreme) + 0.01;
        const double below = static_cast<double>(-c.extreme) - 0.01;
        const auto ticksAbove = TickSeries::values(0.01f, 0.01, above);
        const auto ticksBelow = TickSeries::values(-0.01f, -0.01, below);
        EXPECT_EQ(ticksAbove.size(), c.ticks) << c.extreme;
        EXPECT_EQ(ticksBelow.size(), c.ticks) << -c.extreme;
        EXPECT_EQ(texts(TickSeries::values(0.05f, 0.05, above)), c.labels) << c.extreme;
        std::vector<std::string> negative;
        for (const auto &text : c.labels) negative.push_back("-" + text);
        EXPECT_EQ(texts(TickSeries::values(-0.05f, -0.05, below)), negative) << -c.extreme;
    }
    // The exact levels: single-precision counters stepped in double.
    EXPECT_EQ(TickSeries::values(0.01f, 0.01, 0.04), (std::vector<float>{0.01f, 0.02f, 0.03f, 0.04f}));
}

TEST(PlotGeometry, FitsTheExampleView) {
    const std::vector<ResponseSample> samples = {{0, 0.75f, 0.25f, 0.0f}};
    const PlotGeometry g = PlotGeometry::fit(samples, 32, 450, 250);
    EXPECT_EQ(g.maxY, 0.75f);
    EXPECT_EQ(g.minY, -0.25f);
    EXPECT_EQ(g.rangeX, 32.0f);
    EXPECT_EQ(g.rangeY, 1.0f);
    EXPECT_EQ(g.scaleX, 12.5f);
    EXPECT_EQ(g.scaleY, 200.0f);
    EXPECT_EQ(g.zeroY(), 75.0f);
    EXPECT_EQ(g.xForTime(8), 150.0f);
    EXPECT_EQ(g.xForTime(32), 450.0f);
    EXPECT_EQ(g.yForValue(0.75f), 225.0f);
    EXPECT_EQ(g.yForValue(-0.25f), 25.0f);
    EXPECT_EQ(g.yForValueTick(0.25f), 125.0f);
}

TEST(PlotGeometry, ExtentCountsTheUndershootNegatedAndIncludesZero) {
    struct Case { std::vector<ResponseSample> samples; float maxY, minY; };
    const Case cases[] = {
        {{{0, 0.1f, 0.3f, -0.2f}}, 0.1f, -0.3f},
        {{{0, 0.2f, -0.5f, 0.3f}}, 0.5f, 0.0f},
        {{{0, kNaN, kNaN, 0.4f}, {1, 0.1f, kNaN, kNaN}}, 0.4f, 0.0f},
        {{}, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        const PlotGeometry g = PlotGeometry::fit(c.samples, 32, 450, 250);
        EXPECT_EQ(g.maxY, c.maxY);
        EXPECT_EQ(g.minY, c.minY);
    }
    const PlotGeometry positive = PlotGeometry::fit(cases[1].samples, 32, 450, 250);
    EXPECT_EQ(positive.zeroY(), 25.0f);

    const auto defaults = HRF().calculateHRF();
    const PlotGeometry g = PlotGeometry::fit(defaults, 32, 450, 250);
    EXPECT_EQ(g.maxY, defaults[3].response);
    EXPECT_EQ(g.minY, -defaults[8].undershoot);
}

TEST(PlotGeometry, DegenerateInputsGiveNonFiniteScales) {
    const PlotGeometry empty = PlotGeometry::fit({}, 32, 450, 250);
    EXPECT_EQ(empty.rangeY, 0.0f);
    EXPECT_EQ(empty.scaleY, kInf);
    EXPECT_TRUE(std::isnan(empty.zeroY()));  // -0 * inf
    EXPECT_EQ(PlotGeometry::fit({}, 32, 450, 40).scaleY, -kInf);
    EXPECT_TRUE(std::isnan(PlotGeometry::fit({}, 32, 450, 50).scaleY));

    const std::vector<ResponseSample> one = {{0, 0.5f, 0, 0.5f}};
    const PlotGeometry noKernel = PlotGeometry::fit(one, 0, 450, 250);
    EXPECT_EQ(noKernel.scaleX, kInf);
    EXPECT_TRUE(std::isnan(noKernel.xForTime(0)));
    EXPECT_LT(PlotGeometry::fit(one, 32, 40, 250).scaleX, 0.0f);
}

std::vector<ResponseSample> atTimes(std::initializer_list<float> times) {
    std::vector<ResponseSample> samples;
    for (float t : times) samples.push_back({t, 0, 0, 0});
    return samples;
}

TEST(Readout, NearestSampleByWholePointDistance) {
    struct Case { std::vector<ResponseSample> samples; float pointer; std::size_t chosen; };
    const Case cases[] = {
        {atTimes({10, 20}), 65.0f, 0},    // drawn at 60 and 70: a tie keeps the earlier
        {atTimes({10, 20}), 65.2f, 1},
        {atTimes({10, 20}), 64.8f, 0},
        {atTimes({10, 10.8f}), 60.7f, 0}, // both truncate to 0
        {atTimes({0, 1, 2, 3}), 10.0f, 0}, // left of time 0
        {atTimes({0, 1, 2, 3}), 500.0f, 3}, // right of the last sample
        {atTimes({7}), 12345.0f, 0},
    };
    for (const Case &c : cases) {
        const auto chosen = Readout::nearestSample(c.samples, PlotGeometry::timeMapFor(1.0f), c.pointer);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, c.chosen) << c.pointer;
    }
    EXPECT_FALSE(Readout::nearestSample({}, PlotGeometry::timeMapFor(1.0f), 60.0f).has_value());
    // Distances that cannot be cut to 32 bits never win, and cause no undefined behaviour.
    EXPECT_EQ(Readout::nearestSample(atTimes({0, 1}), PlotGeometry::timeMapFor(kNaN), 60.0f), 0u);
    EXPECT_EQ(Readout::nearestSample(atTimes({1e30f, 1}), PlotGeometry::timeMapFor(1.0f), 60.0f), 1u);
    EXPECT_EQ(Readout::nearestSample(atTimes({1, 2}), PlotGeometry::timeMapFor(kInf), 60.0f), 0u);
}

// The binary search must choose what the walk chooses, ties and all, over
// model lists rising and falling (a negative TR), maps that stretch, squeeze,
// flip or break, and pointers on, beside, far from and off the view: many
// samples share one whole-point distance, and the earliest must win.
TEST(Readout, OrderedSearchChoosesAsTheWalk) {
    std::mt19937 random(20261218);
    auto pick = [&](std::initializer_list<float> values) { return *(values.begin() + random() % values.size()); };
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int trial = 0; trial < 3000; ++trial) {
        HRF model = trial % 2 == 0 ? anyModel(random) : stepperRangeModel(random);
        if (trial % 5 == 0) {
            model.set(Parameter::Tr, -model.tr());
            model.set(Parameter::KernelLength, -model.kernelLength());
        }
        if (model.sampleCount() > 20000) model.set(Parameter::KernelLength, model.tr() * uniform(1.0f, 20000.0f));
        const std::vector<ResponseSample> samples = model.calculateHRF();
        const ScaleMap map{pick({0.0f, 1.5f, -3.0f, uniform(-100.0f, 100.0f)}), pick({0.0f, 50.0f, uniform(-1e4f, 1e4f)}),
                           pick({1.0f, 1e-3f, 2e-5f, 1e4f, 3e30f, -7.5f, 0.0f, kInf, kNaN, uniform(-50.0f, 50.0f)})};
        for (int move = 0; move < 8; ++move) {
            const float pointer = pick({uniform(-100.0f, 2000.0f), uniform(-1e10f, 1e10f), 50.0f, 0.5f, kInf, kNaN,
                                        map.transform(samples.empty() ? 0.0f : samples[random() % samples.size()].time)});
            ASSERT_EQ(Readout::nearestOrderedSample(samples, map, pointer), Readout::nearestSample(samples, map, pointer))
                << "trial " << trial << ", " << samples.size() << " samples, pointer " << pointer << ", scale "
                << map.scale;
        }
    }
    // Hand-made lists in order: falling, with long runs of equal times, and
    // with ends far enough apart that their offsets cannot be cut to 32 bits.
    const ScaleMap unit = PlotGeometry::timeMapFor(1.0f);
    const std::vector<ResponseSample> lists[] = {atTimes({3, 2, 1, 0}), atTimes({5, 5, 5, 5}),
                                                 atTimes({0, 0, 1, 1, 1, 2}), atTimes({-1e30f, 0, 1e30f})};
    for (const auto &samples : lists)
        for (const float pointer : {40.0f, 50.0f, 50.5f, 51.0f, 51.7f, 52.0f, 55.0f, 1e10f})
            EXPECT_EQ(Readout::nearestOrderedSample(samples, unit, pointer), Readout::nearestSample(samples, unit, pointer))
                << samples.size() << " samples, pointer " << pointer;
    EXPECT_EQ(Readout::nearestOrderedSample({}, unit, 60.0f), std::nullopt);
}

TEST(Readout, Texts) {
    struct Case { std::string actual, expected; };
    const Case cases[] = {
        {Readout::timeText(0), "Time: 0.00"},
        {Readout::timeText(6), "Time: 6.00"},
        {Readout::timeText(-2.5f), "Time: -2.50"},
        {Readout::responseText(0.160623f), "Res:  0.161"},
        {Readout::responseText(0), "Res: 0.000"},
        {Readout::responseText(-0.25f), "Res: -0.250"},
        {Readout::undershootText(0), "Und:-0.000"},
        {Readout::undershootText(0.5f), "Und: -0.500"},
        {Readout::undershootText(-0.5f), "Und:0.500"},
        {Readout::hrfText(0), "HRF: 0.000"},
        {Readout::hrfText(0.160475f), "HRF:  0.160"},
        {Readout::hrfText(-0.0155529f), "HRF: -0.016"},
        {Readout::hrfText(kNaN), "HRF: nan"},
        {Readout::responseText(kInf), "Res:  inf"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Arithmetic can give a NaN with its sign bit set (0 * inf, inf - inf), and the
// C library prints that as "-nan"; the read-out says "nan" as the parameter
// fields do, spaced as the format for a value that is not above zero.
TEST(Readout, NaNIsShownWithoutASign) {
    const float negativeNaN = std::copysign(kNaN, -1.0f);
    const float positiveNaN = std::copysign(kNaN, 1.0f);
    ASSERT_TRUE(std::signbit(negativeNaN));
    struct Case { std::string actual, expected; };
    const Case cases[] = {
        {Readout::timeText(negativeNaN), "Time: nan"},
        {Readout::responseText(negativeNaN), "Res: nan"},
        {Readout::undershootText(negativeNaN), "Und:nan"},
        {Readout::undershootText(positiveNaN), "Und:nan"},  // shown negated
        {Readout::hrfText(negativeNaN), "HRF: nan"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.actual, c.expected);
}

} // namespace

namespace {

// A screen cannot tell apart ticks closer than its resolution: a dense series
// keeps its first and last member and about one member per spacing.
TEST(TickSeries, DenseSeriesAreThinnedForAScreen) {
    const TickSeries::Thinning screen{1150.0 / 1e6, 0.25};
    const auto thinned = TickSeries::times(1, 1, 1e6f, screen);
    ASSERT_GE(thinned.size(), 2u);
    EXPECT_EQ(thinned.front(), 1.0f);
    EXPECT_EQ(thinned.back(), 1e6f);
    EXPECT_LE(thinned.size(), 4602u);
    for (std::size_t i = 1; i + 1 < thinned.size(); ++i)
        EXPECT_GE((thinned[i] - thinned[i - 1]) * screen.pointsPerUnit, screen.spacing);

    // Members already a spacing apart are all kept, exactly.
    EXPECT_EQ(TickSeries::times(1, 1, 32, {12.5, 0.25}), upTo(32));
    EXPECT_EQ(TickSeries::values(0.01f, 0.01, 0.31, {700.0, 0.25}), TickSeries::values(0.01f, 0.01, 0.31));

    const auto values = TickSeries::values(-0.01f, -0.01, -1000.01, {0.2, 0.25});
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), -0.01f);
    EXPECT_NEAR(values.back(), -1000.0f, 0.02f);
    EXPECT_LE(values.size(), 802u);

    // Beyond where the counter stalls, the thinned series stops too.
    EXPECT_EQ(TickSeries::times(1, 1, 1e30f, {1e-27, 0.25}).back(), 16777216.0f);
    // Positions that are not finite show nothing.
    EXPECT_TRUE(TickSeries::times(1, 1, 1e6f, {std::nan(""), 0.25}).empty());
}

} // namespace

// Samples joined by lines: each drawn sample to the one drawn before it, so
// samples before time 0, left out, leave no line from the view's origin to
// the first sample drawn.
TEST(CurveStrokes, SampledLinesJoinOnlyDrawnSamples) {
    PlotGeometry geometry;
    geometry.scaleX = 10.0f;
    geometry.scaleY = 100.0f;
    const auto at = [&](float time, float value) { return ViewPoint{geometry.xForTime(time), geometry.yForValue(value)}; };
    const struct {
        const char *name;
        std::vector<float> times;
        std::vector<float> values;
        std::vector<std::pair<ViewPoint, ViewPoint>> lines;
    } cases[] = {
        {"from time 0", {0, 1, 2}, {0.5f, 1, 0.25f}, {{at(1, 1), at(0, 0.5f)}, {at(2, 0.25f), at(1, 1)}}},
        {"the first two before time 0", {-2, -1, 0.5f, 1.5f}, {1, 1, 0.5f, 0.25f}, {{at(1.5f, 0.25f), at(0.5f, 0.5f)}}},
        {"one drawn sample", {-1, 3}, {1, 2}, {}},
    };
    for (const auto &c : cases) {
        LineRecorder surface;
        CurveStrokes::drawSampled(
            surface, geometry, c.times.size(), SampleMarks::Lines, [&](std::size_t i) { return c.times[i]; },
            [&](std::size_t i) { return c.values[i]; });
        ASSERT_EQ(surface.lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(surface.lines[i].first.x, c.lines[i].first.x) << c.name << " line " << i;
            EXPECT_EQ(surface.lines[i].first.y, c.lines[i].first.y) << c.name << " line " << i;
            EXPECT_EQ(surface.lines[i].second.x, c.lines[i].second.x) << c.name << " line " << i;
            EXPECT_EQ(surface.lines[i].second.y, c.lines[i].second.y) << c.name << " line " << i;
        }
    }
}
