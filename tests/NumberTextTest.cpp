#include "io/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace

TEST(NumberText, FormatsNonFiniteValuesWithoutSignOnNaN) {
    const struct {
        float value;
        const char *text;
    } cases[] = {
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
    for (const auto &c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
}

// Every finite float's text reads back to the same bits; a stride prime to
// 2^32 visits every exponent and many mantissas of both signs.
TEST(NumberText, EveryFormattedFloatReadsBackBitForBit) {
    constexpr std::uint32_t kStride = 65521;
    std::size_t checked = 0;
    for (std::uint64_t pattern = 0; pattern <= 0xffffffffu; pattern += kStride) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
        if (std::isnan(value)) continue;
        const std::string text = formatNumber(value);
        ASSERT_LE(text.size(), kNumberTextCapacity);
        const NumberParse parsed = parseNumber(text);
        ASSERT_TRUE(parsed.ok()) << text;
        ASSERT_EQ(bits(parsed.value), bits(value)) << text;
        ++checked;
    }
    EXPECT_GT(checked, 60000u);
    for (const float special : {0.0f, -0.0f, kDenormMin, -kDenormMin, kInf, -kInf})
        EXPECT_EQ(bits(parseNumber(formatNumber(special)).value), bits(special)) << special;
}

TEST(NumberText, ParsesExactlyTheAcceptedGrammar) {
    using Status = NumberParse::Status;
    const struct {
        const char *text;
        Status status;
        float value;
    } cases[] = {
        {"2", Status::Ok, 2.0f},
        {"+2", Status::Ok, 2.0f},
        {"-2", Status::Ok, -2.0f},
        {"\u22122.5", Status::Ok, -2.5f},
        {"-0", Status::Ok, -0.0f},
        {".5", Status::Ok, 0.5f},
        {"5.", Status::Ok, 5.0f},
        {"1e3", Status::Ok, 1000.0f},
        {"1E+3", Status::Ok, 1000.0f},
        {"-1.5e-3", Status::Ok, -1.5e-3f},
        {"0.1", Status::Ok, 0.1f},
        {"1e-45", Status::Ok, kDenormMin},
        {"3.4028235e38", Status::Ok, std::numeric_limits<float>::max()},
        {"inf", Status::Ok, kInf},
        {"-INF", Status::Ok, -kInf},
        {"Infinity", Status::Ok, kInf},
        {"\u2212infinity", Status::Ok, -kInf},
        {"1e39", Status::OutOfRange, 0.0f},
        {"-3.5e38", Status::OutOfRange, 0.0f},
        {"1e-50", Status::OutOfRange, 0.0f},
        {"", Status::NotANumber, 0.0f},
        {"-", Status::NotANumber, 0.0f},
        {".", Status::NotANumber, 0.0f},
        {"e5", Status::NotANumber, 0.0f},
        {"1e", Status::NotANumber, 0.0f},
        {"1e+", Status::NotANumber, 0.0f},
        {" 1", Status::NotANumber, 0.0f},
        {"1 ", Status::NotANumber, 0.0f},
        {"1.5x", Status::NotANumber, 0.0f},
        {"1,5", Status::NotANumber, 0.0f},
        {"0x10", Status::NotANumber, 0.0f},
        {"--1", Status::NotANumber, 0.0f},
        {"+-1", Status::NotANumber, 0.0f},
        {"\u2212-1", Status::NotANumber, 0.0f},
        {"nan(1)", Status::NotANumber, 0.0f},
        {"infin", Status::NotANumber, 0.0f},
        {"\u20131", Status::NotANumber, 0.0f}, // an en dash is no minus
        {"1_000", Status::NotANumber, 0.0f},
    };
    for (const auto &c : cases) {
        const NumberParse parsed = parseNumber(c.text);
        EXPECT_EQ(parsed.status, c.status) << '"' << c.text << '"';
        if (c.status == Status::Ok && parsed.ok()) {
            EXPECT_EQ(bits(parsed.value), bits(c.value)) << c.text;
        }
    }
    for (const char *nan : {"nan", "NaN", "-nan", "+NAN", "\u2212nan"}) {
        const NumberParse parsed = parseNumber(nan);
        EXPECT_TRUE(parsed.ok() && std::isnan(parsed.value)) << nan;
    }
}
