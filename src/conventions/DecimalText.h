#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Numbers written for another package's text, and read back from one.
//
// A package's numbers are derived from the model's single-precision
// parameters (a shape rd ÷ rdisp, a scale 1 ÷ rdisp, a peak ratio, …), so
// their exact doubles have seventeen digits where a user expects "6" or
// "1.25". Each number is written in the fewest significant digits with which
// the whole text still reads back to the very same floats.

// For each exact value in turn (in the order of `order`, indices into exact;
// all in turn when it is empty), the decimal of fewest significant digits for
// which readsBack(values) holds, with the numbers chosen before it as chosen
// and the others still exact; written in std::to_chars' shortest form of that
// decimal ("30", not "3e+01"). Numbers that others are read through (a scale
// that divides a mean) should come first. A value for which no shorter form
// reads back is written in full, as are values that are not finite ("inf",
// "-inf", "nan"). Returns the texts in the order of exact.
std::vector<std::string> shortestDecimals(std::vector<double> exact,
                                          const std::function<bool(std::span<const double>)> &readsBack,
                                          std::span<const std::size_t> order = {});

// A decimal number as another package prints it: an optional sign ('+', '-'
// or U+2212), digits with an optional point and exponent. Nothing else (no
// spaces, no trailing text, no "inf" or "nan": the texts read here hold finite
// numbers). Empty when the text is not such a number or beyond a double.
std::optional<double> readDecimal(std::string_view text);
