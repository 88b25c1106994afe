#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers as text in every file and on the command line: the shortest decimal
// form that reads back to the same single-precision value, so that a value
// survives any number of round trips bit for bit. The locale never matters.

// Room for the longest text writeNumber produces ("-1.17549435e-38" and the
// like), with margin.
inline constexpr std::size_t kNumberTextCapacity = 32;

// Writes the value at out and returns the end of what it wrote, at most
// kNumberTextCapacity characters: "nan" for any NaN (its sign and payload mean
// nothing here), "inf" or "-inf", otherwise the shortest round-trip decimal
// form ("-0" for negative zero).
char *writeNumber(char *out, float value);
std::string formatNumber(float value);
// The same for a double: the shortest form that reads back as the same double.
char *writeNumber(char *out, double value);

// The outcome of reading a number.
struct NumberParse {
    enum class Status {
        Ok,
        // Not in the accepted grammar at all.
        NotANumber,
        // A finite decimal whose nearest float is an infinity, or a nonzero
        // decimal whose nearest float is zero: not what was written.
        OutOfRange,
    };
    Status status = Status::NotANumber;
    float value = 0.0f;

    bool ok() const { return status == Status::Ok; }
};

// Reads exactly: an optional sign ('+', '-' or U+2212 MINUS SIGN in UTF-8),
// then either decimal digits with an optional point and an optional exponent
// ("2", "-0.5", ".5", "5.", "1e-3", "1E+3"), or "inf", "infinity" or "nan" in
// any case. Nothing else: no spaces, no hexadecimal, no digit separators, no
// trailing text. The decimal is rounded to the nearest float.
NumberParse parseNumber(std::string_view text);
