#include "support/FloatBits.h"
#include "model/HRF.h"
#include "support/ModelFixtures.h"
#include "model/Parameter.h"
#include "support/ReferenceModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The reference reading of the sampling, cut where the model cuts its list.
std::vector<ResponseSample> literalSamples(const HRF &m) {
    std::vector<ResponseSample> list;
    const std::int64_t n = std::min<std::int64_t>(ReferenceModel::sampleCount(m.kernelLength(), m.tr()),
                                                  HRF::kMaxSamples);
    for (std::int64_t i = 0; i < n; ++i) list.push_back(ReferenceModel::sample(m, i));
    return list;
}

const ResponseSample *sampleAtTime(const std::vector<ResponseSample> &list, float time) {
    for (const auto &s : list)
        if (s.time == time) return &s;
    return nullptr;
}

void expectRelative(float actual, double expected, const char *what) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * 5e-6) << what;
}

TEST(HRFParameters, DefaultsAndReadBack) {
    HRF m;
    EXPECT_EQ(m.tr(), 2.0f);
    EXPECT_EQ(m.onset(), 0.0f);
    EXPECT_EQ(m.kernelLength(), 32.0f);
    EXPECT_EQ(m.responseDelay(), 6.0f);
    EXPECT_EQ(m.responseDispersion(), 1.0f);
    EXPECT_EQ(m.undershootDelay(), 16.0f);
    EXPECT_EQ(m.undershootDispersion(), 1.0f);
    EXPECT_EQ(m.responseUndershootRatio(), 6.0f);

    // Each value written reads back as the very same float, and touches no other parameter.
    for (float value : {0.1f, -0.0f, kInf, -kInf, kNaN, 1e38f, 1e-45f}) {
        HRF w;
        w.set(Parameter::ResponseDelay, value);
        EXPECT_TRUE(sameBits(w.responseDelay(), value)) << value;
        EXPECT_EQ(w.tr(), 2.0f);
        EXPECT_EQ(w.kernelLength(), 32.0f);
        EXPECT_EQ(w.undershootDelay(), 16.0f);
    }
}

TEST(HRFSampling, DefaultList) {
    const auto list = HRF().calculateHRF();
    ASSERT_EQ(list.size(), 16u);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].time, 2.0f * i);
    EXPECT_TRUE(sameBits(list[0].response, 0.0f) && sameBits(list[0].undershoot, 0.0f) && sameBits(list[0].hrf, 0.0f));

    struct Row { float time; double response, undershoot, hrf; };
    const Row rows[] = {
        {2, 0.0360894, 5.6521e-10, 0.0360894},
        {6, 0.160623, 0.000148543, 0.160475},
        {12, 0.0127406, 0.0120652, 0.000675452},
        {16, 0.000983347, 0.0165363, -0.0155529},
        {30, 1.89492e-08, 0.000171133, -0.000171114},
    };
    for (const Row &row : rows) {
        const ResponseSample *s = sampleAtTime(list, row.time);
        ASSERT_NE(s, nullptr) << row.time;
        expectRelative(s->response, row.response, "response");
        expectRelative(s->undershoot, row.undershoot, "undershoot");
        expectRelative(s->hrf, row.hrf, "HRF");
    }

    std::size_t largest = 0, smallest = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].hrf > list[largest].hrf) largest = i;
        if (list[i].hrf < list[smallest].hrf) smallest = i;
    }
    EXPECT_EQ(list[largest].time, 6.0f);
    EXPECT_EQ(list[smallest].time, 16.0f);
    EXPECT_GT(sampleAtTime(list, 12)->hrf, 0.0f);
    EXPECT_LT(sampleAtTime(list, 14)->hrf, 0.0f);
}

TEST(HRFSampling, HalfResponseDispersionHasRateHalf) {
    HRF m;
    m.set(Parameter::ResponseDispersion, 0.5f);
    const auto list = m.calculateHRF();
    std::size_t peak = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].response > list[peak].response) peak = i;
    EXPECT_EQ(list[peak].time, 22.0f);
    expectRelative(list[peak].response, 0.059689, "peak");
    expectRelative(sampleAtTime(list, 6)->response, 0.000110475, "at 6");
}

TEST(HRFSampling, GammaDensity) {
    expectRelative(HRF::gammaPDF(1, 1, 3), 3.0 * std::exp(-3.0), "gammaPDF(1,1,3)");
    EXPECT_NEAR(HRF::gammaPDF(1, 1, 3), 0.149361f, 1e-6f);
}

TEST(HRFSampling, SampleCounts) {
    struct Case { float tr, kernelLength; std::size_t count; };
    const Case cases[] = {
        {0.1f, 0.7f, 7},  // single-precision quotient is exactly 7; in double it would be 6
        {3, 32, 10},
        {32, 32, 1},
        {33, 32, 0},
        {0, 32, 0},
        {2, 0, 0},
        {-2, 32, 0},
        {2, -32, 0},
        {-2, -32, 16},
        {kNaN, 32, 0},
        {2, kInf, 0},
        {1e-30f, 32, 0},  // quotient beyond 2^31
    };
    for (const Case &c : cases) {
        HRF m;
        m.set(Parameter::Tr, c.tr);
        m.set(Parameter::KernelLength, c.kernelLength);
        EXPECT_EQ(m.calculateHRF().size(), c.count) << c.tr << " " << c.kernelLength;
        EXPECT_EQ(m.sampleCount(), static_cast<std::int32_t>(c.count));
    }

    HRF m;
    m.set(Parameter::Tr, 3);
    EXPECT_EQ(m.calculateHRF().back().time, 27.0f);

    m.set(Parameter::Tr, -2);
    m.set(Parameter::KernelLength, -32);
    const auto negative = m.calculateHRF();
    for (std::size_t i = 0; i < negative.size(); ++i) {
        EXPECT_EQ(negative[i].time, -2.0f * i);
        EXPECT_EQ(negative[i].response, 0.0f);
        EXPECT_EQ(negative[i].hrf, 0.0f);
    }
}

TEST(HRFSampling, ListIsBoundedAndSaysSo) {
    HRF m;
    m.set(Parameter::Tr, 1.0f);
    m.set(Parameter::KernelLength, 16000000.0f);
    EXPECT_EQ(m.sampleCount(), 16000000);
    EXPECT_TRUE(m.isTruncated());
    const auto list = m.calculateHRF();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(HRF::kMaxSamples));
    EXPECT_EQ(list.back().time, static_cast<float>(HRF::kMaxSamples - 1));

    m.set(Parameter::KernelLength, static_cast<float>(HRF::kMaxSamples));
    EXPECT_FALSE(m.isTruncated());
    EXPECT_EQ(m.calculateHRF().size(), static_cast<std::size_t>(HRF::kMaxSamples));
    EXPECT_FALSE(HRF().isTruncated());
}

TEST(HRFSampling, Onset) {
    const auto defaults = HRF().calculateHRF();
    auto withOnset = [](float onset) {
        HRF m;
        m.set(Parameter::Onset, onset);
        return m.calculateHRF();
    };

    const auto one = withOnset(1);
    EXPECT_EQ(one[0].response, 0.0f);
    expectRelative(one[1].response, std::exp(-1.0) / 120.0, "t = 1");

    const auto four = withOnset(4);
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(four[i].hrf, 0.0f) << i;
    EXPECT_EQ(four[2].time, 4.0f);
    EXPECT_TRUE(sameBits(four[3].response, defaults[1].response));
    EXPECT_TRUE(sameBits(four[3].hrf, defaults[1].hrf));

    const auto early = withOnset(-2);
    EXPECT_EQ(early[0].time, 0.0f);
    EXPECT_TRUE(sameBits(early[0].response, defaults[1].response));
    EXPECT_TRUE(sameBits(early[0].undershoot, defaults[1].undershoot));

    const auto late = withOnset(40);
    ASSERT_EQ(late.size(), 16u);
    for (const auto &s : late) EXPECT_TRUE(s.response == 0 && s.undershoot == 0 && s.hrf == 0);
}

TEST(HRFSampling, DegenerateRatioAndDispersion) {
    HRF zeroRatio;
    zeroRatio.set(Parameter::Ratio, 0);
    const auto z = zeroRatio.calculateHRF();
    EXPECT_EQ(z[0].undershoot, 0.0f);
    EXPECT_EQ(z[0].hrf, 0.0f);
    for (std::size_t i = 1; i < z.size(); ++i) {
        EXPECT_EQ(z[i].undershoot, kInf) << i;
        EXPECT_EQ(z[i].hrf, -kInf) << i;
    }

    HRF negativeRatio;
    negativeRatio.set(Parameter::Ratio, -6);
    const auto n = negativeRatio.calculateHRF();
    const auto d = HRF().calculateHRF();
    EXPECT_EQ(n[8].undershoot, -d[8].undershoot);
    EXPECT_GT(n[8].hrf, n[8].response);

    HRF zeroDispersion;
    zeroDispersion.set(Parameter::ResponseDispersion, 0);
    zeroDispersion.set(Parameter::Tr, 0.5f);
    const auto zd = zeroDispersion.calculateHRF();
    EXPECT_TRUE(sameBits(zd[1].response, 0.0f));  // t = 0.5
    EXPECT_TRUE(sameBits(zd[2].response, 0.0f));  // t = 1
    EXPECT_TRUE(std::isnan(zd[3].response));      // t = 1.5
    EXPECT_TRUE(std::isnan(zd[3].hrf));

    HRF negativeDispersion;
    negativeDispersion.set(Parameter::UndershootDispersion, -1);
    for (const auto &s : negativeDispersion.calculateHRF())
        if (s.time > 0) {
            EXPECT_TRUE(std::isnan(s.undershoot)) << s.time;
        }
}

// The model's sampling must agree bit for bit with the literal formula over
// parameters drawn from ordinary, degenerate and non-finite values.
TEST(HRFSampling, MatchesLiteralFormulaBitForBit) {
    std::mt19937 random(20261215);
    for (int trial = 0; trial < 3000; ++trial) {
        const HRF m = anyModel(random);
        if (m.sampleCount() > 100000) continue;

        const auto expected = literalSamples(m);
        const auto actual = m.calculateHRF();
        ASSERT_EQ(actual.size(), expected.size()) << "trial " << trial;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            ASSERT_TRUE(sameOrBothNaN(actual[i].time, expected[i].time)) << trial << ":" << i;
            ASSERT_TRUE(sameOrBothNaN(actual[i].response, expected[i].response)) << trial << ":" << i;
            ASSERT_TRUE(sameOrBothNaN(actual[i].undershoot, expected[i].undershoot)) << trial << ":" << i;
            ASSERT_TRUE(sameOrBothNaN(actual[i].hrf, expected[i].hrf)) << trial << ":" << i;
        }
        // A sample computed alone is the list's, bit for bit.
        for (const std::size_t i : {std::size_t{0}, actual.size() / 2, actual.size() - 1}) {
            if (i >= actual.size()) break;
            const ResponseSample alone = m.sample(static_cast<std::int32_t>(i));
            ASSERT_TRUE(sameOrBothNaN(alone.time, actual[i].time)) << trial << ":" << i;
            ASSERT_TRUE(sameOrBothNaN(alone.response, actual[i].response)) << trial << ":" << i;
            ASSERT_TRUE(sameOrBothNaN(alone.undershoot, actual[i].undershoot)) << trial << ":" << i;
            ASSERT_TRUE(sameOrBothNaN(alone.hrf, actual[i].hrf)) << trial << ":" << i;
        }
    }
}

} // namespace
