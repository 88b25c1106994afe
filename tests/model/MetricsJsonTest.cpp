/*
 * Checks the JSON text made from a model's shape metrics and its SPM vector: the order of the
 * keys, compact form, numbers that read back exactly, and null for what is missing or not finite.
 * Each test computes the metrics and the vector from the same model, writes them, and then reads
 * single fields back out of the text.
 */
#include "model/Parameter.h"
#include "model/HRF.h"
#include "support/JsonField.h"
#include "model/MetricsJson.h"
#include "model/ShapeMetrics.h"
#include "model/SpmVector.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>

namespace {

// from_chars leaves the value alone when it cannot read a number, so text such as null comes back
// as NaN, which equals nothing and fails the comparison.
double readDouble(const std::string &text) {
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TEST(MetricsJson, KeysInOrderNumbersReadBackExactly) {
    const HRF model;
    const ShapeMetrics m = computeShapeMetrics(model);
    const std::string json = metricsJson(m, toSpm(model));
    EXPECT_EQ(firstKeyOutOfOrder(json, {"peak_time", "peak_value", "fwhm", "fwhm_start", "fwhm_end", "undershoot_time",
                                        "undershoot_value", "zero_crossing", "area", "sampled_peak_time",
                                        "sampled_peak_value", "spm_p"}),
              "");
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.back(), '}');
    EXPECT_EQ(json.find_first_of(" \n"), std::string::npos);

    // The metrics are dereferenced without a check, which relies on the default curve having a
    // peak, an undershoot and a zero crossing.
    const std::pair<const char *, double> numbers[] = {
        {"peak_time", m.peak->time},
        {"peak_value", m.peak->value},
        {"fwhm", m.halfMaximum->width()},
        {"fwhm_start", m.halfMaximum->start},
        {"fwhm_end", m.halfMaximum->end},
        {"undershoot_time", m.undershoot->time},
        {"undershoot_value", m.undershoot->value},
        {"zero_crossing", *m.zeroCrossing},
        {"area", *m.area},
    };
    for (const auto &[key, value] : numbers) EXPECT_EQ(readDouble(jsonField(json, key)), value) << key;
    // The sample is a float and is written as one: its shortest digits, not a double's seventeen.
    EXPECT_EQ(jsonField(json, "sampled_peak_time"), "6");
    // Read as a float on purpose: the shortest digits of a float, read as a double, give a
    // slightly different number from that float widened.
    float sampled = 0;
    const std::string sampledText = jsonField(json, "sampled_peak_value");
    std::from_chars(sampledText.data(), sampledText.data() + sampledText.size(), sampled);
    EXPECT_EQ(sampled, m.sampledPeak->value);
    EXPECT_LE(sampledText.size(), 10u);
    // The order is p1 to p7: 6 ÷ 1², 16 ÷ 1², 1 ÷ 1, 1 ÷ 1, ratio, onset, kernel length.
    EXPECT_EQ(jsonField(json, "spm_p"), "[6,16,1,1,6,0,32]");
}

TEST(MetricsJson, MissingAndNonFiniteAreNull) {
    HRF model;
    model.set(Parameter::ResponseDispersion, 0); // no curve metrics, and p1 and p3 infinite
    const std::string json = metricsJson(computeShapeMetrics(model), toSpm(model));
    for (const char *key : {"peak_time", "peak_value", "fwhm", "fwhm_start", "fwhm_end", "undershoot_time",
                            "undershoot_value", "zero_crossing", "area"})
        EXPECT_EQ(jsonField(json, key), "null") << key;
    // At a TR of 2 only the sample at 0 has a finite HRF here, so it is the sampled peak even
    // though the curve has none.
    EXPECT_EQ(jsonField(json, "sampled_peak_time"), "0");
    // 6 ÷ 0² and 1 ÷ 0 are infinite, which JSON cannot express; null holds their places so that
    // the other entries keep their positions.
    EXPECT_EQ(jsonField(json, "spm_p"), "[null,16,null,1,6,0,32]");

    model = HRF();
    // With a negative ratio the undershoot is added, so the curve never falls below zero: it has a
    // peak but neither an undershoot nor a crossing.
    model.set(Parameter::Ratio, -6); // present metrics next to missing ones
    const std::string mixed = metricsJson(computeShapeMetrics(model), toSpm(model));
    EXPECT_EQ(jsonField(mixed, "undershoot_time"), "null");
    EXPECT_EQ(jsonField(mixed, "zero_crossing"), "null");
    EXPECT_NE(jsonField(mixed, "peak_time"), "null");
    EXPECT_EQ(jsonField(mixed, "spm_p"), "[6,16,1,1,-6,0,32]");
}

} // namespace
