#include "model/ContinuousHrf.h"
#include "model/GammaDensity.h"
#include "model/HRF.h"
#include "support/ModelFixtures.h"
#include "model/Parameter.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Where the single-precision samples are finite and not vanishing, the double
// curve at the same times agrees with them to single-precision rounding, over
// the whole range the steppers offer and over negative (non-integer) shapes,
// where the density takes the sign of Γ.
TEST(ContinuousHrf, AgreesWithTheSamples) {
    std::mt19937 random(31337);
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        HRF model = stepperRangeModel(random);
        if (trial % 4 == 0) model.set(Parameter::ResponseDelay, -std::uniform_real_distribution<float>(0.1f, 3.0f)(random));
        const ContinuousHrf curve(model);
        for (const ResponseSample &sample : model.calculateHRF()) {
            const ContinuousSample point = curve.at(sample.time);
            ASSERT_EQ(point.time, static_cast<double>(sample.time));
            const std::pair<float, double> terms[] = {{sample.response, point.response},
                                                      {sample.undershoot, point.undershoot}};
            for (const auto &[single, dense] : terms) {
                if (!std::isfinite(single) || std::abs(single) < 1e-30f) continue;
                // The samples round the shape, the time since the onset and
                // rate × time to single precision; for shapes in the hundreds
                // that moves a density by about 1e-5 of itself.
                ASSERT_NEAR(dense, single, std::abs(single) * 5e-5) << "trial " << trial << " t " << sample.time;
                ++compared;
            }
            if (std::isfinite(sample.hrf)) {
                ASSERT_EQ(point.hrf, point.response - point.undershoot) << "trial " << trial;
            }
        }
    }
    EXPECT_GT(compared, 5000);
}

// The samples overflow single (and double) precision for large shapes; the
// curve, computed from logarithms, does not.
TEST(ContinuousHrf, LargeShapesStayFinite) {
    const HRF model = modelWith({{Parameter::ResponseDelay, 40}, {Parameter::ResponseDispersion, 0.1f},
                                 {Parameter::KernelLength, 5000}});
    const auto samples = model.calculateHRF();
    EXPECT_TRUE(std::isnan(samples[2000].response)); // t = 4000
    // Shape 400, rate 0.1 (as a float), near the mode at t = 4000, literally in
    // long double, whose range holds 4000^399.
    const long double rate = 0.1f;
    const long double shape = 40.0L / rate;
    const long double literal = std::pow(rate, shape) * std::pow(4000.0L, shape - 1) * std::exp(-rate * 4000) /
                                std::tgamma(shape);
    const double expected = static_cast<double>(literal);
    EXPECT_NEAR(ContinuousHrf(model).at(4000).response, expected, expected * 1e-12);
    EXPECT_GT(expected, 1e-3);
}

TEST(ContinuousHrf, ZeroAtAndBeforeTheOnsetAndBulkMatchesSinglePoints) {
    const HRF model = modelWith({{Parameter::Onset, 3}});
    const ContinuousHrf curve(model);
    for (const double time : {-5.0, 0.0, 2.999, 3.0}) {
        const ContinuousSample point = curve.at(time);
        EXPECT_EQ(point.response, 0.0) << time;
        EXPECT_EQ(point.undershoot, 0.0) << time;
        EXPECT_EQ(point.hrf, 0.0) << time;
    }
    EXPECT_GT(curve.at(3.001).response, 0.0);
    // Shifting the onset shifts the curve.
    EXPECT_DOUBLE_EQ(curve.at(8).hrf, ContinuousHrf(HRF()).at(5).hrf);

    std::vector<ContinuousSample> bulk(3840);
    constexpr double kFirst = -1.0, kStep = 0.01;
    curve.evaluate(kFirst, kStep, bulk);
    for (std::size_t i = 0; i < bulk.size(); ++i) {
        const ContinuousSample single = curve.at(kFirst + static_cast<double>(i) * kStep);
        ASSERT_EQ(bulk[i].time, single.time) << i;
        ASSERT_EQ(bulk[i].hrf, single.hrf) << i;
        ASSERT_EQ(bulk[i].response, single.response) << i;
        ASSERT_EQ(bulk[i].undershoot, single.undershoot) << i;
    }
}

// Parameters the formula leaves undefined give NaN or an infinity, as the
// samples do, and never trap.
TEST(ContinuousHrf, UndefinedParametersGiveNaNOrInfinity) {
    enum class Expect { NaN, MinusInfinity, Zero, Finite };
    struct Case {
        const char *what;
        HRF model;
        double time;
        Expect hrf;
    };
    const Case cases[] = {
        {"NaN onset", modelWith({{Parameter::Onset, kNaN}}), 5, Expect::NaN},
        {"NaN delay", modelWith({{Parameter::ResponseDelay, kNaN}}), 5, Expect::NaN},
        {"zero response dispersion, t > 1", modelWith({{Parameter::ResponseDispersion, 0}}), 1.5, Expect::NaN},
        {"zero response dispersion, t < 1", modelWith({{Parameter::ResponseDispersion, 0}}), 0.5, Expect::Finite},
        {"negative dispersion", modelWith({{Parameter::UndershootDispersion, -1}}), 5, Expect::NaN},
        {"zero ratio", modelWith({{Parameter::Ratio, 0}}), 5, Expect::MinusInfinity},
        {"infinite onset", modelWith({{Parameter::Onset, std::numeric_limits<float>::infinity()}}), 5, Expect::Zero},
        {"infinite ratio", modelWith({{Parameter::Ratio, std::numeric_limits<float>::infinity()}}), 5,
         Expect::Finite},
    };
    for (const Case &c : cases) {
        const double hrf = ContinuousHrf(c.model).at(c.time).hrf;
        switch (c.hrf) {
        case Expect::NaN: EXPECT_TRUE(std::isnan(hrf)) << c.what << ": " << hrf; break;
        case Expect::MinusInfinity: EXPECT_EQ(hrf, -kInf) << c.what; break;
        case Expect::Zero: EXPECT_EQ(hrf, 0.0) << c.what; break;
        case Expect::Finite: EXPECT_TRUE(std::isfinite(hrf)) << c.what << ": " << hrf; break;
        }
        // The samples at the same parameters agree on whether the value is a number.
        for (const ResponseSample &sample : c.model.calculateHRF()) {
            if (!(sample.time > 0)) continue;
            EXPECT_EQ(std::isnan(sample.hrf), std::isnan(ContinuousHrf(c.model).at(sample.time).hrf))
                << c.what << " at " << sample.time;
        }
    }
}

// Near the onset a term behaves like x^(shape − 1): the limit is 0 above
// shape 1, the rate at shape 1, +∞ below it, and the term with the smaller
// shape decides when both rise without bound.
TEST(ContinuousHrf, OnsetLimit) {
    struct Case {
        float responseDelay, responseDispersion, undershootDelay, undershootDispersion, ratio;
        double limit;
    };
    const Case cases[] = {
        {6, 1, 16, 1, 6, 0.0},
        {2, 2, 16, 1, 6, 2.0},          // response shape 1, rate 2
        {2, 2, 3, 3, 6, 2.0 - 3.0 / 6}, // both shape 1
        {0.5, 1, 16, 1, 6, kInf},       // response shape 0.5
        {6, 1, 0.5, 1, 6, -kInf},       // undershoot shape 0.5
        {6, 1, 0.5, 1, -6, kInf},       // ... with a negative ratio it adds
        {0.25, 1, 0.5, 1, 6, kInf},     // both below 1: the smaller shape wins
        {0.5, 1, 0.25, 1, 6, -kInf},
        {0.5, 1, 1, 2, 6, kInf},        // equal shapes 0.5: rate^0.5 decides, 1 − √2 / 6 > 0
        {0.5, 1, 1, 2, 0.5f, -kInf},    // 1 − √2 / 0.5 < 0
    };
    for (const Case &c : cases) {
        const HRF model = modelWith({{Parameter::ResponseDelay, c.responseDelay},
                                     {Parameter::ResponseDispersion, c.responseDispersion},
                                     {Parameter::UndershootDelay, c.undershootDelay},
                                     {Parameter::UndershootDispersion, c.undershootDispersion},
                                     {Parameter::Ratio, c.ratio}});
        const ContinuousHrf curve(model);
        EXPECT_DOUBLE_EQ(curve.onsetLimit(), c.limit) << c.responseDelay << " " << c.undershootDelay;
        // The curve just after the onset approaches the limit.
        const double justAfter = curve.at(1e-9).hrf;
        if (std::isfinite(c.limit)) {
            EXPECT_NEAR(justAfter, c.limit, 1e-6);
        } else {
            EXPECT_EQ(justAfter > 0, c.limit > 0);
            EXPECT_GT(std::abs(justAfter), 100.0);
        }
    }
}

// The exact area against closed forms (shape 1: 1 − e^(−rate·t); shape 1/2:
// erf(√(rate·t))) and against composite Simpson quadrature on a fine grid.
TEST(ContinuousHrf, AreaIsTheIntegral) {
    auto simpson = [](const ContinuousHrf &curve, double from, double to) {
        constexpr int kIntervals = 200000;
        const double h = (to - from) / kIntervals;
        double sum = curve.hrf(from) + curve.hrf(to);
        for (int i = 1; i < kIntervals; ++i) sum += (i % 2 ? 4.0 : 2.0) * curve.hrf(from + i * h);
        return sum * h / 3.0;
    };
    struct Case {
        HRF model;
        double from, to;
    };
    const Case cases[] = {
        {HRF(), 0, 32},
        {modelWith({{Parameter::Onset, 3}}), 0, 20},
        {modelWith({{Parameter::Onset, -4}}), 0, 32},
        {modelWith({{Parameter::Ratio, -2.5f}, {Parameter::UndershootDispersion, 0.6f}}), 2, 9},
        {modelWith({{Parameter::ResponseDelay, 40}, {Parameter::ResponseDispersion, 0.1f}}), 3000, 5000},
    };
    for (const Case &c : cases) {
        const ContinuousHrf curve(c.model);
        const double expected = simpson(curve, c.from, c.to);
        EXPECT_NEAR(curve.area(c.from, c.to), expected, std::abs(expected) * 1e-10) << c.from << " " << c.to;
    }

    // An infinite ratio takes the undershoot away.
    constexpr float kNoUndershoot = std::numeric_limits<float>::infinity();
    const HRF exponential = modelWith({{Parameter::ResponseDelay, 2}, {Parameter::ResponseDispersion, 2},
                                       {Parameter::Ratio, kNoUndershoot}});
    const HRF halfShape = modelWith({{Parameter::ResponseDelay, 1.5f}, {Parameter::ResponseDispersion, 3},
                                     {Parameter::Ratio, kNoUndershoot}});
    for (const double t : {1e-6, 0.3, 1.0, 7.0, 30.0}) {
        EXPECT_NEAR(ContinuousHrf(exponential).area(0, t), -std::expm1(-2 * t), 1e-15) << t;
        EXPECT_NEAR(ContinuousHrf(halfShape).area(0, t), std::erf(std::sqrt(3 * t)), 1e-14) << t;
        // An interval in the far tail, where 1 − mass would cancel all digits.
        EXPECT_NEAR(ContinuousHrf(exponential).area(t, t + 1), std::exp(-2 * t) * -std::expm1(-2.0),
                    std::exp(-2 * t) * 1e-13)
            << t;
    }
}

// The upper tail is exact however small (where 1 − mass would be 0), and a
// NaN bound gives NaN at once rather than after every term of the series.
TEST(ContinuousHrf, UpperTailIsExactAndNaNIsQuick) {
    // Shape 1, rate 2: the exponential, whose tail above x is e^(−2x).
    const GammaDensity exponential(1.0, 2.0);
    // Shape 1/2, rate 3: the tail above x is erfc(√(3x)).
    const GammaDensity halfShape(0.5, 3.0);
    for (const double x : {0.0, 0.3, 7.0, 30.0, 150.0}) {
        EXPECT_NEAR(exponential.massAbove(x), std::exp(-2 * x), std::exp(-2 * x) * 1e-13) << x;
        EXPECT_NEAR(halfShape.massAbove(x), std::erfc(std::sqrt(3 * x)), std::erfc(std::sqrt(3 * x)) * 1e-13) << x;
    }
    EXPECT_EQ(exponential.massAbove(-1.0), 1.0);
    EXPECT_TRUE(std::isnan(GammaDensity(-1.0, 2.0).massAbove(1.0)));

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(std::isnan(halfShape.massAbove(std::nan(""))));
        ASSERT_TRUE(std::isnan(halfShape.massBetween(0.0, std::nan(""))));
    }
    // A full run of the series takes milliseconds each: 1000 would take seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

} // namespace
