#pragma once

#include "model/HRF.h"
#include "model/Parameter.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Comparisons of single-precision results bit for bit, for checks that must
// see a sign of zero or the last bit of a rounding.

inline bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The same, but any NaN matches any NaN: neither C++ nor the compiler keeps a
// NaN's sign and payload through arithmetic (operands of a commutative
// operation may be swapped), so only "is NaN" is a result.
inline bool sameOrBothNaN(float a, float b) { return sameBits(a, b) || (std::isnan(a) && std::isnan(b)); }
inline bool sameOrBothNaN(double a, double b) { return sameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

// Every parameter of two models bit for bit: what "changes nothing" means.
inline bool sameParameters(const HRF &a, const HRF &b) {
    for (const ParameterInfo &row : kParameters)
        if (!sameBits(a.get(row.id), b.get(row.id))) return false;
    return true;
}
