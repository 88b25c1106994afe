/*
 * Checks the translation between an HRF model's single-precision parameters and SPM's seven-item
 * vector of doubles, in both directions and as text. toSpm builds the vector from a model,
 * applySpm writes one back into a model or returns an error message, and formatSpmVector and
 * parseSpmVector carry the vector to and from text. The formula is tested against spmDensity, a
 * separate reference, and the float comparisons that must be exact go through bits. Random models
 * are drawn from generators with fixed seeds, local to each test, so no test depends on another
 * having run.
 */
#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "support/ModelFixtures.h"
#include "model/Parameter.h"
#include "model/SinglePrecision.h"
#include "model/SpmVector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

// SPM's form of one term, written out literally in long double: shape k =
// p1 ÷ p3, scale θ = p3, x^(k−1) e^(−x/θ) / (Γ(k) θ^k). Long double holds
// Γ(400) and 200^400, which a double does not.
long double spmDensity(long double x, long double p1, long double p3) {
    const long double k = p1 / p3;
    // With the default p1 = 6 and p3 = 1 this is x^5 e^(−x) / 120. Callers pass x above 0, since a
    // shape below 1 would make the power infinite at 0.
    return std::pow(x, k - 1) * std::exp(-x / p3) / (std::tgamma(k) * std::pow(p3, k));
}

// Comparing patterns instead of values tells -0.0 from 0.0, which == treats as equal.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(SpmVector, DefaultsReadTheSameInBothConventions) {
    const SpmVector p = toSpm(HRF());
    EXPECT_EQ(p, (SpmVector{6, 16, 1, 1, 6, 0, 32}));
    EXPECT_EQ(formatSpmVector(p), "[6 16 1 1 6 0 32]");

    // Dispersions other than 1 bring the divisions into play: p1 = 6 ÷ 2² = 1.5, p2 = 16 ÷ 0.5² =
    // 64, p3 = 1 ÷ 2 and p4 = 1 ÷ 0.5. All are exact in binary, so the text is short and certain.
    HRF model;
    model.set(Parameter::ResponseDelay, 6);
    model.set(Parameter::ResponseDispersion, 2);
    model.set(Parameter::UndershootDispersion, 0.5f);
    model.set(Parameter::Onset, -1.25f);
    EXPECT_EQ(formatSpmVector(toSpm(model)), "[1.5 64 0.5 2 6 -1.25 32]");
}

// The translated vector, put into SPM's own formula, must give the model's
// density: the conversion is right in every item, not only at the defaults.
TEST(SpmVector, SpmFormulaWithTheVectorIsTheModelsDensity) {
    std::mt19937 random(4242);
    double worst = 0.0;
    for (int trial = 0; trial < 300; ++trial) {
        const HRF model = stepperRangeModel(random);
        const SpmVector p = toSpm(model);
        const ContinuousHrf curve(model);
        // Forty points spread evenly over the kernel, the last at its very end; starting at 1
        // keeps time 0 out of the formula.
        for (int i = 1; i <= 40; ++i) {
            const double sinceOnset = model.kernelLength() * i / 40.0;
            // The curve is asked by absolute time while the formula counts from the onset, so the
            // onset is added here and p6 plays no part in the expected values.
            const ContinuousSample sample = curve.at(model.onset() + sinceOnset);
            const long double response = spmDensity(sinceOnset, p[0], p[2]);
            // The ratio p5 divides the undershoot alone, and sample.undershoot already includes
            // that division.
            const long double undershoot = spmDensity(sinceOnset, p[1], p[3]) / p[4];
            // Beneath 1e-250 a double has lost relative digits to the
            // exponent's range, whichever way it is computed.
            for (const auto &[actual, expected] : {std::pair{sample.response, response},
                                                   std::pair{sample.undershoot, undershoot}}) {
                // The cut also keeps the division below from meeting an expected value of zero. A
                // NaN is not skipped, because the comparison is false for it, and it then fails
                // the ASSERT_LT.
                if (expected < 1e-250L) continue;
                const double error = static_cast<double>(std::abs((actual - expected) / expected));
                worst = std::max(worst, error);
                ASSERT_LT(error, 1e-12) << "trial " << trial << " at " << sinceOnset << ": " << formatSpmVector(p);
            }
        }
    }
    // Streamed in the default format, which switches to an exponent for tiny values; fixed six
    // decimals would show an error near 1e-13 as zero. A failed assertion leaves the test earlier,
    // so the property is recorded only when all trials pass.
    std::ostringstream text;
    text << worst;
    RecordProperty("worst_relative_error", text.str());
}

// Parameters → p → parameters gives back every bit; p → parameters → p then
// gives back the same p. From an arbitrary p the parameters are the nearest
// floats, so p comes back to single precision.
TEST(SpmVector, RoundTrips) {
    std::mt19937 random(77);
    for (int trial = 0; trial < 1000; ++trial) {
        const HRF model = stepperRangeModel(random);
        const SpmVector p = toSpm(model);
        HRF back;
        // The vector has no item for TR, so applySpm must leave it alone; a value set beforehand
        // shows whether it does.
        back.set(Parameter::Tr, 0.7f);
        ASSERT_EQ(applySpm(p, back), std::nullopt);
        EXPECT_EQ(back.tr(), 0.7f);
        for (const ParameterInfo &row : kParameters) {
            if (row.id == Parameter::Tr) continue;
            ASSERT_EQ(bits(back.get(row.id)), bits(model.get(row.id))) << row.key;
        }
        const SpmVector again = toSpm(back);
        // The tolerance is relative, so an item that is exactly 0, such as an onset of 0, must
        // come back as exactly 0.
        for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(again[i], p[i], std::abs(p[i]) * 1e-12) << i;
    }

    for (int trial = 0; trial < 1000; ++trial) {
        SpmVector p;
        // The lower bound keeps p3 and p4 away from the zero that applySpm refuses. The largest
        // delay possible is 50 ÷ 0.05² = 20000, far inside the float range, so each vector must be
        // accepted.
        for (double &item : p) item = std::uniform_real_distribution<double>(0.05, 50.0)(random);
        HRF model;
        ASSERT_EQ(applySpm(p, model), std::nullopt);
        const SpmVector back = toSpm(model);
        // Each parameter is rounded once to a float (half an ulp, 6e-8); p1
        // and p2 combine two of them.
        for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(back[i], p[i], std::abs(p[i]) * 2e-7) << i;
    }
}

// Parameters at the edge of the float range come back through p1 = rd ÷ rdisp²
// and rd = p1 · rdisp², which in double may land a hair above the largest
// float: that double still rounds to it, so the vector is the model's own.
TEST(SpmVector, LargestFloatsComeBack) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    struct Case { float delay, dispersion; };
    // The dispersions push p1 both ways: 1e-3 gives about 3.4e38 ÷ 1e-6 = 3.4e44, which only a
    // double can hold, and 1.8525715e+28 gives roughly 1e-18. The negative delay covers the same
    // edge at the other end of the range.
    const Case cases[] = {{kLargest, 1.8525715e+28f}, {kLargest, 1}, {-kLargest, 3.7f}, {kLargest, 1e-3f}};
    for (const Case &c : cases) {
        HRF model;
        model.set(Parameter::ResponseDelay, c.delay);
        model.set(Parameter::ResponseDispersion, c.dispersion);
        HRF back;
        ASSERT_EQ(applySpm(toSpm(model), back), std::nullopt) << c.dispersion;
        EXPECT_EQ(bits(back.responseDelay()), bits(c.delay)) << c.dispersion;
        EXPECT_EQ(bits(back.responseDispersion()), bits(c.dispersion)) << c.dispersion;
    }
}

TEST(SinglePrecision, NearestRoundsAsTheHardwareWould) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The next double above the largest float is far closer to that float than to the next step
    // up, so it must round down and count as finite.
    const double above = std::nextafter(static_cast<double>(kLargest), 1e300);
    struct Case { double value; float nearest; bool finite; };
    // The rows around kOverflowThreshold fix it as the first double that rounds to infinity: its
    // lower neighbour still gives the largest float, and the threshold itself does not.
    const Case cases[] = {
        {1.0, 1.0f, true},
        {-0.0, -0.0f, true},
        {above, kLargest, true},
        {-above, -kLargest, true},
        {std::nextafter(single_precision::kOverflowThreshold, 0.0), kLargest, true},
        {single_precision::kOverflowThreshold, kInf, false},
        {-single_precision::kOverflowThreshold, -kInf, false},
        {1e300, kInf, false},
        {std::numeric_limits<double>::infinity(), kInf, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(single_precision::hasFiniteFloat(c.value), c.finite) << c.value;
        EXPECT_EQ(bits(single_precision::nearest(c.value)), bits(c.nearest)) << c.value;
    }
    // NaN stays out of the table because it has many bit patterns, so comparing bits could fail on
    // a correct result.
    EXPECT_TRUE(std::isnan(single_precision::nearest(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(single_precision::hasFiniteFloat(std::numeric_limits<double>::quiet_NaN()));
}

TEST(SpmVector, ApplyRefusesWhatSinglePrecisionCannotHoldAndChangesNothing) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        SpmVector p;
        const char *message;
    };
    // Two kinds of refusal: an item that is zero or not finite, and an item that is a good double
    // but yields a parameter too large for a float. With p4 = 1e-20 the dispersion 1e20 still
    // fits, but the delay 16 ÷ 1e-40 = 1.6e41 does not. With p3 = 1e-300 both would overflow, and
    // the message must name the dispersion.
    const Case cases[] = {
        {{6, 16, 0, 1, 6, 0, 32}, "p3 is 0"},
        {{6, 16, 1, 0, 6, 0, 32}, "p4 is 0"},
        {{6, 16, 1, 1, kNaN, 0, 32}, "p5 is not a finite number"},
        {{6, 16, 1, 1, 6, 0, std::numeric_limits<double>::infinity()}, "p7 is not a finite number"},
        {{6, 16, 1e-300, 1, 6, 0, 32}, "Response dispersion (1 ÷ p3) would be 9.99"},
        {{1e300, 16, 1, 1, 6, 0, 32}, "Response delay (p1 ÷ p3²) would be 1e+300"},
        {{6, 16, 1, 1e-20, 6, 0, 32}, "Undershoot delay (p2 ÷ p4²) would be 1.6e+41"},
        {{6, 16, 1, 1, 6, -1e39, 32}, "Onset (p6) would be -1e+39"},
    };
    for (const Case &c : cases) {
        HRF model;
        model.set(Parameter::Tr, 3);
        const auto error = applySpm(c.p, model);
        ASSERT_TRUE(error.has_value()) << c.message;
        EXPECT_NE(error->find(c.message), std::string::npos) << *error;
        // Only TR was changed before the call, so a fresh HRF holds what the other parameters had
        // then.
        const HRF untouched;
        for (const ParameterInfo &row : kParameters) {
            if (row.id == Parameter::Tr) continue;
            EXPECT_EQ(bits(model.get(row.id)), bits(untouched.get(row.id))) << row.key;
        }
        EXPECT_EQ(model.tr(), 3.0f);
    }
}

TEST(SpmVector, ParsesPastedVectors) {
    struct Good {
        const char *text;
        SpmVector p;
    };
    // Brackets are optional, and white space, commas and semicolons all separate items; a comma
    // with blanks around it counts as one separator. An assignment in front and a semicolon at the
    // end are dropped.
    const Good good[] = {
        {"[6 16 1 1 6 0 32]", {6, 16, 1, 1, 6, 0, 32}},
        {"6 16 1 1 6 0 32", {6, 16, 1, 1, 6, 0, 32}},
        {"[6,16,1,1,6,0,32]", {6, 16, 1, 1, 6, 0, 32}},
        {" \t[ 6, 16 ,1 1\t6\n0 ,  32 ]\r\n", {6, 16, 1, 1, 6, 0, 32}},
        {"[+6 1.6e1 1. .5 6E0 -0.25 32.0]", {6, 16, 1, 0.5, 6, -0.25, 32}},
        {"5.5 15 0.9 1.1 4 -2 24", {5.5, 15, 0.9, 1.1, 4, -2, 24}},
        // As MATLAB writes it, and with the minus sign U+2212.
        {"p = [6 16 1 1 6 0 32]", {6, 16, 1, 1, 6, 0, 32}},
        {"p=[6;16;1;1;6;0;32];", {6, 16, 1, 1, 6, 0, 32}},
        {"6; 16; 1; 1; 6; 0; 32", {6, 16, 1, 1, 6, 0, 32}},
        {"[6 16 1 1 6 \u22120.5 32]", {6, 16, 1, 1, 6, -0.5, 32}},
        {"spm_p = [6 16 1 1 6 1e\u22123 32];", {6, 16, 1, 1, 6, 1e-3, 32}},
    };
    for (const Good &g : good) {
        const SpmParseResult result = parseSpmVector(g.text);
        // Stops the test on a refusal, since the next line reads the optional's value.
        ASSERT_TRUE(result.vector.has_value()) << g.text << ": " << result.error;
        EXPECT_EQ(*result.vector, g.p) << g.text;
        EXPECT_TRUE(result.error.empty());
    }

    struct Bad {
        const char *text;
        const char *message;
    };
    // Each message need only occur somewhere in the error. Items are numbered from 1, and an
    // unreadable item is reported ahead of a wrong count, as with "plus" in place 8. Hexadecimal
    // is refused although strtod would read 0x20 as 32. In "p == [" the first equals sign is taken
    // as the assignment, which leaves the second as stray text.
    const Bad bad[] = {
        {"", "expected 7 numbers, found 0"},
        {"[]", "expected 7 numbers, found 0"},
        {"[6 16 1 1 6 0]", "expected 7 numbers, found 6"},
        {"[6 16 1 1 6 0 3 2]", "expected 7 numbers, found 8"},
        {"[6 16 1 1 6 0 32", "a '[' without a closing ']'"},
        {"6 16 1 1 6 0 32]", "a ']' without an opening '['"},
        {"[", "a '[' without a closing ']'"},
        {"[6 16 x 1 6 0 32]", "item 3 \"x\" is not a number"},
        {"[6 16 1 1 6 0 32s]", "item 7 \"32s\" is not a number"},
        {"6:16:1:1:6:0:32", "item 1 \"6:16:1:1:6:0:32\" is not a number"},
        {"p = [6 16 1 1 6 0 32", "a '[' without a closing ']'"},
        {"[6 16 -1 1 6 0 32]", "p3 is -1; it is 1 ÷ the response dispersion and cannot be negative"},
        {"[6 16 1 \u22122 6 0 32]", "p4 is -2; it is 1 ÷ the undershoot dispersion and cannot be negative"},
        {"[6;;16;1;1;6;0;32]", "with no number before it"},
        {"[6 16 1 1 6 0 0x20]", "item 7 \"0x20\" is not a number"},
        {"[+-6 16 1 1 6 0 32]", "item 1 \"+-6\" is not a number"},
        {"[6 16 1 1 6 nan 32]", "item 6 \"nan\" is not a finite number"},
        {"[6 16 1 1 -inf 0 32]", "item 5 \"-inf\" is not a finite number"},
        {"[6 16 1 1 6 0 1e999]", "item 7 \"1e999\" is beyond double precision's range"},
        {"[6,,16,1,1,6,0,32]", "a comma with no number before it"},
        {", 6 16 1 1 6 0 32", "a comma with no number before it"},
        {"[6 16 1 1 6 0 32,]", "a comma with no number after it"},
        {"[6 16 0 1 6 0 32]", "p3 is 0"},
        {"[6 16 1 -0 6 0 32]", "p4 is 0"},
        {"[6 16 1 1 6 0 32 plus a long tail of text]", "item 8 \"plus\" is not a number"},
        {"the vector is [6 16 1 1 6 0 32] here", "text before the '[': \"the vector is\""},
        {"p == [6 16 1 1 6 0 32]", "text before the '[': \"=\""},
        // Line breaks that are not white space here (NEL, U+2028) and controls, shown as escapes.
        {"[6 16 1 1 6 0 3\u00852]", "item 7 \"3\\u00852\" is not a number"},
        {"[6 16 1 1 6 0 3\u2028\x1b]", "item 7 \"3\\u2028\\u001B\" is not a number"},
    };
    for (const Bad &b : bad) {
        const SpmParseResult result = parseSpmVector(b.text);
        EXPECT_FALSE(result.vector.has_value()) << b.text;
        EXPECT_NE(result.error.find(b.message), std::string::npos) << b.text << " gave: " << result.error;
    }
    // Compared whole, unlike the table's messages, so this fixes exactly where a long item is cut
    // and that an ellipsis marks the cut.
    EXPECT_EQ(parseSpmVector(std::string(40, 'z')).error, "item 1 \"zzzzzzzzzzzzzzzzzzzzzzzz…\" is not a number");
}

// What formatSpmVector writes, parseSpmVector reads back as the same doubles.
TEST(SpmVector, FormatReadsBackExactly) {
    std::mt19937 random(9);
    for (int trial = 0; trial < 500; ++trial) {
        const SpmVector p = toSpm(stepperRangeModel(random));
        // Equality here is exact, so the text must carry enough digits to single out each double,
        // up to 17 for quotients such as 1 ÷ 1.1.
        const SpmParseResult result = parseSpmVector(formatSpmVector(p));
        ASSERT_TRUE(result.vector.has_value()) << formatSpmVector(p) << ": " << result.error;
        EXPECT_EQ(*result.vector, p) << formatSpmVector(p);
    }
}

} // namespace
