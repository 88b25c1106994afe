#pragma once

#include "model/Parameter.h"

#include <array>
#include <string_view>

// What the window alone knows of each parameter, keyed by the parameter
// table's ids and in its order: the object names of its text field and
// stepper, and its label with the mnemonic after '&'. Both controls of a row
// reach the plot view's one path, HRFView::parameterChanged, with the row's id.
struct ParameterControl {
    Parameter id;
    std::string_view fieldName;
    std::string_view stepperName;
    std::string_view label;
};

inline constexpr std::array<ParameterControl, kParameterCount> kParameterControls = {{
    {Parameter::Tr, "tr", "trStepperOutlet", "Repetition ti&me (TR)"},
    {Parameter::KernelLength, "kernelLength", "kernelLengthStepperOutlet", "&Kernel length"},
    {Parameter::Onset, "onsetTime", "onsetTimeStepperOutlet", "&Onset"},
    {Parameter::ResponseDelay, "responseDelay", "responseDelayStepperOutlet", "Response &delay"},
    {Parameter::ResponseDispersion, "responseDispersion", "responseDispersionStepperOutlet", "Response dis&persion"},
    {Parameter::UndershootDelay, "undershootDelay", "undershootDelayStepperOutlet", "&Undershoot delay"},
    {Parameter::UndershootDispersion, "undershootDispersion", "undershootDispersionStepperOutlet",
     "Undershoot d&ispersion"},
    {Parameter::Ratio, "ratio", "ratioStepperOutlet", "Response/undershoot r&atio"},
}};

constexpr const ParameterControl &parameterControl(Parameter parameter) {
    return kParameterControls[parameterIndex(parameter)];
}

// Rows are in the parameter table's order.
static_assert([] {
    for (std::size_t i = 0; i < kParameterControls.size(); ++i)
        if (kParameterControls[i].id != kParameters[i].id) return false;
    return true;
}());
