#pragma once

#include "model/HRF.h"

#include <bit>
#include <cmath>
#include <cstdint>

// The model's arithmetic written out step by step, as its definition reads,
// sample by sample: the reference the optimised model must match bit for bit.
// Standard C++ only, so that the model's tests and its fuzz target can use it
// without Qt.
namespace ReferenceModel {

// kernelLength / tr in single precision, truncated toward zero, when that
// fits a signed 32-bit integer and is at least 1; otherwise 0. Not cut at
// HRF::kMaxSamples.
inline std::int64_t sampleCount(float kernelLength, float tr) {
    const float quotient = kernelLength / tr;
    // Infinite, NaN, or too large in magnitude for 32 bits: no samples. Past
    // this test the conversion below is defined.
    if (std::isnan(quotient) || std::fabs(quotient) >= 0x1p31f) return 0;
    const auto truncated = static_cast<std::int64_t>(quotient);
    return truncated >= 1 ? truncated : 0;
}

// The parts of a density that depend on its term alone, pow(theta, k) and
// Gamma(k), remembered for the last two (k, theta) pairs by their bits: a
// list alternates between its two terms. The values are the very ones a call
// each time gives; a long list is checked in a third less time.
struct TermConstants {
    std::uint64_t key = 0;
    bool valid = false;
    double thetaPowK = 0.0;
    double gammaOfK = 0.0;
};

inline const TermConstants &termConstants(float k, float theta) {
    thread_local TermConstants remembered[2];
    const std::uint64_t key =
        std::uint64_t{std::bit_cast<std::uint32_t>(k)} << 32 | std::bit_cast<std::uint32_t>(theta);
    for (const TermConstants &entry : remembered)
        if (entry.valid && entry.key == key) return entry;
    remembered[1] = remembered[0];
    remembered[0] = {key, true, std::pow(static_cast<double>(theta), static_cast<double>(k)),
                     std::tgamma(static_cast<double>(k))};
    return remembered[0];
}

// theta^k x^(k-1) e^(-theta x) / Gamma(k): k - 1 and -theta x in single
// precision, everything else in double, then rounded to single.
inline float gammaPDF(float x, float k, float theta) {
    const TermConstants &term = termConstants(k, theta);
    const float kMinusOne = k - 1.0f;
    const double xPow = std::pow(static_cast<double>(x), static_cast<double>(kMinusOne));
    const float product = x * (-theta);
    const double e = std::exp(static_cast<double>(product));
    double result = term.thetaPowK * xPow;
    result = result * e;
    result = result / term.gammaOfK;
    return static_cast<float>(result);
}

// Sample i of the model's list: t = i * tr - onset; both terms only for t > 0,
// positive zeros otherwise; time = t + onset.
inline ResponseSample sample(const HRF &m, std::int64_t i) {
    const float iF = static_cast<float>(i);
    const float product = iF * m.tr();
    const float t = product - m.onset();
    ResponseSample s;
    if (t > 0.0f) {
        const float kR = m.responseDelay() / m.responseDispersion();
        s.response = gammaPDF(t, kR, m.responseDispersion());
        const float kU = m.undershootDelay() / m.undershootDispersion();
        s.undershoot = gammaPDF(t, kU, m.undershootDispersion()) / m.responseUndershootRatio();
        s.hrf = s.response - s.undershoot;
    }
    s.time = t + m.onset();
    return s;
}

} // namespace ReferenceModel
