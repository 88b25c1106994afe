#pragma once

#include "model/HRF.h"
#include "model/Parameter.h"

#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <utility>

// Models for the model's tests: by hand, and drawn at random.

// A default model with the given parameters changed.
inline HRF modelWith(std::initializer_list<std::pair<Parameter, float>> changes) {
    HRF model;
    for (const auto &[parameter, value] : changes) model.set(parameter, value);
    return model;
}

// A curve whose every shape parameter differs from the defaults, as another
// package might draw it: for fits to find.
inline HRF otherShapeModel() {
    return modelWith({{Parameter::Onset, 0.5f},
                      {Parameter::ResponseDelay, 5.0f},
                      {Parameter::ResponseDispersion, 0.9f},
                      {Parameter::UndershootDelay, 15.0f},
                      {Parameter::UndershootDispersion, 1.1f},
                      {Parameter::Ratio, 4.0f}});
}

// Every parameter drawn evenly from its stepper's range: the widest the
// window's arrows reach, all positive but the onset.
inline HRF stepperRangeModel(std::mt19937 &random) {
    HRF model;
    for (const ParameterInfo &row : kParameters)
        model.set(row.id, std::uniform_real_distribution<float>(static_cast<float>(row.stepperMinimum),
                                                                 static_cast<float>(row.stepperMaximum))(random));
    return model;
}

// Every parameter drawn from ordinary values around the defaults or, one time
// in four, from the extremes: ±0, ±1, 0.5, ±∞, NaN, 1e38, a denormal, 6, 16.
inline HRF anyModel(std::mt19937 &random) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, kInf, -kInf,
                                 std::numeric_limits<float>::quiet_NaN(), 1e38f, 1e-40f, 6.0f, 16.0f};
    auto draw = [&](float lo, float hi) {
        if (random() % 4 == 0) return special[random() % std::size(special)];
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    // One statement per draw, so the order of the draws is fixed.
    HRF model;
    model.set(Parameter::Tr, draw(0.05f, 5.0f));
    model.set(Parameter::Onset, draw(-10.0f, 10.0f));
    model.set(Parameter::KernelLength, draw(-5.0f, 200.0f));
    model.set(Parameter::ResponseDelay, draw(-2.0f, 20.0f));
    model.set(Parameter::ResponseDispersion, draw(-1.0f, 3.0f));
    model.set(Parameter::UndershootDelay, draw(-2.0f, 30.0f));
    model.set(Parameter::UndershootDispersion, draw(-1.0f, 3.0f));
    model.set(Parameter::Ratio, draw(-10.0f, 10.0f));
    return model;
}
