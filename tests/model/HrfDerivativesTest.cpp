#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "support/FloatBits.h"
#include "support/ModelFixtures.h"
#include "model/HrfDerivatives.h"
#include "model/Parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// SPM's canonical basis written as spm_hrf and spm_get_bf write it, in
// double precision, from its p vector: each term spm_Gpdf with shape p1 ÷ p3
// and scale p3 seconds, the undershoot divided by p5, the onset p6 in seconds.
// Unnormalised: SPM divides each curve by its sum, which changes neither
// curve's shape.
double spmGpdf(double x, double shape, double scale) {
    if (x <= 0.0) return 0.0;
    return std::exp((shape - 1.0) * std::log(x) - x / scale - shape * std::log(scale) - std::lgamma(shape));
}
double spmHrf(const std::array<double, 7> &p, double t) {
    const double u = t - p[5];
    return spmGpdf(u, p[0] / p[2], p[2]) - spmGpdf(u, p[1] / p[3], p[3]) / p[4];
}
// spm_get_bf's dispersion derivative: (bf − spm_hrf with p3 + 0.01) ÷ 0.01.
double spmDispersionDerivative(const HRF &model, double t) {
    const double rd = model.responseDelay(), rdisp = model.responseDispersion();
    const double ud = model.undershootDelay(), udisp = model.undershootDispersion();
    std::array<double, 7> p = {rd / (rdisp * rdisp), ud / (udisp * udisp), 1 / rdisp, 1 / udisp,
                               model.responseUndershootRatio(), model.onset(), model.kernelLength()};
    const double h = spmHrf(p, t);
    p[2] += 0.01;
    return (h - spmHrf(p, t)) / 0.01;
}

// The single-precision derivatives at the samples and the double-precision
// ones of the continuous curves agree with SPM's definitions, computed here
// from SPM's own convention; the length matches the sample list. The cases
// have dispersions other than 1, where a rate and a scale differ.
TEST(HrfDerivatives, SampledAndContinuousAgreeWithSpm) {
    using P = Parameter;
    const HRF cases[] = {
        HRF(),
        modelWith({{P::Tr, 0.5f}, {P::Onset, 2}}),
        modelWith({{P::ResponseDelay, 9}, {P::ResponseDispersion, 1.5f}, {P::Ratio, 3}, {P::KernelLength, 40}}),
        modelWith({{P::Onset, -3}, {P::UndershootDispersion, 0.7f}, {P::ResponseDispersion, 0.8f}}),
        modelWith({{P::Tr, 0.8f}, {P::Onset, 1.3f}, {P::ResponseDelay, 5.2f}, {P::ResponseDispersion, 0.8f},
                   {P::UndershootDelay, 14.7f}, {P::UndershootDispersion, 1.3f}, {P::Ratio, 4.5f}}),
    };
    for (const HRF &model : cases) {
        const std::vector<ResponseSample> samples = model.calculateHRF();
        const SampledDerivatives sampled = sampledDerivatives(model);
        ASSERT_EQ(sampled.time.size(), samples.size());
        ASSERT_EQ(sampled.dispersion.size(), samples.size());

        HRF later = model;
        later.set(Parameter::Onset, model.onset() + 1.0f);
        const ContinuousHrf curve(model), laterCurve(later);
        const ContinuousDerivatives continuous(model);
        double largest = 0.0;
        for (const ResponseSample &s : samples) largest = std::max(largest, std::abs(double(s.hrf)));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = samples[i].time;
            const double timeDerivative = curve.hrf(t) - laterCurve.hrf(t);
            const double dispersionDerivative = spmDispersionDerivative(model, t);
            // Single precision: each HRF value is good to about 1e-8, the
            // widened term's delay and dispersion to a float's rounding, and the
            // dispersion difference is divided by 0.01.
            EXPECT_NEAR(sampled.time[i], timeDerivative, 1e-7) << "t " << t;
            EXPECT_NEAR(sampled.dispersion[i], dispersionDerivative, 2e-5 * largest / 0.17) << "t " << t;
            const ContinuousDerivativeSample point = continuous.at(t);
            EXPECT_EQ(point.time, t);
            EXPECT_NEAR(point.timeDerivative, timeDerivative, 1e-15) << "t " << t;
            EXPECT_NEAR(point.dispersionDerivative, dispersionDerivative, 1e-11) << "t " << t;
        }
    }
}

// The step keeps SPM's p1 (the mean) and adds 0.01 to SPM's p3 (the scale);
// at a dispersion of 1 that is 1 ÷ 1.01 and a delay of 6 ÷ 1.01².
TEST(HrfDerivatives, SpmDispersionStepKeepsTheMean) {
    const GammaTerm stepped = spmDispersionStep({6.0, 1.0});
    EXPECT_DOUBLE_EQ(stepped.dispersion, 1.0 / 1.01);
    EXPECT_DOUBLE_EQ(stepped.delay, 6.0 / (1.01 * 1.01));
    for (const GammaTerm term : {GammaTerm{5.2, 0.8}, GammaTerm{9, 1.5}, GammaTerm{14.7, 1.3}}) {
        const GammaTerm s = spmDispersionStep(term);
        EXPECT_DOUBLE_EQ(s.delay / (s.dispersion * s.dispersion), term.delay / (term.dispersion * term.dispersion));
        EXPECT_DOUBLE_EQ(1 / s.dispersion, 1 / term.dispersion + 0.01);
    }
    // A widened delay beyond the float range becomes an infinity, never a
    // trap: a negative dispersion's scale moves towards 0, so the delay grows.
    const HRF huge = modelWith({{Parameter::ResponseDelay, 3.4e38f}, {Parameter::ResponseDispersion, -0.5f}});
    EXPECT_EQ(widerDispersionModel(huge).responseDelay(), std::numeric_limits<float>::infinity());
}

// The derivatives have the shape that makes them useful as basis functions:
// the time derivative is positive while the HRF rises (it is ahead of its
// later copy) and negative after the peak; a larger response dispersion (a
// higher rate) pulls the response earlier and narrows it.
TEST(HrfDerivatives, SignsFollowTheCurve) {
    const SampledDerivatives d = sampledDerivatives(HRF());
    // Samples at 0, 2, 4, …: rising up to 4 s, falling from 6 s to 12 s.
    EXPECT_EQ(d.time[0], 0.0f);
    EXPECT_GT(d.time[1], 0.0f);
    EXPECT_GT(d.time[2], 0.0f);
    for (std::size_t i = 3; i <= 6; ++i) EXPECT_LT(d.time[i], 0.0f) << i;
    // Scale 1.01 about the same mean: a lower, wider response, so the
    // difference is positive at the peak and negative on both flanks.
    EXPECT_LT(d.dispersion[1], 0.0f);
    EXPECT_GT(d.dispersion[2], 0.0f);
    EXPECT_LT(d.dispersion[6], 0.0f);

    const std::vector<ContinuousDerivativeSample> none = [] {
        std::vector<ContinuousDerivativeSample> out(4);
        ContinuousDerivatives(HRF()).evaluate(-4, 1, out);
        return out;
    }();
    for (const ContinuousDerivativeSample &s : none) EXPECT_EQ(s.timeDerivative, 0.0) << s.time;
}

TEST(HrfDerivatives, LengthFollowsTheSampleList) {
    using P = Parameter;
    for (const HRF &model : {modelWith({{P::Tr, 40}}), modelWith({{P::Tr, 0.1f}}),
                             modelWith({{P::KernelLength, std::nanf("")}})}) {
        const SampledDerivatives d = sampledDerivatives(model);
        EXPECT_EQ(d.time.size(), model.calculateHRF().size());
        EXPECT_EQ(d.dispersion.size(), model.calculateHRF().size());
    }
}

// Sampled a block at a time, the derivatives are the differences of the
// three whole lists bit for bit, across the blocks' edges and in a last block
// that is not full; also with the onset in a later block, and with a negative
// dispersion.
TEST(HrfDerivatives, SampledInBlocksAsFromTheWholeLists) {
    using P = Parameter;
    const float tr = 0.005f;
    const std::size_t block = HRF::kSampleBlock;
    const auto kernel = static_cast<float>(2.5 * static_cast<double>(block) * tr);
    for (const HRF &model : {modelWith({{P::Tr, tr}, {P::KernelLength, kernel}}),
                             modelWith({{P::Tr, tr}, {P::KernelLength, kernel}, {P::Onset, 25}}),
                             modelWith({{P::Tr, tr}, {P::KernelLength, kernel}, {P::ResponseDispersion, -1}})}) {
        const std::vector<ResponseSample> samples = model.calculateHRF();
        const std::vector<ResponseSample> shifted = timeShiftedModel(model).calculateHRF();
        const std::vector<ResponseSample> wider = widerDispersionModel(model).calculateHRF();
        ASSERT_GT(samples.size(), 2 * block);
        ASSERT_NE(samples.size() % block, 0u);
        const SampledDerivatives d = sampledDerivatives(model);
        ASSERT_EQ(d.time.size(), samples.size());
        ASSERT_EQ(d.dispersion.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            ASSERT_TRUE(sameOrBothNaN(d.time[i], (samples[i].hrf - shifted[i].hrf) / 1.0f)) << i;
            ASSERT_TRUE(sameOrBothNaN(d.dispersion[i], (samples[i].hrf - wider[i].hrf) / 0.01f)) << i;
        }
    }
}

} // namespace
