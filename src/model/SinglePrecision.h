#pragma once

#include <cmath>
#include <limits>

// Doubles that become the model's single-precision numbers. A double rounds
// to the nearest float, ties to even, so every double below the midpoint
// between the largest float and 2^128 has a finite float, the largest float
// included: a double computed from the largest float (say p1 · p3² back from
// SPM's p vector) may land a little above it and still belongs to it.
namespace single_precision {

// The midpoint between the largest float and 2^128: from here on a double
// rounds to infinity.
inline constexpr double kOverflowThreshold = 0x1.ffffffp+127;

inline bool hasFiniteFloat(double value) { return std::fabs(value) < kOverflowThreshold; }

// The nearest float, as rounding to nearest gives it: the infinity of its sign
// beyond the threshold, NaN for NaN. Written out because a conversion of a
// double beyond the largest float is not defined by the language.
inline float nearest(double value) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (!hasFiniteFloat(value)) return value > 0.0 ? kInfinity : -kInfinity;
    if (std::fabs(value) > static_cast<double>(kLargest)) return value > 0.0 ? kLargest : -kLargest;
    return static_cast<float>(value);
}

} // namespace single_precision
