#include "conventions/Presets.h"
#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/Parameter.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using P = Parameter;

// Glover's (1999) HRF as published: t^6 e^(−t/0.9) and 0.35 · t^12 e^(−t/0.9),
// each divided by its own largest value (at t = n·t1).
double glover(double t) {
    if (t <= 0) return 0;
    auto term = [&](double n, double t1) { return std::pow(t / (n * t1), n) * std::exp(n - t / t1); };
    return term(6, 0.9) - 0.35 * term(12, 0.9);
}

// FEAT's double gamma: gamma densities given by mean and standard deviation.
double fslGamma(double t, double mean, double deviation) {
    if (t <= 0) return 0;
    const double shape = mean * mean / (deviation * deviation), rate = mean / (deviation * deviation);
    return std::exp(shape * std::log(rate) + (shape - 1) * std::log(t) - rate * t - std::lgamma(shape));
}

// The largest difference between the preset's curve, scaled by s, and a
// published formula, relative to the formula's peak, over 0–32 s.
template <typename Formula>
double worstDifference(const HRF &model, Formula formula, double scale) {
    const ContinuousHrf curve(model);
    double worst = 0, peak = 0;
    for (double t = 0; t <= 32; t += 0.01) {
        worst = std::max(worst, std::abs(scale * curve.hrf(t) - formula(t)));
        peak = std::max(peak, std::abs(formula(t)));
    }
    return worst / peak;
}

TEST(Presets, GloverIsTheDoubleGammaOfThisFamily) {
    const HRF model = presetModel(Preset::Glover1999, HRF());
    // Shapes 7 and 13 at rate 1/0.9: delays 7/0.9 and 13/0.9.
    EXPECT_FLOAT_EQ(model.responseDelay(), 7 / 0.9f);
    EXPECT_FLOAT_EQ(model.responseDispersion(), 1 / 0.9f);
    EXPECT_FLOAT_EQ(model.undershootDelay(), 13 / 0.9f);
    EXPECT_FLOAT_EQ(model.undershootDispersion(), 1 / 0.9f);
    EXPECT_NEAR(model.responseUndershootRatio(), 2.03436, 1e-5);
    // The response term's peak density scales the model to Glover's peak of 1.
    const double responsePeak = ContinuousHrf(modelWith({{P::ResponseDelay, model.responseDelay()},
                                                         {P::ResponseDispersion, model.responseDispersion()},
                                                         {P::Ratio, INFINITY}}))
                                    .hrf(6 * 0.9);
    EXPECT_LT(worstDifference(model, glover, 1 / responsePeak), 1e-6);
}

TEST(Presets, FslDoubleGammaMatchesFeatsFormula) {
    const HRF model = presetModel(Preset::FslDoubleGamma, HRF());
    EXPECT_EQ(model.kernelLength(), 36.0f);
    EXPECT_NEAR(model.responseDelay(), 6.004801, 1e-6);
    EXPECT_NEAR(model.responseDispersion(), 1.0004, 1e-4);
    auto feat = [](double t) { return fslGamma(t, 6, 2.449) - fslGamma(t, 16, 4) / 6; };
    EXPECT_LT(worstDifference(model, feat, 1), 1e-6);
}

// Every preset keeps the repetition time; the nilearn presets' onset is
// their one oversampled step, TR ÷ 50.
TEST(Presets, KeepTheRepetitionTime) {
    const HRF current = modelWith({{P::Tr, 0.8f}, {P::Onset, 3}, {P::Ratio, 2}});
    for (const PresetInfo &row : kPresets) {
        const HRF model = presetModel(row.id, current);
        EXPECT_EQ(model.tr(), 0.8f) << row.key;
        EXPECT_EQ(presetForKey(row.key), row.id);
    }
    EXPECT_EQ(presetModel(Preset::NilearnSpm, current).onset(), 0.8f / 50);
    EXPECT_FLOAT_EQ(presetModel(Preset::NilearnSpm, current).responseUndershootRatio(), 1 / 0.167f);
    const HRF nilearnGlover = presetModel(Preset::NilearnGlover, current);
    EXPECT_FLOAT_EQ(nilearnGlover.responseDelay(), 6 / 0.81f);
    EXPECT_FLOAT_EQ(nilearnGlover.undershootDelay(), 12 / 0.81f);
    EXPECT_FLOAT_EQ(nilearnGlover.responseUndershootRatio(), 1 / 0.48f);
    EXPECT_EQ(presetModel(Preset::AfniSpmg1, current).kernelLength(), 25.0f);
    const HRF spm = presetModel(Preset::SpmCanonical, current);
    for (const ParameterInfo &row : kParameters)
        if (row.id != P::Tr) {
            EXPECT_EQ(spm.get(row.id), row.defaultValue) << row.key;
        }
    EXPECT_FALSE(presetForKey("canonical"));
}

} // namespace
