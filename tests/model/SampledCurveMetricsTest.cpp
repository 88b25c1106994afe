#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "support/ModelFixtures.h"
#include "model/Parameter.h"
#include "model/SampledCurveMetrics.h"
#include "model/ShapeMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Samples {
    std::vector<double> times;
    std::vector<double> values;
};

SampledCurveMetrics measure(const Samples &s) { return measureSampledCurve(s.times, s.values); }

// The model's continuous curve sampled every `step` over its kernel, ends included.
Samples modelSamples(const HRF &model, double step) {
    const ContinuousHrf curve(model);
    const int intervals = static_cast<int>(std::lround(model.kernelLength() / step));
    Samples s;
    for (int i = 0; i <= intervals; ++i) {
        s.times.push_back(i * static_cast<double>(model.kernelLength()) / intervals);
        s.values.push_back(curve.hrf(s.times.back()));
    }
    return s;
}

// On the model's curves, every metric is where ShapeMetrics puts it on the
// continuous curve, to what interpolation between samples h seconds apart
// allows: 0.1·h² s for times, 0.003·h² of the peak for values and the area;
// and each is present exactly when ShapeMetrics has it.
TEST(SampledCurveMetrics, AgreeWithTheContinuousCurvesMetrics) {
    using P = Parameter;
    const std::pair<const char *, HRF> models[] = {
        {"defaults", HRF()},
        {"late onset", modelWith({{P::Onset, 2.5f}, {P::KernelLength, 40}})},
        {"other shapes",
         modelWith({{P::ResponseDelay, 9}, {P::ResponseDispersion, 1.5f}, {P::UndershootDelay, 12},
                    {P::UndershootDispersion, 0.7f}, {P::Ratio, 3}, {P::KernelLength, 30}})},
        {"no undershoot (negative ratio)", modelWith({{P::Ratio, -6}})},
        {"kernel ends in the undershoot", modelWith({{P::KernelLength, 14}})},
    };
    for (const double step : {0.1, 0.01}) {
        const double timeTolerance = 0.1 * step * step;
        for (const auto &[what, model] : models) {
            const std::string label = std::string(what) + ", every " + std::to_string(step) + " s";
            const SampledCurveMetrics sampled = measure(modelSamples(model, step));
            const ShapeMetrics exact = computeShapeMetrics(model);
            ASSERT_TRUE(sampled.peak && exact.peak) << label;
            const double valueTolerance = 0.003 * step * step * exact.peak->value;
            EXPECT_NEAR(sampled.peak->time, exact.peak->time, timeTolerance) << label;
            EXPECT_NEAR(sampled.peak->value, exact.peak->value, valueTolerance) << label;
            EXPECT_EQ(sampled.peak->edge, exact.peak->edge) << label;

            ASSERT_EQ(sampled.halfMaximum.value.has_value(), exact.halfMaximum.value.has_value()) << label;
            if (exact.halfMaximum) {
                EXPECT_NEAR(sampled.halfMaximum->start, exact.halfMaximum->start, timeTolerance) << label;
                EXPECT_NEAR(sampled.halfMaximum->end, exact.halfMaximum->end, timeTolerance) << label;
            }
            ASSERT_EQ(sampled.undershoot.value.has_value(), exact.undershoot.value.has_value()) << label;
            if (exact.undershoot) {
                EXPECT_NEAR(sampled.undershoot->time, exact.undershoot->time, timeTolerance) << label;
                EXPECT_NEAR(sampled.undershoot->value, exact.undershoot->value, valueTolerance) << label;
                EXPECT_EQ(sampled.undershoot->edge, exact.undershoot->edge) << label;
            }
            ASSERT_EQ(sampled.zeroCrossing.value.has_value(), exact.zeroCrossing.value.has_value()) << label;
            if (exact.zeroCrossing) {
                EXPECT_NEAR(*sampled.zeroCrossing, *exact.zeroCrossing, timeTolerance) << label;
            }
            ASSERT_TRUE(sampled.area && exact.area) << label;
            EXPECT_NEAR(*sampled.area, *exact.area, valueTolerance) << label;
        }
    }
}

// Where the curve is what the interpolation assumes, the metrics are exact:
// a parabola's vertex from three unevenly spaced samples, a piecewise linear
// curve's crossings and area.
TEST(SampledCurveMetrics, ExactWhereTheCurveIsWhatInterpolationAssumes) {
    // Peak 2 at 3.3 s, undershoot −1 at 9.7 s, each a parabola through the samples around it.
    const auto peak = [](double t) { return 2.0 - (t - 3.3) * (t - 3.3); };
    const auto trough = [](double t) { return -1.0 + 0.5 * (t - 9.7) * (t - 9.7); };
    const Samples parabolas{{0.0, 2.9, 3.6, 4.0, 6.5, 9.1, 10.0, 10.4, 12.0},
                            {0.0, peak(2.9), peak(3.6), peak(4.0), 0.2, trough(9.1), trough(10.0), trough(10.4), 0.0}};
    const SampledCurveMetrics p = measure(parabolas);
    ASSERT_TRUE(p.peak && p.undershoot);
    EXPECT_NEAR(p.peak->time, 3.3, 1e-12);
    EXPECT_NEAR(p.peak->value, 2.0, 1e-12);
    EXPECT_EQ(p.peak->edge, KernelEdge::Inside);
    EXPECT_NEAR(p.undershoot->time, 9.7, 1e-12);
    EXPECT_NEAR(p.undershoot->value, -1.0, 1e-12);

    // Straight lines from (0, 0) up to (2, 4), down to (8, −2) and up to (10, 0).
    // The peak is the vertex of the parabola through the first three,
    // −0.375 t² + 2.75 t: 121/24 at 11/3 s; the undershoot that of the parabola
    // through the last three, 0.25 (t − 7)² − 2.25. The crossings lie on the
    // straight lines, the one after the peak on the line from the peak to (8, −2).
    const Samples lines{{0.0, 2.0, 8.0, 10.0}, {0.0, 4.0, -2.0, 0.0}};
    const SampledCurveMetrics l = measure(lines);
    ASSERT_TRUE(l.peak && l.halfMaximum && l.zeroCrossing && l.area && l.undershoot);
    const double peakTime = 11.0 / 3.0, peakValue = 121.0 / 24.0;
    EXPECT_NEAR(l.peak->time, peakTime, 1e-12);
    EXPECT_NEAR(l.peak->value, peakValue, 1e-12);
    const auto fallTo = [&](double level) {
        return peakTime + (peakValue - level) / (peakValue + 2.0) * (8.0 - peakTime);
    };
    EXPECT_NEAR(l.halfMaximum->start, peakValue / 2 / 2.0, 1e-12); // on the line rising 2 per second
    EXPECT_NEAR(l.halfMaximum->end, fallTo(peakValue / 2), 1e-12);
    EXPECT_NEAR(*l.zeroCrossing, fallTo(0.0), 1e-12);
    EXPECT_NEAR(l.undershoot->time, 7.0, 1e-12);
    EXPECT_NEAR(l.undershoot->value, -2.25, 1e-12);
    EXPECT_DOUBLE_EQ(*l.area, 4.0 + 6.0 - 2.0); // the three trapezoids
}

// Peaks on either end, flat curves and bad samples: what is missing says why.
TEST(SampledCurveMetrics, EdgesAndBadSamplesSayWhy) {
    struct Case {
        const char *what;
        Samples samples;
        const char *peak, *halfMaximum, *undershoot, *zeroCrossing, *area;
        KernelEdge edge;
    };
    constexpr const char *kHas = nullptr; // the metric exists
    constexpr const char *kBad = "a time or value is not a finite number";
    const Case cases[] = {
        {"falling from the first sample", {{0, 1, 2, 3}, {3, 2, 1, -1}}, kHas,
         "the curve does not rise through half its peak", kHas, kHas, kHas, KernelEdge::Start},
        {"rising to the last sample", {{0, 1, 2, 3}, {-1, 1, 2, 3}}, kHas,
         "the curve does not fall below half its peak",
         "the peak lies at the last sample", "the peak lies at the last sample", kHas, KernelEdge::End},
        {"flat and positive", {{0, 1, 2}, {1, 1, 1}}, kHas, "the curve does not rise through half its peak",
         "the curve does not go below zero after its peak", "no zero crossing after the peak", kHas, KernelEdge::Start},
        {"flat at zero", {{0, 1, 2}, {0, 0, 0}}, "the curve does not rise above zero",
         "the curve does not rise above zero", "the curve does not rise above zero",
         "the curve does not rise above zero", kHas, KernelEdge::Inside},
        {"a NaN value", {{0, 1, 2}, {0, kNaN, 0}}, kBad, kBad, kBad, kBad, kBad, KernelEdge::Inside},
        {"an infinite time", {{0, 1, INFINITY}, {0, 1, 0}}, kBad, kBad, kBad, kBad, kBad, KernelEdge::Inside},
        {"times that go back", {{0, 2, 1}, {0, 1, 0}}, "the times do not increase", "the times do not increase",
         "the times do not increase", "the times do not increase", "the times do not increase", KernelEdge::Inside},
        {"counts that differ", {{0, 1, 2}, {0, 1}}, "the times and values differ in number",
         "the times and values differ in number", "the times and values differ in number",
         "the times and values differ in number", "the times and values differ in number", KernelEdge::Inside},
        {"no samples", {{}, {}}, "the curve has no samples", "the curve has no samples", "the curve has no samples",
         "the curve has no samples", "the curve has no samples", KernelEdge::Inside},
    };
    for (const Case &c : cases) {
        const SampledCurveMetrics m = measure(c.samples);
        const auto expect = [&](bool present, std::string_view missing, const char *expected, const char *name) {
            if (expected == kHas) {
                EXPECT_TRUE(present) << c.what << ": " << name << " missing: " << missing;
                EXPECT_TRUE(missing.empty()) << c.what << ": " << name;
            } else {
                EXPECT_FALSE(present) << c.what << ": " << name;
                EXPECT_EQ(missing, expected) << c.what << ": " << name;
            }
        };
        expect(m.peak.value.has_value(), m.peak.missing, c.peak, "peak");
        expect(m.halfMaximum.value.has_value(), m.halfMaximum.missing, c.halfMaximum, "half maximum");
        expect(m.undershoot.value.has_value(), m.undershoot.missing, c.undershoot, "undershoot");
        expect(m.zeroCrossing.value.has_value(), m.zeroCrossing.missing, c.zeroCrossing, "zero crossing");
        expect(m.area.value.has_value(), m.area.missing, c.area, "area");
        if (m.peak) {
            EXPECT_EQ(m.peak->edge, c.edge) << c.what;
            // A peak on an end stays the sample itself.
            if (c.edge != KernelEdge::Inside) {
                EXPECT_EQ(m.peak->time, c.edge == KernelEdge::Start ? c.samples.times.front() : c.samples.times.back())
                    << c.what;
            }
        }
    }
}

} // namespace
