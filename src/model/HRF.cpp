#include "model/HRF.h"

#include "model/Parameter.h"

#include <algorithm>
#include <cmath>

namespace {

// 2^31 as a float: the first quotient that no longer fits a signed 32-bit count.
constexpr float kCountLimit = 2147483648.0f;

// libm's log, exp and pow are each within this many units in the last place
// of the exact result (glibc documents less than one; four leaves room).
constexpr double kLibmUlps = 4.0;
// The relative size of a unit in the last place of a normal double, at most.
constexpr double kDoubleUlp = 0x1p-52;
// Beyond e^700 in either direction a double is no longer normal (e^709.78
// overflows, e^-708.4 is the smallest normal): the error bound below holds
// only while every intermediate of the plain arithmetic stays inside.
constexpr double kNormalLogLimit = 700.0;

// The parts of one gamma density that do not depend on the variate, so that
// each sample costs one pow and one exp per term. The arithmetic is the very
// same as gammaPDF's, operation by operation, so every bit of the result is too.
//
// A list's samples take a shorter road to the same bits: the density as
// exp(log normaliser + (k - 1) log x - theta x), where log x is shared by both
// terms of a sample, so a sample costs one log and two exps instead of two
// pows and two exps. That double differs from the plain arithmetic's by a
// bounded relative error; when every value within that bound rounds to the
// same float, the plain arithmetic's double does too (rounding is monotone),
// so the float is the same bits. Only when the bound straddles a rounding
// boundary between two floats (a few densities in a million), or an
// intermediate might leave the normal doubles, is the plain arithmetic run.
struct GammaTerm {
    double scalePower;   // pow(theta, k)
    double exponent;     // k - 1, formed in single precision
    float negatedScale;  // -theta
    double gammaOfShape; // Gamma(k)
    // log(scalePower) and log|gammaOfShape|, and the sign of the density
    // they give; the shorter road is open only when both logs are finite and
    // small enough that their doubles are normal.
    double logScalePower = 0.0;
    double logNormaliser = 0.0;
    double logMagnitudes = 0.0;
    double sign = 1.0;
    bool logFormOpen = false;

    GammaTerm(float shape, float scale)
        : scalePower(std::pow(static_cast<double>(scale), static_cast<double>(shape))),
          exponent(static_cast<double>(shape - 1.0f)),
          negatedScale(-scale),
          gammaOfShape(std::tgamma(static_cast<double>(shape))) {
        if (!(scalePower > 0.0) || !std::isfinite(exponent) || !std::isfinite(gammaOfShape) || gammaOfShape == 0.0)
            return;
        logScalePower = std::log(scalePower);
        const double logGamma = std::log(std::fabs(gammaOfShape));
        if (!(std::fabs(logScalePower) < kNormalLogLimit && std::fabs(logGamma) < kNormalLogLimit)) return;
        logNormaliser = logScalePower - logGamma;
        logMagnitudes = std::fabs(logScalePower) + std::fabs(logGamma);
        sign = gammaOfShape < 0.0 ? -1.0 : 1.0;
        logFormOpen = true;
    }

    float density(float x) const {
        const double variatePower = std::pow(static_cast<double>(x), exponent);
        const float rateTimesX = x * negatedScale;
        const double decay = std::exp(static_cast<double>(rateTimesX));
        return static_cast<float>(scalePower * variatePower * decay / gammaOfShape);
    }

    // density(x), bit for bit, for x > 0 given logX = log(x).
    float densityGivenLog(float x, double logX) const {
        if (logFormOpen) {
            const double logPower = exponent * logX;
            const auto logDecay = static_cast<double>(x * negatedScale);
            const double logDensity = logNormaliser + logPower + logDecay;
            // x^(k-1), e^(-theta x), and the products the plain arithmetic
            // forms on its way (theta^k x^(k-1), then times the decay) all normal.
            if (std::fabs(logPower) < kNormalLogLimit && std::fabs(logDecay) < kNormalLogLimit &&
                std::fabs(logScalePower + logPower) < kNormalLogLimit &&
                std::fabs(logScalePower + logPower + logDecay) < kNormalLogLimit &&
                std::fabs(logDensity) < kNormalLogLimit) {
                const double estimate = sign * std::exp(logDensity);
                // The logs' and the sums' errors are absolute in the exponent,
                // so relative in the density, and grow with the magnitudes
                // summed; the plain arithmetic adds its pow, exp and three
                // roundings. Twice the sum of both, and then some.
                const double magnitudes = logMagnitudes + std::fabs(logPower) + std::fabs(logDecay);
                const double relativeBound = 2.0 * kDoubleUlp * ((kLibmUlps + 2.0) * (magnitudes + 1.0) +
                                                                 3.0 * kLibmUlps + 2.0);
                const double margin = std::fabs(estimate) * relativeBound;
                const auto low = static_cast<float>(estimate - margin);
                const auto high = static_cast<float>(estimate + margin);
                if (low == high) return low;
            }
        }
        return density(x);
    }
};

float timeSinceOnset(std::int32_t index, float tr, float onset) { return static_cast<float>(index) * tr - onset; }

// One sample, the same arithmetic for the whole list and for a sample alone.
ResponseSample sampleAt(std::int32_t index, float tr, float onset, const GammaTerm &responseTerm,
                        const GammaTerm &undershootTerm, float ratio) {
    const float sinceOnset = timeSinceOnset(index, tr, onset);
    ResponseSample sample;
    if (sinceOnset > 0.0f) {
        const double logX = std::log(static_cast<double>(sinceOnset));
        sample.response = responseTerm.densityGivenLog(sinceOnset, logX);
        sample.undershoot = undershootTerm.densityGivenLog(sinceOnset, logX) / ratio;
        sample.hrf = sample.response - sample.undershoot;
    }
    sample.time = sinceOnset + onset;
    return sample;
}

} // namespace

HRF::HRF() {
    for (const ParameterInfo &row : kParameters) (this->*row.set)(row.defaultValue);
}

float HRF::get(Parameter parameter) const { return (this->*parameterInfo(parameter).get)(); }

void HRF::set(Parameter parameter, float value) { (this->*parameterInfo(parameter).set)(value); }

std::int32_t HRF::sampleCount() const {
    const float quotient = kernelLength_ / tr_;
    // Written so that NaN fails the test: converting it would be undefined.
    if (!(quotient >= 1.0f && quotient < kCountLimit)) {
        return 0;
    }
    return static_cast<std::int32_t>(quotient);
}

std::vector<ResponseSample> HRF::calculateHRF() const {
    const std::int32_t count = std::min(sampleCount(), kMaxSamples);
    std::vector<ResponseSample> samples;
    samples.reserve(static_cast<std::size_t>(count));

    const GammaTerm responseTerm(responseDelay_ / responseDispersion_, responseDispersion_);
    const GammaTerm undershootTerm(undershootDelay_ / undershootDispersion_, undershootDispersion_);

    for (std::int32_t i = 0; i < count; ++i)
        samples.push_back(sampleAt(i, tr_, onset_, responseTerm, undershootTerm, responseUndershootRatio_));
    return samples;
}

void HRF::calculateSamples(std::int32_t first, std::span<ResponseSample> out) const {
    const GammaTerm responseTerm(responseDelay_ / responseDispersion_, responseDispersion_);
    const GammaTerm undershootTerm(undershootDelay_ / undershootDispersion_, undershootDispersion_);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = sampleAt(first + static_cast<std::int32_t>(i), tr_, onset_, responseTerm, undershootTerm,
                          responseUndershootRatio_);
}

ResponseSample HRF::sample(std::int32_t index) const {
    ResponseSample one;
    calculateSamples(index, std::span<ResponseSample>(&one, 1));
    return one;
}

bool HRF::isAfterOnset(std::int32_t index) const { return timeSinceOnset(index, tr_, onset_) > 0.0f; }

float HRF::gammaPDF(float x, float shapeParam, float scaleParam) {
    return GammaTerm(shapeParam, scaleParam).density(x);
}
