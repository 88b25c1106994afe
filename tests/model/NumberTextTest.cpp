/*
 * Checks the writing and reading of numbers as text against fixed tables and against each other.
 * formatNumber must give the exact expected text, formatRounded must round first and then write in
 * that same form, and readFloat and readDouble must take back what was written and refuse
 * malformed or out-of-range text with a NumberStatus. Values read back are compared by their bits.
 * NaN is handled apart, because its text keeps neither sign nor payload.
 */
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();
constexpr double kInfDouble = std::numeric_limits<double>::infinity();

// Comparing bits tells -0.0 from 0.0, which == calls equal, so a sign lost in reading shows up.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

} // namespace

TEST(NumberText, WritesTheShortestFormAndNaNWithoutSign) {
    // The three NaN rows differ in sign and payload, yet all must give the same bare text.
    const struct {
        float value;
        const char *text;
    } floats[] = {
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "nan"},
        {std::bit_cast<float>(0xffc12345u), "nan"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {kDenormMin, "1e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
    };
    for (const auto &c : floats) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
    // 0.1 * 3 is not the double nearest 0.3, so it needs all 17 digits; a shorter text would read
    // back as a neighbouring value.
    const struct {
        double value;
        const char *text;
    } doubles[] = {
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-kInfDouble, "-inf"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {0.1 * 3, "0.30000000000000004"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
    };
    for (const auto &c : doubles) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
}

// A shown value is rounded first and then written as every number is: no
// trailing zeros, an exponent where the shortest text has one, and a small
// value keeps its digits instead of becoming 0.000000.
TEST(NumberText, RoundedValuesAreWrittenInTheOneForm) {
    // Rounding to zero drops the sign: -0.00004 at 4 decimals gives 0, and so does -0.0, where
    // formatNumber would write -0. Zeros before the point are kept: 123456789 at 6 significant
    // digits becomes 123457000, which at 9 characters is shorter than 1.23457e+08 at 11.
    const struct {
        double value;
        Rounding rounding;
        int digits;
        const char *text;
    } cases[] = {
        {8.06703, Rounding::Decimals, 4, "8.067"},
        {6.0, Rounding::Decimals, 2, "6"},
        {4.99854, Rounding::Decimals, 4, "4.9985"},
        {-0.00004, Rounding::Decimals, 4, "0"},
        {1.5e300, Rounding::Decimals, 4, "1.5e+300"},
        {0.17544054, Rounding::SignificantDigits, 6, "0.175441"},
        {-0.0155991234, Rounding::SignificantDigits, 6, "-0.0155991"},
        {1.234567e-8, Rounding::SignificantDigits, 6, "1.23457e-08"},
        {1.7544054e299, Rounding::SignificantDigits, 6, "1.75441e+299"},
        {123456789.0, Rounding::SignificantDigits, 6, "123457000"},
        {-0.0, Rounding::SignificantDigits, 6, "0"},
        {-kInfDouble, Rounding::SignificantDigits, 6, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), Rounding::Decimals, 4, "nan"},
    };
    for (const auto &c : cases) EXPECT_EQ(formatRounded(c.value, c.rounding, c.digits), c.text) << c.text;
}

// Every finite value's text reads back to the same bits; a stride prime to
// 2^32 visits every exponent and many mantissas of both signs, for a float
// and for the top half of a double.
TEST(NumberText, EveryWrittenNumberReadsBackBitForBit) {
    // The stride is far below the 2^23 patterns that share one sign and exponent, so about 128 of
    // them are tried for each such pair.
    constexpr std::uint32_t kStride = 65521;
    std::size_t checked = 0;
    // The counter has 64 bits because a 32-bit one would wrap past 0xffffffff and the condition
    // would stay true for ever.
    for (std::uint64_t pattern = 0; pattern <= 0xffffffffu; pattern += kStride) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
        // The pattern fills the upper 32 bits, so sign and exponent sweep as they do for the
        // float. The lower 32 bits are the pattern times a large odd constant, cut to 32 bits, so
        // the low mantissa bits vary too instead of staying zero.
        const double wide = std::bit_cast<double>((pattern << 32) | (pattern * 2654435761u & 0xffffffffu));
        if (!std::isnan(value)) {
            const std::string text = formatNumber(value);
            ASSERT_LE(text.size(), kNumberTextCapacity);
            const NumberRead<float> parsed = readFloat(text);
            ASSERT_TRUE(parsed.ok()) << text;
            ASSERT_EQ(bits(parsed.value), bits(value)) << text;
            ++checked;
        }
        // The double needs its own test for NaN: 0x7f900000 is NaN as a float, but as the upper
        // half of a double it belongs to a finite number.
        if (!std::isnan(wide)) {
            const std::string text = formatNumber(wide);
            ASSERT_LE(text.size(), kNumberTextCapacity);
            const NumberRead<double> parsed = readDouble(text);
            ASSERT_TRUE(parsed.ok()) << text;
            ASSERT_EQ(bits(parsed.value), bits(wide)) << text;
        }
    }
    // The loop visits 65552 patterns, of which about 256 are NaN as floats; the bound fails if a
    // change makes the loop skip much of its work.
    EXPECT_GT(checked, 60000u);
    // Of these the stride lands on 0.0f alone, so the negative zero, the smallest subnormals and
    // the infinities are checked by hand.
    for (const float special : {0.0f, -0.0f, kDenormMin, -kDenormMin, kInf, -kInf})
        EXPECT_EQ(bits(readFloat(formatNumber(special)).value), bits(special)) << special;
}

// One grammar in both precisions; only the range differs.
TEST(NumberText, ReadsExactlyTheOneGrammar) {
    using Status = NumberStatus;
    // Each row states the outcome for both readers, since a text such as 1e39 is out of range for
    // a float and fine for a double. The value beside a refused status is a filler and is not
    // compared. U+2212 counts as a minus before the mantissa or the exponent, but not next to
    // another sign or between digits.
    const struct {
        const char *text;
        Status status;
        float value;
        Status doubleStatus;
        double doubleValue;
    } cases[] = {
        {"2", Status::Ok, 2.0f, Status::Ok, 2.0},
        {"+2", Status::Ok, 2.0f, Status::Ok, 2.0},
        {"-2", Status::Ok, -2.0f, Status::Ok, -2.0},
        {"\u22122.5", Status::Ok, -2.5f, Status::Ok, -2.5},
        {"1e\u22123", Status::Ok, 1e-3f, Status::Ok, 1e-3},
        {"\u22121E\u22122", Status::Ok, -0.01f, Status::Ok, -0.01},
        {" 2", Status::Ok, 2.0f, Status::Ok, 2.0},
        {"2 ", Status::Ok, 2.0f, Status::Ok, 2.0},
        {"\t-3\r\n", Status::Ok, -3.0f, Status::Ok, -3.0},
        {"-0", Status::Ok, -0.0f, Status::Ok, -0.0},
        {".5", Status::Ok, 0.5f, Status::Ok, 0.5},
        {"5.", Status::Ok, 5.0f, Status::Ok, 5.0},
        {"1E+3", Status::Ok, 1000.0f, Status::Ok, 1000.0},
        {"0.1", Status::Ok, 0.1f, Status::Ok, 0.1},
        {"1e-45", Status::Ok, kDenormMin, Status::Ok, 1e-45},
        {"3.4028235e38", Status::Ok, std::numeric_limits<float>::max(), Status::Ok, 3.4028235e38},
        {"inf", Status::Ok, kInf, Status::Ok, kInfDouble},
        {"-INF", Status::Ok, -kInf, Status::Ok, -kInfDouble},
        {"\u2212infinity", Status::Ok, -kInf, Status::Ok, -kInfDouble},
        {"1e39", Status::OutOfRange, 0.0f, Status::Ok, 1e39},
        {"-3.5e38", Status::OutOfRange, 0.0f, Status::Ok, -3.5e38},
        {"1e-50", Status::OutOfRange, 0.0f, Status::Ok, 1e-50},
        {"5.958395883373179e-86", Status::OutOfRange, 0.0f, Status::Ok, 5.958395883373179e-86},
        {"1e-300", Status::OutOfRange, 0.0f, Status::Ok, 1e-300},
        {"1e400", Status::OutOfRange, 0.0f, Status::OutOfRange, 0.0},
        {"-1e-400", Status::OutOfRange, 0.0f, Status::OutOfRange, 0.0},
        {"", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"   ", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"-", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {".", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"e5", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"1e", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"1e+", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"1 2", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"- 5", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"1.5x", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"1,5", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"0x10", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"0x1p3", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"--1", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"+-1", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"\u2212-1", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"1\u22125", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"nan(1)", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"infin", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"\u20131", Status::NotANumber, 0.0f, Status::NotANumber, 0.0}, // an en dash is no minus
        {"\u00a05", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"1_000", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
        {"\"1\"", Status::NotANumber, 0.0f, Status::NotANumber, 0.0},
    };
    for (const auto &c : cases) {
        const NumberRead<float> parsed = readFloat(c.text);
        EXPECT_EQ(parsed.status, c.status) << '"' << c.text << '"';
        // The value is compared only when both sides say Ok; a wrong status has already been
        // reported above.
        if (c.status == Status::Ok && parsed.ok()) {
            EXPECT_EQ(bits(parsed.value), bits(c.value)) << c.text;
        }
        const NumberRead<double> wide = readDouble(c.text);
        EXPECT_EQ(wide.status, c.doubleStatus) << '"' << c.text << "\" in double precision";
        if (c.doubleStatus == Status::Ok && wide.ok()) {
            EXPECT_EQ(bits(wide.value), bits(c.doubleValue)) << c.text;
        }
    }
    // NaN stays out of the table because a bit comparison would demand one certain sign and
    // payload. Here only isnan counts, whatever the case, sign or surrounding spaces.
    for (const char *nan : {"nan", "NaN", "-nan", "+NAN", "\u2212nan", " nan "}) {
        EXPECT_TRUE(readFloat(nan).ok() && std::isnan(readFloat(nan).value)) << nan;
        EXPECT_TRUE(readDouble(nan).ok() && std::isnan(readDouble(nan).value)) << nan;
    }
    EXPECT_EQ(refusalReason(NumberStatus::NotANumber), "is not a number");
    EXPECT_EQ(refusalReason(NumberStatus::OutOfRange), "is beyond single precision's range");
    // The second argument selects which precision the range message names; without it the message
    // speaks of single precision.
    EXPECT_EQ(refusalReason(NumberStatus::OutOfRange, true), "is beyond double precision's range");
}
