/*
 * Checks the parameters of HRF and the sample lists it computes in two ways: against fixed numbers
 * for chosen parameters, and bit for bit against ReferenceModel over drawn ones. The helpers build
 * the reference list and compare samples field by field, so that results which are NaN can be
 * compared too. Each test makes its own models and the random tests seed their own generators, so
 * the tests share no state and can run in any order.
 */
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
    // The reference count is not cut, so the smaller of the two is taken in 64 bits before
    // anything is built; a count of 0 gives an empty list.
    const std::int64_t n = std::min<std::int64_t>(ReferenceModel::sampleCount(m.kernelLength(), m.tr()),
                                                  HRF::kMaxSamples);
    for (std::int64_t i = 0; i < n; ++i) list.push_back(ReferenceModel::sample(m, i));
    return list;
}

// Compares times exactly, which works for the default TR because multiples of 2 are exact floats.
// The pointer leads into the caller's list and is valid only as long as that list is; it is null
// when no sample has the time.
const ResponseSample *sampleAtTime(const std::vector<ResponseSample> &list, float time) {
    for (const auto &s : list)
        if (s.time == time) return &s;
    return nullptr;
}

// Every field of two samples bit for bit, any NaN matching any NaN.
bool sameSample(const ResponseSample &a, const ResponseSample &b) {
    return sameOrBothNaN(a.time, b.time) && sameOrBothNaN(a.response, b.response) &&
           sameOrBothNaN(a.undershoot, b.undershoot) && sameOrBothNaN(a.hrf, b.hrf);
}

// Two lists sample for sample, naming the first that differs.
::testing::AssertionResult sameSamples(const std::vector<ResponseSample> &actual,
                                       const std::vector<ResponseSample> &expected) {
    // Sizes are compared first, so the loop can index both lists with one counter.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " samples, not " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (!sameSample(actual[i], expected[i])) return ::testing::AssertionFailure() << "sample " << i << " differs";
    return ::testing::AssertionSuccess();
}

// The tolerance scales with the expected value: a figure rounded to six significant digits is off
// by at most 5e-6 of itself. For 0.160623 that allows about 8e-7. An expected value of 0 would
// demand exact equality.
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
        // A fresh model for each value keeps the other parameters at their defaults, so the checks
        // below would show a write that reached the wrong one.
        HRF w;
        w.set(Parameter::ResponseDelay, value);
        // Bits are compared because == would reject NaN against itself and accept 0.0 for -0.0.
        EXPECT_TRUE(sameBits(w.responseDelay(), value)) << value;
        EXPECT_EQ(w.tr(), 2.0f);
        EXPECT_EQ(w.kernelLength(), 32.0f);
        EXPECT_EQ(w.undershootDelay(), 16.0f);
    }
}

TEST(HRFSampling, DefaultList) {
    const auto list = HRF().calculateHRF();
    // 32 s ÷ 2 s gives 16 samples, at 0, 2, … 30; the end of the kernel itself is not sampled.
    ASSERT_EQ(list.size(), 16u);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].time, 2.0f * i);
    EXPECT_TRUE(sameBits(list[0].response, 0.0f) && sameBits(list[0].undershoot, 0.0f) && sameBits(list[0].hrf, 0.0f));

    struct Row { float time; double response, undershoot, hrf; };
    // The undershoot column is already divided by the ratio, and the HRF is response minus
    // undershoot. At 16 s the undershoot density is about 0.0992, ÷ 6 = 0.0165363, and 0.000983347
    // − 0.0165363 = −0.0155529.
    const Row rows[] = {
        {2, 0.0360894, 5.6521e-10, 0.0360894},
        {6, 0.160623, 0.000148543, 0.160475},
        {12, 0.0127406, 0.0120652, 0.000675452},
        {16, 0.000983347, 0.0165363, -0.0155529},
        {30, 1.89492e-08, 0.000171133, -0.000171114},
    };
    for (const Row &row : rows) {
        const ResponseSample *s = sampleAtTime(list, row.time);
        // Stops the test before the null pointer of a missing time would be dereferenced.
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
    // The curve changes sign between these two neighbouring samples.
    EXPECT_GT(sampleAtTime(list, 12)->hrf, 0.0f);
    EXPECT_LT(sampleAtTime(list, 14)->hrf, 0.0f);
}

// Tells a rate from a scale. The shape is 6 ÷ 0.5 = 12, and with a rate of 0.5 the density peaks
// at (12 − 1) ÷ 0.5 = 22 s; read as a scale, 0.5 would put the peak at 11 × 0.5 = 5.5 s.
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
    // At time 1 with shape 1 and rate 3 the density is 3e⁻³, about 0.149361. Taking 3 as a scale
    // would give e^(−1/3) ÷ 3, about 0.239.
    expectRelative(HRF::gammaPDF(1, 1, 3), 3.0 * std::exp(-3.0), "gammaPDF(1,1,3)");
    EXPECT_NEAR(HRF::gammaPDF(1, 1, 3), 0.149361f, 1e-6f);
}

TEST(HRFSampling, SampleCounts) {
    // The count is the quotient of kernel length and TR, rounded down: 32 ÷ 3 = 10.67 gives 10,
    // and 32 ÷ 33 gives 0. Two negative values still have a positive quotient and so give samples,
    // while a quotient that is NaN, infinite, negative or too large gives none.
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
    // Ten samples at a TR of 3 end at 9 × 3 = 27. The time 30 is also below 32 but is not sampled,
    // because the count is rounded down.
    EXPECT_EQ(m.calculateHRF().back().time, 27.0f);

    m.set(Parameter::Tr, -2);
    m.set(Parameter::KernelLength, -32);
    const auto negative = m.calculateHRF();
    // The times run backwards from 0 to −30, so none lies after the onset at 0 and every response
    // stays 0.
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
    // The count reports the full quotient even though the list is cut, which is how a caller can
    // learn how much was left out. 16000000 is below 2^24, so the float holds it exactly.
    EXPECT_EQ(m.sampleCount(), 16000000);
    EXPECT_TRUE(m.isTruncated());
    const auto list = m.calculateHRF();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(HRF::kMaxSamples));
    EXPECT_EQ(list.back().time, static_cast<float>(HRF::kMaxSamples - 1));

    // Exactly kMaxSamples samples still fit, so the limit itself does not count as truncated.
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
    // The sample at 2 s lies 1 s after the onset, where the density of shape 6 and rate 1 is 1⁵ ·
    // e⁻¹ ÷ 5!, and 5! is 120.
    expectRelative(one[1].response, std::exp(-1.0) / 120.0, "t = 1");

    const auto four = withOnset(4);
    // The samples at 0, 2 and 4 s lie before the onset or exactly on it, and the density is 0 at
    // the onset too.
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(four[i].hrf, 0.0f) << i;
    EXPECT_EQ(four[2].time, 4.0f);
    // 6 − 4 = 2 is exact in floats, so the shifted sample must equal the default one at 2 s in
    // every bit, not just nearly.
    EXPECT_TRUE(sameBits(four[3].response, defaults[1].response));
    EXPECT_TRUE(sameBits(four[3].hrf, defaults[1].hrf));

    // A negative onset puts time 0 already 2 s into the response, so the first sample is not zero.
    const auto early = withOnset(-2);
    EXPECT_EQ(early[0].time, 0.0f);
    EXPECT_TRUE(sameBits(early[0].response, defaults[1].response));
    EXPECT_TRUE(sameBits(early[0].undershoot, defaults[1].undershoot));

    // The last sample is at 30 s, before the onset at 40 s; the list keeps its length and is zero
    // throughout.
    const auto late = withOnset(40);
    ASSERT_EQ(late.size(), 16u);
    for (const auto &s : late) EXPECT_TRUE(s.response == 0 && s.undershoot == 0 && s.hrf == 0);
}

TEST(HRFSampling, DegenerateRatioAndDispersion) {
    HRF zeroRatio;
    zeroRatio.set(Parameter::Ratio, 0);
    const auto z = zeroRatio.calculateHRF();
    // The first sample has to be 0 and not the NaN of 0 ÷ 0. Later densities are positive, so
    // dividing them by 0 gives infinity, and subtracting that makes the HRF minus infinity.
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
    // Only the sign of the divisor changes, so the undershoot is the exact negative; subtracting
    // it raises the HRF above the response. Index 8 is 16 s, near the undershoot's largest values.
    EXPECT_EQ(n[8].undershoot, -d[8].undershoot);
    EXPECT_GT(n[8].hrf, n[8].response);

    HRF zeroDispersion;
    zeroDispersion.set(Parameter::ResponseDispersion, 0);
    // The default TR of 2 would step over the times below, where the outcome changes. With an
    // infinite shape and a rate of 0, the density's power of time is 0 below 1 s, 1 at 1 s and
    // infinite beyond, and infinity times the zero power of the rate is NaN.
    zeroDispersion.set(Parameter::Tr, 0.5f);
    const auto zd = zeroDispersion.calculateHRF();
    EXPECT_TRUE(sameBits(zd[1].response, 0.0f));  // t = 0.5
    EXPECT_TRUE(sameBits(zd[2].response, 0.0f));  // t = 1
    EXPECT_TRUE(std::isnan(zd[3].response));      // t = 1.5
    EXPECT_TRUE(std::isnan(zd[3].hrf));

    HRF negativeDispersion;
    // The shape becomes 16 ÷ −1 = −16, where the gamma function has a pole and no value.
    negativeDispersion.set(Parameter::UndershootDispersion, -1);
    for (const auto &s : negativeDispersion.calculateHRF())
        if (s.time > 0) {
            EXPECT_TRUE(std::isnan(s.undershoot)) << s.time;
        }
}

// The model's sampling must agree bit for bit with the literal formula over
// parameters drawn from ordinary, degenerate and non-finite values.
TEST(HRFSampling, MatchesLiteralFormulaBitForBit) {
    // A fixed seed draws the same sequence on every run, so the trial number in a failure message
    // is enough to find the model again.
    std::mt19937 random(20261215);
    for (int trial = 0; trial < 3000; ++trial) {
        const HRF m = anyModel(random);
        // The model is drawn before this check, so skipping a long list does not change what later
        // trials draw.
        if (m.sampleCount() > 100000) continue;

        const auto actual = m.calculateHRF();
        ASSERT_TRUE(sameSamples(actual, literalSamples(m))) << "trial " << trial;
        // A sample computed alone is the list's, bit for bit.
        for (const std::size_t i : {std::size_t{0}, actual.size() / 2, actual.size() - 1}) {
            // For an empty list size() − 1 wraps round to a huge index, but the first index, 0,
            // already ends the loop. With one sample all three indices are 0.
            if (i >= actual.size()) break;
            ASSERT_TRUE(sameSample(m.sample(static_cast<std::int32_t>(i)), actual[i])) << trial << ":" << i;
        }
    }
}

// Long lists over wide but finite parameters, where nearly every density is
// an ordinary normal number: the model takes its shorter road to these bits,
// and a few densities in a million lie so close to the boundary between two
// floats that only the plain arithmetic tells which it is. Every sample must
// still be the literal formula's.
TEST(HRFSampling, LongListsOfOrdinaryParametersMatchBitForBit) {
    std::mt19937 random(20261218);
    // Evenly in the logarithm, so that small and large magnitudes are drawn alike.
    auto logUniform = [&](float lo, float hi) {
        return std::exp(std::uniform_real_distribution<float>(std::log(lo), std::log(hi))(random));
    };
    std::size_t compared = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        HRF m;
        m.set(Parameter::Tr, logUniform(1e-3f, 10.0f));
        // Scaling by the TR keeps the list between about 1 and 4096 samples whatever TR was drawn.
        // The TR has to be set first, and this length before the onset, since each is read back
        // here.
        m.set(Parameter::KernelLength, m.tr() * std::uniform_real_distribution<float>(1.0f, 4096.0f)(random));
        // The onset lies at most half a kernel from 0 on either side, so some lists begin with
        // zeros, and about half of each list or more still lies after the onset.
        m.set(Parameter::Onset, std::uniform_real_distribution<float>(-0.5f, 0.5f)(random) * m.kernelLength());
        m.set(Parameter::ResponseDelay, logUniform(1e-3f, 1e3f));
        m.set(Parameter::ResponseDispersion, logUniform(1e-3f, 1e2f));
        m.set(Parameter::UndershootDelay, logUniform(1e-3f, 1e3f));
        m.set(Parameter::UndershootDispersion, logUniform(1e-3f, 1e2f));
        m.set(Parameter::Ratio, std::uniform_real_distribution<float>(-10.0f, 10.0f)(random));

        const auto actual = m.calculateHRF();
        ASSERT_TRUE(sameSamples(actual, literalSamples(m))) << "trial " << trial;
        compared += actual.size();
    }
    // Guards against the test passing on too few samples: 1500 lists of about 2000 on average make
    // some three million.
    EXPECT_GT(compared, std::size_t{1'000'000});
}

// Responses whose double lies so near the boundary between two floats that a
// density worked out any other way than the plain arithmetic's, accurate to
// the last few bits of a double, rounds to the neighbouring float (found by
// search with this machine's libm; each is the sample at the index given).
TEST(HRFSampling, DensitiesAtARoundingBoundaryMatchBitForBit) {
    struct Case {
        float delay, dispersion, tr;
        std::int32_t index;
    };
    // Hexadecimal literals give each float exactly; a change in the last bit would move the sample
    // away from the boundary it was found at.
    constexpr Case cases[] = {
        {0x1.f3f608p+1f, 0x1.3d20b8p-2f, 0x1.e5dfdcp-3f, 444}, {0x1.4cf686p+1f, 0x1.95a148p-3f, 0x1.d968b6p-2f, 983},
        {0x1.2c28f6p+1f, 0x1.9c8cb8p-3f, 0x1.3b5ed4p-2f, 347}, {0x1.584f32p+2f, 0x1.08d6bp-2f, 0x1.28cacep-5f, 458},
        {0x1.ffcf5ap-4f, 0x1.54214p+1f, 0x1.4dca9p-5f, 537},   {0x1.535c22p+4f, 0x1.cf76a2p-3f, 0x1.f2edbcp-4f, 758},
    };
    for (const Case &c : cases) {
        // The kernel is two samples longer than the index, so the wanted sample is still in the
        // list if the quotient rounds down by one: index 444 asks for 446 samples, and 445 would
        // do.
        const HRF m = modelWith({{Parameter::Tr, c.tr},
                                 {Parameter::Onset, 0.0f},
                                 {Parameter::KernelLength, c.tr * static_cast<float>(c.index + 2)},
                                 {Parameter::ResponseDelay, c.delay},
                                 {Parameter::ResponseDispersion, c.dispersion}});
        const auto list = m.calculateHRF();
        ASSERT_GT(list.size(), static_cast<std::size_t>(c.index)) << c.delay;
        const ResponseSample expected = ReferenceModel::sample(m, c.index);
        EXPECT_TRUE(sameBits(list[static_cast<std::size_t>(c.index)].response, expected.response)) << c.delay;
        // The sample computed alone must land on the same side of the boundary as the one in the
        // list.
        EXPECT_TRUE(sameBits(m.sample(c.index).response, expected.response)) << c.delay;
    }
}

} // namespace
