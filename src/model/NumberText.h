#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one way numbers are read from text and written as text, wherever they
// come from or go to: the parameter fields, the command line, parameter
// files, sample and curve files, SPM's vector and every dialog. The locale
// never matters.
//
// Reading. The grammar is the same in both precisions:
//   - white space (space, tab, line breaks) around the number is dropped;
//   - an optional sign, '+', '-' or the minus sign U+2212 (UTF-8), which also
//     stands for '-' in the exponent ("1e\u22123");
//   - then either decimal digits with an optional point and an optional
//     exponent ("2", "-0.5", ".5", "5.", "1e-3", "1E+3"), or "inf",
//     "infinity" or "nan" in any case ("-0" is negative zero).
// Nothing else: no hexadecimal, no digit separators, no decimal comma, no
// trailing text; empty text is no number. The decimal is rounded to the
// nearest value of the precision asked for. A finite decimal whose nearest
// value is an infinity, or a nonzero decimal whose nearest value is zero, is
// refused as out of range rather than read as something that was not written.
//
// Writing: the shortest text that reads back as the very same value
// (std::to_chars), "nan" for every NaN (its sign and payload mean nothing
// here), "inf" and "-inf", "-0" for negative zero. A float is written as a
// float, so 0.1f is "0.1", not the seventeen digits of its double.

enum class NumberStatus {
    Ok,
    // Not in the grammar at all, empty text included.
    NotANumber,
    // A decimal beyond the precision's range (see above).
    OutOfRange,
};

template <typename Number>
struct NumberRead {
    NumberStatus status = NumberStatus::NotANumber;
    Number value = 0;

    bool ok() const { return status == NumberStatus::Ok; }
};

// Single precision: the model's parameters and samples.
NumberRead<float> readFloat(std::string_view text);
// Double precision: curves from elsewhere, intervals between their values.
NumberRead<double> readDouble(std::string_view text);

// Why a read was refused, as a message puts it after the quoted text:
// "is not a number", "is beyond single precision's range" (or double's).
// Empty for NumberStatus::Ok.
std::string_view refusalReason(NumberStatus status, bool doublePrecision = false);

// Room for the longest text the writer produces ("-2.2250738585072014e-308"
// is 24 characters), with margin.
inline constexpr std::size_t kNumberTextCapacity = 32;

// Writes the value at out, at most kNumberTextCapacity characters, and
// returns the end of what it wrote.
char *writeNumber(char *out, float value);
char *writeNumber(char *out, double value);
std::string formatNumber(float value);
std::string formatNumber(double value);

// For a value shown to a reader rather than read back (the shape panel's
// metrics): rounded to a number of decimals (a time, whose last places mean
// nothing) or of significant digits (a value of any scale), then written as
// above, so that 8.0670 is "8.067", 6.00 is "6" and 1.2e-08 is "1.2e-08",
// never "0.000000". A value that rounds to zero is "0", whatever its sign.
enum class Rounding { Decimals, SignificantDigits };
std::string formatRounded(double value, Rounding rounding, int digits);
