#include "fit/OneGammaFit.h"
#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/Parameter.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using P = Parameter;

// AFNI's GAM(p, q) = (t/(p·q))^p · e^(p − t/q), of peak 1 at t = p·q, written
// here from its published formula: a gamma of shape p + 1 and scale q.
double afniGam(double t, double p, double q) { return t <= 0 ? 0.0 : std::pow(t / (p * q), p) * std::exp(p - t / q); }

struct Residual {
    double rmsPercent;
    double largestPercent;
};

// The HRF against amplitude × GAM(p, q) started at `start`, measured from
// scratch: every 0.01 s over the kernel, the amplitude solved by least squares.
Residual residualOf(const HRF &model, const SingleGamma &gamma) {
    const ContinuousHrf hrf(model);
    const double p = gamma.shape - 1, q = 1 / gamma.rate;
    std::vector<double> h, g;
    for (int i = 0; i * 0.01 <= model.kernelLength() + 1e-9; ++i) {
        h.push_back(hrf.hrf(i * 0.01));
        g.push_back(afniGam(i * 0.01 - gamma.start, p, q));
    }
    double gh = 0, gg = 0, peak = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        gh += g[i] * h[i];
        gg += g[i] * g[i];
        peak = std::max(peak, std::abs(h[i]));
    }
    double squares = 0, largest = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const double r = gh / gg * g[i] - h[i];
        squares += r * r;
        largest = std::max(largest, std::abs(r));
    }
    return {100 * std::sqrt(squares / h.size()) / peak, 100 * largest / peak};
}

const HRF kCaseA = modelWith({{P::Tr, 0.8f}, {P::KernelLength, 30}, {P::Onset, 1.3f}, {P::ResponseDelay, 5.2f},
                              {P::ResponseDispersion, 0.8f}, {P::UndershootDelay, 14.7f},
                              {P::UndershootDispersion, 1.3f}, {P::Ratio, 4.5f}});

// The defaults' closest single gammas, as scipy's least_squares finds them on
// the same curve (bench/one_gamma_peer.py): at the onset, RMS 4.22 % of the
// peak; with a free start, 4.08 %. The match the fit reports is the residual
// measured here from scratch, and no nearby gamma does better.
TEST(OneGammaFit, FindsTheClosestGammaAndReportsItsResidual) {
    struct Case {
        const char *name;
        HRF model;
        OneGammaOptions options;
        double peerRmsPercent;
    };
    const Case cases[] = {
        {"defaults, at the onset", HRF(), {}, 4.222},
        {"defaults, free start on 0.05 s", HRF(), {true, 20}, 4.075},
        {"A, at the onset", kCaseA, {}, 1.198},
        {"A, free start", kCaseA, {true, 0.0}, 0.532},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OneGammaFit fit = closestOneGamma(c.model, c.options);
        ASSERT_TRUE(fit.error.empty()) << fit.error;
        EXPECT_NEAR(fit.match.rmsPercent, c.peerRmsPercent, 0.002);
        const Residual here = residualOf(c.model, fit.gamma);
        EXPECT_NEAR(fit.match.rmsPercent, here.rmsPercent, 0.01 * here.rmsPercent);
        EXPECT_NEAR(fit.match.largestPercent, here.largestPercent, 0.01 * here.largestPercent);
        EXPECT_GT(fit.match.largestPercent, fit.match.rmsPercent);
        if (!c.options.freeStart) {
            EXPECT_EQ(fit.gamma.start, c.model.onset());
        }
        if (c.options.startStepsPerSecond > 0) {
            const double steps = fit.gamma.start * c.options.startStepsPerSecond;
            EXPECT_EQ(fit.gamma.start, std::round(steps) / c.options.startStepsPerSecond);
        }
        // Closest: 1 % either way in the shape or the rate, or a step of the start, does worse.
        for (const SingleGamma &nearby :
             {SingleGamma{fit.gamma.shape * 1.01, fit.gamma.rate, fit.gamma.start},
              SingleGamma{fit.gamma.shape / 1.01, fit.gamma.rate, fit.gamma.start},
              SingleGamma{fit.gamma.shape, fit.gamma.rate * 1.01, fit.gamma.start},
              SingleGamma{fit.gamma.shape, fit.gamma.rate / 1.01, fit.gamma.start}})
            EXPECT_GT(residualOf(c.model, nearby).rmsPercent, here.rmsPercent);
        if (c.options.freeStart) {
            for (const double shift : {-0.05, 0.05})
                EXPECT_GT(residualOf(c.model, {fit.gamma.shape, fit.gamma.rate, fit.gamma.start + shift}).rmsPercent,
                          here.rmsPercent);
        }
    }
}

// A curve that is one gamma (an undershoot 1e30 times smaller) comes back as
// that gamma, its start included, with no residual to speak of.
TEST(OneGammaFit, RecoversASingleGamma) {
    const HRF single = modelWith({{P::Onset, 1.3f}, {P::ResponseDelay, 5.2f}, {P::ResponseDispersion, 0.8f},
                                  {P::Ratio, 1e30f}});
    for (const OneGammaOptions &options : {OneGammaOptions{}, OneGammaOptions{true, 0.0}, OneGammaOptions{true, 20}}) {
        const OneGammaFit fit = closestOneGamma(single, options);
        ASSERT_TRUE(fit.error.empty()) << fit.error;
        EXPECT_NEAR(fit.gamma.shape, 5.2f / 0.8f, 1e-6 * 6.5);
        EXPECT_NEAR(fit.gamma.rate, 0.8f, 1e-6);
        EXPECT_NEAR(fit.gamma.start, 1.3f, 1e-6);
        EXPECT_LT(fit.match.rmsPercent, 1e-6);
    }
}

// Models no gamma matches, or whose curve the grid cannot hold, say why in
// one line; none traps, and every fit stops within its iteration caps.
TEST(OneGammaFit, RefusesDegenerateCurvesInOneLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        HRF model;
        const char *error;
    };
    const Case cases[] = {
        {"kernel 1e30 s", modelWith({{P::KernelLength, 1e30f}}), "the HRF shows on only"},
        {"kernel 0", modelWith({{P::KernelLength, 0}}), "holds no curve to fit"},
        {"NaN delay", modelWith({{P::ResponseDelay, nan}}), "not a finite number"},
        {"onset after the kernel", modelWith({{P::Onset, 40}}), "0 over the whole kernel"},
        {"response dispersion 1e-30", modelWith({{P::ResponseDispersion, 1e-30f}, {P::Ratio, 1e30f}}), ""},
        {"shape below 1", modelWith({{P::ResponseDelay, 0.5f}}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const OneGammaOptions &options : {OneGammaOptions{}, OneGammaOptions{true, 20}}) {
            const OneGammaFit fit = closestOneGamma(c.model, options);
            EXPECT_LE(fit.iterations, 4 * kMaxOneGammaIterations);
            EXPECT_EQ(fit.error.find('\n'), std::string::npos);
            if (*c.error) {
                EXPECT_NE(fit.error.find(c.error), std::string::npos) << fit.error;
            }
            if (fit.error.empty()) {
                EXPECT_TRUE(std::isfinite(fit.match.rmsPercent) && std::isfinite(fit.gamma.start));
                EXPECT_GE(fit.gamma.shape, 1.0);
            }
        }
    }
    std::mt19937 random(20);
    for (int i = 0; i < 200; ++i) {
        const HRF model = anyModel(random);
        const OneGammaFit fit = closestOneGamma(model, {true, 20});
        EXPECT_LE(fit.iterations, 4 * kMaxOneGammaIterations);
        EXPECT_EQ(fit.error.find('\n'), std::string::npos);
        if (fit.error.empty()) {
            EXPECT_TRUE(std::isfinite(fit.match.rmsPercent) && fit.match.rmsPercent <= 100.0);
        }
    }
}

} // namespace
