/*
 * Checks computeShapeMetrics on the continuous response curve and on its sampled peak. The default
 * model is held to fixed figures, a range of shapes to a dense scan written here, unusable
 * parameters to the exact reason text, and random parameters to rules that relate the metrics to
 * each other. A metric holds either a value or a reason in missing, so presence is tested before a
 * value is read. denseReference supplies the scan's values, and expectPoint and expectTime compare
 * them.
 */
#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "support/ModelFixtures.h"
#include "model/Parameter.h"
#include "model/ShapeMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The accuracy the metrics promise.
constexpr double kTimeTolerance = 1e-4;
constexpr double kRelativeValueTolerance = 1e-6;

// The allowance scales with the size of expected, whose absolute value keeps it from going
// negative for an undershoot. An expected 0 leaves no allowance at all.
void expectRelative(double actual, double expected, double tolerance, const std::string &what) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * tolerance) << what;
}

// The published figures of the default HRF, to the digits given.
TEST(ShapeMetrics, DefaultsGiveTheKnownFigures) {
    const ShapeMetrics m = computeShapeMetrics(HRF());
    // ASSERT, not EXPECT: the lines below dereference these metrics, so the test has to stop if
    // one is missing.
    ASSERT_TRUE(m.peak && m.halfMaximum && m.undershoot && m.zeroCrossing && m.area);
    // Each allowance is half a unit of the last digit given, 5e-5 for 4.9985 and 5e-7 for
    // 0.175441.
    EXPECT_NEAR(m.peak->time, 4.9985, 5e-5);
    EXPECT_NEAR(m.peak->value, 0.175441, 5e-7);
    EXPECT_EQ(m.peak->edge, KernelEdge::Inside);
    EXPECT_NEAR(m.halfMaximum->width(), 5.2596, 5e-5);
    EXPECT_NEAR(m.halfMaximum->start, 2.8074, 5e-5);
    EXPECT_NEAR(m.halfMaximum->end, 8.0670, 5e-5);
    EXPECT_NEAR(m.undershoot->time, 15.7488, 5e-5);
    EXPECT_NEAR(m.undershoot->value, -0.015599, 5e-7);
    EXPECT_EQ(m.undershoot->edge, KernelEdge::Inside);
    EXPECT_NEAR(*m.zeroCrossing, 12.0655, 5e-5);
    EXPECT_NEAR(*m.area, 0.83344, 5e-6);

    ASSERT_TRUE(m.sampledPeak && m.sampledPeakOffset);
    // The default samples are 2 s apart, so the nearest to the peak are at 4 s and 6 s, and the
    // one at 6 s is higher. The offset in time is 6 - 4.9985 = 1.0015 s.
    EXPECT_EQ(m.sampledPeak->time, 6.0f);
    EXPECT_NEAR(m.sampledPeak->value, 0.160475, 5e-7);
    EXPECT_NEAR(m.sampledPeakOffset->time, 1.0015, 5e-5);
    // The sample at 6 s is 8.53 % below the true peak.
    EXPECT_NEAR(m.sampledPeakOffset->relativeValue, -0.0853, 5e-5);
}

// The sampled peak of a list of several blocks is its first largest sample,
// wherever it lies: in a later block (an onset of 20 s), or the first of a
// list of zeros (an onset past the kernel's end).
TEST(ShapeMetrics, SampledPeakOfALongList) {
    using P = Parameter;
    for (const HRF &model : {modelWith({{P::Tr, 0.001f}, {P::KernelLength, 40}}),
                             modelWith({{P::Tr, 0.001f}, {P::KernelLength, 40}, {P::Onset, 20}}),
                             modelWith({{P::Tr, 0.001f}, {P::KernelLength, 40}, {P::Onset, 100}})}) {
        const std::vector<ResponseSample> samples = model.calculateHRF();
        // A repetition time of 0.001 s over 40 s gives about 40000 samples. If kSampleBlock grows
        // too large for that, this fails instead of letting a list of few blocks pass.
        ASSERT_GT(samples.size(), 4 * HRF::kSampleBlock);
        std::size_t first = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            if (samples[i].hrf > samples[first].hrf) first = i;
        const ShapeMetrics m = computeShapeMetrics(model);
        ASSERT_TRUE(m.sampledPeak);
        EXPECT_EQ(m.sampledPeak->time, samples[first].time);
        EXPECT_EQ(m.sampledPeak->value, samples[first].hrf);
    }
}

// The metrics as a dense scan finds them: every 5e-5 s over [first, last],
// crossings interpolated linearly. Slow, simple and independent of the coarse
// scan and the refinement.
struct Reference {
    // Each is empty when the scan finds no such point. The two half-maximum times are found apart,
    // while the metric needs both.
    std::optional<ContinuousSample> peak, undershoot;
    std::optional<double> halfStart, halfEnd, zeroCrossing;
};

// Samples the curve densely, takes the highest point as the peak and searches outward from it:
// backwards for the rise through half, forwards for the fall through half, the zero crossing and
// the lowest point. last need not be the kernel's end; the caller picks a time that takes in all
// that matters.
Reference denseReference(const HRF &model, double last) {
    constexpr double kStep = 5e-5;
    const ContinuousHrf curve(model);
    // Before the onset the curve is 0, so the scan starts there, or at 0 s when the onset is
    // negative: kernel time does not go below 0.
    const double first = std::max(0.0, static_cast<double>(model.onset()));
    std::vector<ContinuousSample> points(static_cast<std::size_t>((last - first) / kStep) + 1);
    curve.evaluate(first, kStep, points);
    // The cast above drops a part step, so the scan may stop just short of last; the end is added
    // so that a peak or undershoot at the kernel's edge is met exactly.
    points.push_back(curve.at(last));

    Reference reference;
    std::size_t top = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].hrf > points[top].hrf) top = i;
    // Written as a negated > so that a NaN also ends here, with an empty reference.
    if (!(points[top].hrf > 0)) return reference;
    reference.peak = points[top];

    // Finds where the straight line from point i to point j meets level. Heights 3 and 1 with
    // level 2 give (2 - 3) / (1 - 3) = 0.5, halfway in time. The callers pass neighbours with one
    // below the level and the other not, so the divisor is not 0.
    auto crossing = [&](std::size_t i, std::size_t j, double level) {
        const double fraction = (level - points[i].hrf) / (points[j].hrf - points[i].hrf);
        return points[i].time + fraction * (points[j].time - points[i].time);
    };
    const double half = points[top].hrf / 2;
    // i-- > 0 tests before it lowers the unsigned index, so the body sees top - 1 down to 0, and
    // nothing when the peak is the first point. The search ends at the first point below half, the
    // one nearest the peak.
    for (std::size_t i = top; i-- > 0 && !reference.halfStart;) {
        if (points[i].hrf < half) reference.halfStart = crossing(i, i + 1, half);
    }
    for (std::size_t i = top + 1; i < points.size() && !reference.halfEnd; ++i) {
        if (points[i].hrf < half) reference.halfEnd = crossing(i - 1, i, half);
    }
    for (std::size_t i = top + 1; i < points.size() && !reference.zeroCrossing; ++i) {
        if (points[i].hrf < 0) reference.zeroCrossing = crossing(i - 1, i, 0.0);
    }
    // Stays empty when the peak is the last point. The lowest later point counts as an undershoot
    // only below zero, so a curve that merely falls back towards 0 has none.
    std::optional<std::size_t> bottom;
    for (std::size_t i = top + 1; i < points.size(); ++i)
        if (!bottom || points[i].hrf < points[*bottom].hrf) bottom = i;
    if (bottom && points[*bottom].hrf < 0) reference.undershoot = points[*bottom];
    return reference;
}

void expectPoint(const Metric<CurvePoint> &metric, const std::optional<ContinuousSample> &reference,
                 const std::string &what) {
    // In a helper ASSERT leaves only the helper, so the caller goes on to its other metrics. It
    // also keeps the lines below from reading an absent value.
    ASSERT_EQ(metric.value.has_value(), reference.has_value()) << what << ": " << metric.missing;
    if (!reference) return;
    EXPECT_NEAR(metric->time, reference->time, kTimeTolerance) << what;
    expectRelative(metric->value, reference->hrf, kRelativeValueTolerance, what);
}

void expectTime(std::optional<double> metric, std::optional<double> reference, const std::string &what) {
    ASSERT_EQ(metric.has_value(), reference.has_value()) << what;
    if (!reference) return;
    EXPECT_NEAR(*metric, *reference, kTimeTolerance) << what;
}

// Over ordinary and awkward shapes, each metric is where a dense scan puts it,
// to 1e-4 s and 1e-6 of the value, and is present exactly when the scan finds it.
TEST(ShapeMetrics, AgreeWithADenseScan) {
    struct Case {
        const char *what;
        HRF model;
        double scanEnd; // beyond it the curve is 0 to the last digit, or the kernel ends
        // Expected by hand, as the scan does not report edges. Where the metric is absent, as the
        // undershoot of a kernel ending at 4 s, the entry is not compared.
        KernelEdge peakEdge, undershootEdge;
    };
    using P = Parameter;
    // The edges follow from the default figures: a kernel of 4 s ends before the peak at 4.9985 s,
    // one of 14 s before the lowest point at 15.7488 s, and an onset of -8 s moves the peak to
    // about -3 s, so the curve is already falling at 0 s. The narrow case is scanned for 5 s only,
    // about 100000 steps where its whole kernel would take 20 million.
    const Case cases[] = {
        {"defaults", HRF(), 32, KernelEdge::Inside, KernelEdge::Inside},
        {"late onset", modelWith({{P::Onset, 2.5f}, {P::KernelLength, 40}}), 40, KernelEdge::Inside,
         KernelEdge::Inside},
        {"early onset", modelWith({{P::Onset, -3}}), 32, KernelEdge::Inside, KernelEdge::Inside},
        {"other shapes",
         modelWith({{P::ResponseDelay, 9}, {P::ResponseDispersion, 1.5f}, {P::UndershootDelay, 12},
                    {P::UndershootDispersion, 0.7f}, {P::Ratio, 3}, {P::KernelLength, 30}}),
         30, KernelEdge::Inside, KernelEdge::Inside},
        {"kernel ends before the peak", modelWith({{P::KernelLength, 4}}), 4, KernelEdge::End, KernelEdge::Inside},
        {"kernel ends in the undershoot", modelWith({{P::KernelLength, 14}}), 14, KernelEdge::Inside,
         KernelEdge::End},
        {"curve falling at time 0", modelWith({{P::Onset, -8}}), 32, KernelEdge::Start, KernelEdge::Inside},
        {"negative ratio", modelWith({{P::Ratio, -6}}), 32, KernelEdge::Inside, KernelEdge::Inside},
        // Narrow terms in a long kernel: 512 even points 2 s apart would miss the peak at 0.45 s.
        {"narrow terms",
         modelWith({{P::ResponseDelay, 200}, {P::ResponseDispersion, 20}, {P::UndershootDelay, 400},
                    {P::UndershootDispersion, 20}, {P::Ratio, 2}, {P::KernelLength, 1000}}),
         5, KernelEdge::Inside, KernelEdge::Inside},
    };
    for (const Case &c : cases) {
        const ShapeMetrics m = computeShapeMetrics(c.model);
        const Reference reference = denseReference(c.model, c.scanEnd);
        expectPoint(m.peak, reference.peak, std::string(c.what) + ", peak");
        expectPoint(m.undershoot, reference.undershoot, std::string(c.what) + ", undershoot");
        expectTime(m.zeroCrossing.value, reference.zeroCrossing, std::string(c.what) + ", zero crossing");
        // The metric exists only with both crossings: a curve already falling at 0 s has an end
        // but no start, and so no half maximum.
        const bool hasHalf = reference.halfStart && reference.halfEnd;
        ASSERT_EQ(m.halfMaximum.value.has_value(), hasHalf) << c.what << ": " << m.halfMaximum.missing;
        if (hasHalf) {
            EXPECT_NEAR(m.halfMaximum->start, *reference.halfStart, kTimeTolerance) << c.what;
            EXPECT_NEAR(m.halfMaximum->end, *reference.halfEnd, kTimeTolerance) << c.what;
        }
        if (m.peak) {
            EXPECT_EQ(m.peak->edge, c.peakEdge) << c.what;
        }
        if (m.undershoot) {
            EXPECT_EQ(m.undershoot->edge, c.undershootEdge) << c.what;
        }
    }
}

// Each metric that cannot exist says why; the reasons are what a tooltip shows.
TEST(ShapeMetrics, MissingMetricsSayWhy) {
    using P = Parameter;
    // Reasons are listed per metric because one parameter can spoil some and leave others: an
    // onset past the kernel takes away the peak but leaves the area.
    struct Case {
        HRF model;
        const char *peak, *halfMaximum, *undershoot, *zeroCrossing, *area, *sampledPeak;
    };
    constexpr const char *kNotFinite = "a parameter is not a finite number";
    constexpr const char *kHas = nullptr; // the metric exists
    // A kernel of 11 s ends before the zero crossing at 12.0655 s, so it has a peak and a half
    // maximum but neither crossing nor undershoot.
    const Case cases[] = {
        {modelWith({{P::ResponseDelay, kNaN}}), kNotFinite, kNotFinite, kNotFinite, kNotFinite, kNotFinite, kHas},
        {modelWith({{P::Onset, -kInf}}), kNotFinite, kNotFinite, kNotFinite, kNotFinite, kNotFinite,
         "no sample is a number"},
        {modelWith({{P::KernelLength, kInf}}), kNotFinite, kNotFinite, kNotFinite, kNotFinite, kNotFinite,
         "the kernel holds no samples"},
        // The repetition time places the samples only.
        {modelWith({{P::Tr, kNaN}}), kHas, kHas, kHas, kHas, kHas, "the kernel holds no samples"},
        {modelWith({{P::KernelLength, -5}}), "the kernel length is not positive",
         "the kernel length is not positive", "the kernel length is not positive",
         "the kernel length is not positive", "the kernel length is not positive", "the kernel holds no samples"},
        {modelWith({{P::ResponseDispersion, 0}}), "response dispersion is 0", "response dispersion is 0",
         "response dispersion is 0", "response dispersion is 0", "response dispersion is 0", kHas},
        {modelWith({{P::UndershootDispersion, 0}}), "undershoot dispersion is 0", "undershoot dispersion is 0",
         "undershoot dispersion is 0", "undershoot dispersion is 0", "undershoot dispersion is 0", kHas},
        {modelWith({{P::ResponseDispersion, -1}}), "response dispersion is negative",
         "response dispersion is negative", "response dispersion is negative", "response dispersion is negative",
         "response dispersion is negative", kHas},
        {modelWith({{P::UndershootDelay, 0}}), "undershoot delay is not positive", "undershoot delay is not positive",
         "undershoot delay is not positive", "undershoot delay is not positive", "undershoot delay is not positive",
         kHas},
        {modelWith({{P::Ratio, 0}}), "the ratio is 0", "the ratio is 0", "the ratio is 0", "the ratio is 0",
         "the ratio is 0", kHas},
        {modelWith({{P::Onset, 40}}), "the onset is at or after the kernel's end",
         "the onset is at or after the kernel's end", "the onset is at or after the kernel's end",
         "the onset is at or after the kernel's end", kHas, kHas},
        {modelWith({{P::ResponseDelay, 0.5f}}), "the HRF rises without bound at the onset",
         "the HRF rises without bound at the onset", "the HRF rises without bound at the onset",
         "the HRF rises without bound at the onset", kHas, kHas},
        {modelWith({{P::UndershootDelay, 6}, {P::Ratio, 0.5f}}), "the HRF does not rise above zero within the kernel",
         "the HRF does not rise above zero within the kernel", "the HRF does not rise above zero within the kernel",
         "the HRF does not rise above zero within the kernel", kHas, kHas},
        {modelWith({{P::KernelLength, 4}}), kHas, "the HRF does not fall below half its peak within the kernel",
         "the peak lies at the kernel's end", "the peak lies at the kernel's end", kHas, kHas},
        {modelWith({{P::Onset, -8}}), kHas, "the HRF does not rise through half its peak within the kernel", kHas,
         kHas, kHas, kHas},
        {modelWith({{P::Ratio, -6}}), kHas, kHas, "the undershoot does not go below zero within the kernel",
         "no zero crossing within the kernel", kHas, kHas},
        {modelWith({{P::KernelLength, 11}}), kHas, kHas, "the undershoot does not go below zero within the kernel",
         "no zero crossing within the kernel", kHas, kHas},
    };
    for (const Case &c : cases) {
        const ShapeMetrics m = computeShapeMetrics(c.model);
        const std::string label = "tr " + std::to_string(c.model.tr()) + " kernel " +
                                  std::to_string(c.model.kernelLength()) + " onset " +
                                  std::to_string(c.model.onset());
        // Both sides of the rule are checked: a present metric carries no reason, and an absent
        // one carries exactly the expected text. kHas is a null pointer, so the test for it
        // compares pointers, not text.
        auto expect = [&](bool present, std::string_view missing, const char *expected, const char *name) {
            if (expected == kHas) {
                EXPECT_TRUE(present) << label << ": " << name << " missing: " << missing;
                EXPECT_TRUE(missing.empty()) << label << ": " << name;
            } else {
                EXPECT_FALSE(present) << label << ": " << name;
                EXPECT_EQ(missing, expected) << label << ": " << name;
            }
        };
        expect(m.peak.value.has_value(), m.peak.missing, c.peak, "peak");
        expect(m.halfMaximum.value.has_value(), m.halfMaximum.missing, c.halfMaximum, "half maximum");
        expect(m.undershoot.value.has_value(), m.undershoot.missing, c.undershoot, "undershoot");
        expect(m.zeroCrossing.value.has_value(), m.zeroCrossing.missing, c.zeroCrossing, "zero crossing");
        expect(m.area.value.has_value(), m.area.missing, c.area, "area");
        expect(m.sampledPeak.value.has_value(), m.sampledPeak.missing, c.sampledPeak, "sampled peak");
        // The offset needs both peaks and gives the first reason missing.
        EXPECT_EQ(m.sampledPeakOffset.value.has_value(), m.peak && m.sampledPeak) << label;
    }

    // With the onset past the kernel the HRF is 0 throughout: its area is 0.
    EXPECT_EQ(*computeShapeMetrics(modelWith({{P::Onset, 40}})).area, 0.0);
    // A response that starts at its full height (shape 1) peaks at the onset.
    const ShapeMetrics step = computeShapeMetrics(modelWith({{P::ResponseDelay, 2}, {P::ResponseDispersion, 2},
                                                             {P::Onset, 3}}));
    ASSERT_TRUE(step.peak);
    EXPECT_EQ(step.peak->time, 3.0);
    EXPECT_DOUBLE_EQ(step.peak->value, 2.0);
}


// Whatever the parameters (zero, negative, huge, tiny, infinite, NaN), the
// metrics come back without a trap or a hang, every absent one says why, and
// the present ones are consistent with one another.
TEST(ShapeMetrics, AnyParametersGiveConsistentMetrics) {
    // A fixed seed starts the engine the same way on each run, so a trial number in a failure can
    // be found again.
    std::mt19937 random(5150);
    int withPeak = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const HRF model = anyModel(random);
        // Skips models with very many samples to keep 3000 trials quick. The model is already
        // drawn, so the later trials stay the same.
        if (model.sampleCount() > 100000) continue;

        const ShapeMetrics m = computeShapeMetrics(model);
        const std::string label = "trial " + std::to_string(trial);
        EXPECT_EQ(m.peak.missing.empty(), m.peak.value.has_value()) << label;
        EXPECT_EQ(m.halfMaximum.missing.empty(), m.halfMaximum.value.has_value()) << label;
        EXPECT_EQ(m.undershoot.missing.empty(), m.undershoot.value.has_value()) << label;
        EXPECT_EQ(m.zeroCrossing.missing.empty(), m.zeroCrossing.value.has_value()) << label;
        EXPECT_EQ(m.area.missing.empty(), m.area.value.has_value()) << label;
        EXPECT_EQ(m.sampledPeak.missing.empty(), m.sampledPeak.value.has_value()) << label;
        EXPECT_EQ(m.sampledPeakOffset.missing.empty(), m.sampledPeakOffset.value.has_value()) << label;
        if (m.area) {
            EXPECT_TRUE(std::isfinite(*m.area)) << label;
        }
        // The rules below relate the other metrics to the peak, so they need one.
        if (!m.peak) continue;
        ++withPeak;
        const double kernel = model.kernelLength();
        const CurvePoint peak = *m.peak;
        ASSERT_TRUE(peak.time >= 0 && peak.time <= kernel) << label << ": " << peak.time;
        ASSERT_TRUE(peak.value > 0 && std::isfinite(peak.value)) << label << ": " << peak.value;
        if (m.halfMaximum) {
            EXPECT_TRUE(m.halfMaximum->start >= 0 && m.halfMaximum->start <= peak.time) << label;
            EXPECT_TRUE(m.halfMaximum->end >= peak.time && m.halfMaximum->end <= kernel) << label;
        }
        if (m.undershoot) {
            EXPECT_GT(m.undershoot->time, peak.time) << label;
            EXPECT_LE(m.undershoot->time, kernel) << label;
            EXPECT_LT(m.undershoot->value, 0.0) << label;
        }
        if (m.zeroCrossing) {
            EXPECT_GT(*m.zeroCrossing, peak.time) << label;
            EXPECT_LE(*m.zeroCrossing, kernel) << label;
            // The curve must cross zero on its way to a minimum below zero.
            ASSERT_TRUE(m.undershoot) << label;
            EXPECT_LE(*m.zeroCrossing, m.undershoot->time) << label;
        }
        // A minimum below zero after a positive peak cannot be reached without crossing zero, so
        // neither metric may appear alone.
        EXPECT_EQ(m.undershoot.value.has_value(), m.zeroCrossing.value.has_value()) << label;
    }
    // Guards against a pass that checks little: more than 300 of the 3000 trials must reach the
    // rules that need a peak.
    EXPECT_GT(withPeak, 300);
}

} // namespace
