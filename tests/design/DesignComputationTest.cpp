#include "design/DesignComputation.h"
#include "design/DesignMatrix.h"
#include "model/HRF.h"
#include "model/Parameter.h"
#include "support/DesignFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

DesignOptions optionsFor(std::size_t volumes, bool derivatives = false) { return designOptionsFor(volumes, derivatives); }

const ParameterValues &defaults() { return defaultParameterValues(); }

} // namespace

// The work estimate counts each event from its onset to the end of its
// kernel or of the run, whichever is first: a kernel longer than the run
// reaches its end, an event after the run or one ending before it starts
// costs nothing, and so does a kernel length the design refuses.
TEST(DesignComputationTest, WorkCountsEachEventsReachWithinTheRun) {
    ParameterValues values = defaults();
    values[parameterIndex(Parameter::Tr)] = 1.0;
    const DesignOptions options = optionsFor(100);
    auto workOf = [&](double onset, double duration, double kernel) {
        values[parameterIndex(Parameter::KernelLength)] = kernel;
        return designWork(values, {{"c", {{onset, duration, 1.0}}}}, options);
    };
    const double wholeRun = workOf(0.0, 0.0, 100.0);
    ASSERT_GT(wholeRun, 0.0);
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double onset, duration, kernel;
        double reach; // seconds of the 100-s run
    };
    for (const Case c : {Case{0.0, 0.0, 32.0, 32.0}, Case{10.0, 5.0, 32.0, 37.0}, Case{90.0, 0.0, 32.0, 10.0},
                         Case{150.0, 0.0, 32.0, 0.0}, Case{-50.0, 10.0, 32.0, 0.0}, Case{-20.0, 0.0, 32.0, 12.0},
                         Case{40.0, 0.0, 1e30, 60.0}, Case{40.0, 0.0, inf, 0.0}, Case{40.0, 0.0, std::nan(""), 0.0},
                         Case{0.0, 1e300, 32.0, 100.0}}) {
        SCOPED_TRACE(testing::Message() << c.onset << " " << c.duration << " " << c.kernel);
        EXPECT_NEAR(workOf(c.onset, c.duration, c.kernel), wholeRun * c.reach / 100.0, 1e-9 * wholeRun);
    }
}

// The curve's points follow the run's length within their bounds, whatever
// the length: none, negative (a negative TR), infinite or not a number.
TEST(DesignComputation, CurvePointsStayWithinTheirBounds) {
    const struct {
        double runLength;
        std::size_t points;
    } cases[] = {{60.0, 601},
                 {1.0, kMinDesignCurvePoints},
                 {0.0, kMinDesignCurvePoints},
                 {-600.0, kMinDesignCurvePoints},
                 {-INFINITY, kMinDesignCurvePoints},
                 {3600.0, kMaxDesignCurvePoints},
                 {INFINITY, kMaxDesignCurvePoints},
                 {NAN, kMaxDesignCurvePoints}};
    for (const auto &c : cases) EXPECT_EQ(designCurvePoints(c.runLength), c.points) << c.runLength;
}

// What a view of the design is given: the matrix as the design layer builds
// it, the continuous curves through its samples (a curve point at a volume's
// time holds that volume's value), and each condition's events as its marks,
// with or without derivatives; a kernel length the design cannot use is
// refused before any work, with nothing else filled in.
TEST(DesignComputationTest, ResultHoldsTheMatrixCurvesThroughItsSamplesAndTheEvents) {
    const std::vector<DesignCondition> conditions = {{"task", {{2.0, 4.0, 1.0}, {10.0, 0.0, 1.0}}},
                                                     {"early", {{-3.0, 5.0, 1.0}}}};
    for (const bool derivatives : {false, true}) {
        SCOPED_TRACE(derivatives);
        const DesignOptions options = optionsFor(20, derivatives);
        const DesignResult result = computeDesign(defaults(), conditions, options);
        ASSERT_TRUE(result.ok()) << result.error;
        const DesignBuild build = buildDesignMatrix(defaults(), conditions, options);
        ASSERT_TRUE(build.ok());
        ASSERT_EQ(result.matrix.columns.size(), build.matrix.columns.size());
        EXPECT_EQ(result.columnsPerCondition, derivatives ? 3u : 1u);
        EXPECT_EQ(result.matrix.times, build.matrix.times);
        for (std::size_t k = 0; k < build.matrix.columns.size(); ++k) {
            EXPECT_EQ(result.matrix.columns[k].values, build.matrix.columns[k].values) << k;
            ASSERT_EQ(result.samples[k].size(), options.volumes);
            for (std::size_t n = 0; n < options.volumes; ++n)
                EXPECT_EQ(result.samples[k][n], static_cast<float>(build.matrix.columns[k].values[n]));
            ASSERT_EQ(result.curves[k].size(), result.curveTimes.size());
        }
        // The curve's first point is at 0 s, the first volume's time.
        ASSERT_EQ(result.curveTimes.front(), 0.0f);
        for (std::size_t k = 0; k < result.curves.size(); ++k)
            EXPECT_NEAR(result.curves[k].front(), result.samples[k].front(), 1e-5f) << k;
        EXPECT_EQ(result.runLength, 20.0f * static_cast<float>(defaults()[parameterIndex(Parameter::Tr)]));
        ASSERT_EQ(result.events.size(), conditions.size());
        for (std::size_t c = 0; c < conditions.size(); ++c) {
            ASSERT_EQ(result.events[c].size(), conditions[c].events.size());
            for (std::size_t e = 0; e < conditions[c].events.size(); ++e) {
                EXPECT_EQ(result.events[c][e].onset, static_cast<float>(conditions[c].events[e].onset));
                EXPECT_EQ(result.events[c][e].duration, static_cast<float>(conditions[c].events[e].duration));
            }
        }
    }
    ParameterValues unusable = defaults();
    unusable[parameterIndex(Parameter::KernelLength)] = std::numeric_limits<double>::infinity();
    const DesignResult refused = computeDesign(unusable, conditions, optionsFor(20));
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("kernel length"), std::string::npos) << refused.error;
    EXPECT_TRUE(refused.matrix.columns.empty());
    EXPECT_TRUE(refused.events.empty());
}
