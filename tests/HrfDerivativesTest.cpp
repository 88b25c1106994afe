#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "ModelFixtures.h"
#include "model/HrfDerivatives.h"
#include "model/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The single-precision derivatives at the samples, the double-precision ones
// of the continuous curves, and a difference of two double curves built here
// from the definition agree; the length matches the sample list.
TEST(HrfDerivatives, SampledAndContinuousAgreeWithTheDefinition) {
    using P = Parameter;
    const HRF cases[] = {
        HRF(),
        modelWith({{P::Tr, 0.5f}, {P::Onset, 2}}),
        modelWith({{P::ResponseDelay, 9}, {P::ResponseDispersion, 1.5f}, {P::Ratio, 3}, {P::KernelLength, 40}}),
        modelWith({{P::Onset, -3}, {P::UndershootDispersion, 0.7f}}),
    };
    for (const HRF &model : cases) {
        const std::vector<ResponseSample> samples = model.calculateHRF();
        const SampledDerivatives sampled = sampledDerivatives(model);
        ASSERT_EQ(sampled.time.size(), samples.size());
        ASSERT_EQ(sampled.dispersion.size(), samples.size());

        HRF later = model;
        later.set(Parameter::Onset, model.onset() + 1.0f);
        HRF wider = model;
        wider.set(Parameter::ResponseDispersion, model.responseDispersion() + 0.01f);
        const ContinuousHrf curve(model), laterCurve(later), widerCurve(wider);
        const ContinuousDerivatives continuous(model);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = samples[i].time;
            const double timeDerivative = curve.hrf(t) - laterCurve.hrf(t);
            const double dispersionDerivative = (curve.hrf(t) - widerCurve.hrf(t)) / 0.01;
            // Single precision: each HRF value is good to about 1e-8, and the
            // dispersion difference is divided by 0.01.
            EXPECT_NEAR(sampled.time[i], timeDerivative, 1e-7) << "t " << t;
            EXPECT_NEAR(sampled.dispersion[i], dispersionDerivative, 1e-5) << "t " << t;
            const ContinuousDerivativeSample point = continuous.at(t);
            EXPECT_EQ(point.time, t);
            EXPECT_NEAR(point.timeDerivative, timeDerivative, 1e-15) << "t " << t;
            EXPECT_NEAR(point.dispersionDerivative, dispersionDerivative, 1e-12) << "t " << t;
        }
    }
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
    // Rate 1.01 with shape 6 / 1.01: the response peaks at 4.89 s instead of
    // 5 s, and higher, so the difference is negative up to the peak and
    // positive in the tail.
    EXPECT_LT(d.dispersion[2], 0.0f);
    EXPECT_GT(d.dispersion[5], 0.0f);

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

} // namespace
