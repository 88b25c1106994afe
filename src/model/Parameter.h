#pragma once

#include "model/HRF.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The eight parameters of the model, in the order the window shows them.
enum class Parameter {
    Tr,
    KernelLength,
    Onset,
    ResponseDelay,
    ResponseDispersion,
    UndershootDelay,
    UndershootDispersion,
    Ratio,
};

// One row of the parameter table: everything the program knows about a
// parameter outside the model's arithmetic.
struct ParameterInfo {
    Parameter id;
    // The name in parameter files and on the command line (--tr=2).
    std::string_view key;
    // The name for accessible names and messages, a short name for compact
    // lists, and the unit ("s", or empty for a pure number). What only the
    // window needs (object names, mnemonics) is in app/hrf/ParameterControls.h.
    std::string_view name;
    std::string_view shortName;
    std::string_view unit;
    float defaultValue;
    // The stepper's limits and step; a value typed outside them is kept.
    double stepperMinimum;
    double stepperMaximum;
    double stepperIncrement;
    float (HRF::*get)() const;
    void (HRF::*set)(float);
};

inline constexpr std::array<ParameterInfo, 8> kParameters = {{
    {Parameter::Tr, "tr", "Repetition time (TR)", "TR", "s", 2.0f, 0.1, 20.0, 0.1, &HRF::tr, &HRF::setTr},
    {Parameter::KernelLength, "kernel-length", "Kernel length", "kernel", "s", 32.0f, 1.0, 200.0, 1.0,
     &HRF::kernelLength, &HRF::setKernelLength},
    {Parameter::Onset, "onset", "Onset", "onset", "s", 0.0f, -20.0, 20.0, 0.5, &HRF::onset, &HRF::setOnset},
    {Parameter::ResponseDelay, "response-delay", "Response delay", "response delay", "s", 6.0f, 0.5, 40.0, 0.5,
     &HRF::responseDelay, &HRF::setResponseDelay},
    {Parameter::ResponseDispersion, "response-dispersion", "Response dispersion", "response dispersion", "", 1.0f,
     0.1, 5.0, 0.1, &HRF::responseDispersion, &HRF::setResponseDispersion},
    {Parameter::UndershootDelay, "undershoot-delay", "Undershoot delay", "undershoot delay", "s", 16.0f, 0.5, 40.0,
     0.5, &HRF::undershootDelay, &HRF::setUndershootDelay},
    {Parameter::UndershootDispersion, "undershoot-dispersion", "Undershoot dispersion", "undershoot dispersion", "",
     1.0f, 0.1, 5.0, 0.1, &HRF::undershootDispersion, &HRF::setUndershootDispersion},
    {Parameter::Ratio, "ratio", "Response/undershoot ratio", "ratio", "", 6.0f, 0.5, 20.0, 0.5,
     &HRF::responseUndershootRatio, &HRF::setResponseUndershootRatio},
}};

inline constexpr std::size_t kParameterCount = kParameters.size();

// One double per parameter, in the table's order (index with parameterIndex):
// parameters that move continuously, as in a fit, where an HRF's floats would
// move in steps.
using ParameterValues = std::array<double, kParameterCount>;

// The table's row of a parameter; rows are in enum order.
constexpr const ParameterInfo &parameterInfo(Parameter parameter) {
    return kParameters[static_cast<std::size_t>(parameter)];
}
constexpr std::size_t parameterIndex(Parameter parameter) { return static_cast<std::size_t>(parameter); }

// The parameter whose key this is, if any.
constexpr std::optional<Parameter> parameterForKey(std::string_view key) {
    for (const ParameterInfo &row : kParameters)
        if (row.key == key) return row.id;
    return std::nullopt;
}

// Every parameter of the model, each float widened exactly to a double.
inline ParameterValues parameterValues(const HRF &model) {
    ParameterValues values{};
    for (const ParameterInfo &row : kParameters) values[parameterIndex(row.id)] = (model.*row.get)();
    return values;
}

// Rows are in enum order, so a row can be found by its parameter.
static_assert([] {
    for (std::size_t i = 0; i < kParameters.size(); ++i)
        if (parameterIndex(kParameters[i].id) != i) return false;
    return true;
}());
