/*
 * Checks the parameter table kParameters against the HRF model it describes. The tests walk the
 * rows and hold them against the model's get and set, the row's own getter and the named setters,
 * so a row wired to the wrong storage shows up. No state passes between tests, and a fresh model
 * is made wherever a value is set.
 */
#include "model/HRF.h"
#include "model/Parameter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <string>

// The table is what files, the command line and the window rely on: keys
// must be unique, defaults must be what a new model holds, and
// get/set must reach the same storage as the named accessors.
TEST(ParameterTable, KeysAndNamesAreUniqueAndDefaultsAreTheModels) {
    std::set<std::string_view> keys;
    const HRF model;
    for (const ParameterInfo &row : kParameters) {
        // insert reports false in second when the key is already there, so a duplicate fails at
        // its second row.
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(model.get(row.id)), std::bit_cast<std::uint32_t>(row.defaultValue))
            << row.key;
        EXPECT_LT(row.stepperMinimum, row.stepperMaximum) << row.key;
        EXPECT_GT(row.stepperIncrement, 0.0) << row.key;
        // The default lies within the stepper's limits, so stepping from the
        // start never jumps to a limit.
        EXPECT_LE(row.stepperMinimum, row.defaultValue) << row.key;
        EXPECT_GE(row.stepperMaximum, row.defaultValue) << row.key;
        EXPECT_EQ(parameterForKey(row.key), row.id);
    }
    EXPECT_EQ(parameterForKey("TR"), std::nullopt);
    EXPECT_EQ(parameterForKey(""), std::nullopt);
}

TEST(ParameterTable, DefaultsInWindowOrder) {
    // Entry i belongs to row i, so reordering the table's rows means reordering this list too.
    const float expected[] = {2, 32, 0, 6, 1, 16, 1, 6};
    for (std::size_t i = 0; i < kParameterCount; ++i) EXPECT_EQ(kParameters[i].defaultValue, expected[i]) << i;
}

TEST(ParameterTable, SetReachesOnlyItsOwnParameterAndKeepsEveryBit) {
    const float values[] = {0.1f, -0.0f, std::numeric_limits<float>::infinity(), 1e38f,
                            std::bit_cast<float>(0x7fc12345u), std::numeric_limits<float>::denorm_min()};
    for (const ParameterInfo &row : kParameters) {
        for (const float value : values) {
            HRF model;
            model.set(row.id, value);
            // Read through the row's own getter, not get(id), so both paths must reach one
            // storage. Bits are compared because the NaN is not equal to itself and -0.0f equals
            // 0.
            EXPECT_EQ(std::bit_cast<std::uint32_t>((model.*row.get)()), std::bit_cast<std::uint32_t>(value))
                << row.key;
            for (const ParameterInfo &other : kParameters) {
                if (other.id == row.id) continue;
                EXPECT_EQ(model.get(other.id), other.defaultValue) << row.key << " changed " << other.key;
            }
        }
    }
}

TEST(ParameterTable, NamedAccessorsAreTheTablesRows) {
    HRF model;
    // Eight different values, none of them its parameter's default: a setter that does nothing or
    // reaches a neighbour gives a mismatch below.
    model.setTr(1.5f);
    model.setKernelLength(20.0f);
    model.setOnset(-2.0f);
    model.setResponseDelay(5.0f);
    model.setResponseDispersion(0.9f);
    model.setUndershootDelay(15.0f);
    model.setUndershootDispersion(0.8f);
    model.setResponseUndershootRatio(7.0f);
    EXPECT_EQ(model.get(Parameter::Tr), 1.5f);
    EXPECT_EQ(model.get(Parameter::KernelLength), 20.0f);
    EXPECT_EQ(model.get(Parameter::Onset), -2.0f);
    EXPECT_EQ(model.get(Parameter::ResponseDelay), 5.0f);
    EXPECT_EQ(model.get(Parameter::ResponseDispersion), 0.9f);
    EXPECT_EQ(model.get(Parameter::UndershootDelay), 15.0f);
    EXPECT_EQ(model.get(Parameter::UndershootDispersion), 0.8f);
    EXPECT_EQ(model.get(Parameter::Ratio), 7.0f);
}
