#include "model/HRF.h"

#include "model/Parameter.h"

#include <algorithm>
#include <cmath>

namespace {

// 2^31 as a float: the first quotient that no longer fits a signed 32-bit count.
constexpr float kCountLimit = 2147483648.0f;

// The parts of one gamma density that do not depend on the variate, so that
// each sample costs one pow and one exp per term. The arithmetic is the very
// same as gammaPDF's, operation by operation, so every bit of the result is too.
struct GammaTerm {
    double scalePower;   // pow(theta, k)
    double exponent;     // k - 1, formed in single precision
    float negatedScale;  // -theta
    double gammaOfShape; // Gamma(k)

    GammaTerm(float shape, float scale)
        : scalePower(std::pow(static_cast<double>(scale), static_cast<double>(shape))),
          exponent(static_cast<double>(shape - 1.0f)),
          negatedScale(-scale),
          gammaOfShape(std::tgamma(static_cast<double>(shape))) {}

    float density(float x) const {
        const double variatePower = std::pow(static_cast<double>(x), exponent);
        const float rateTimesX = x * negatedScale;
        const double decay = std::exp(static_cast<double>(rateTimesX));
        return static_cast<float>(scalePower * variatePower * decay / gammaOfShape);
    }
};

float timeSinceOnset(std::int32_t index, float tr, float onset) { return static_cast<float>(index) * tr - onset; }

// One sample, the same arithmetic for the whole list and for a sample alone.
ResponseSample sampleAt(std::int32_t index, float tr, float onset, const GammaTerm &responseTerm,
                        const GammaTerm &undershootTerm, float ratio) {
    const float sinceOnset = timeSinceOnset(index, tr, onset);
    ResponseSample sample;
    if (sinceOnset > 0.0f) {
        sample.response = responseTerm.density(sinceOnset);
        sample.undershoot = undershootTerm.density(sinceOnset) / ratio;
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
