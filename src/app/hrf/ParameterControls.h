#pragma once

#include "app/hrf/HRFView.h"
#include "model/Parameter.h"

#include <array>
#include <string_view>

// What the window alone knows of each parameter, keyed by the parameter
// table's ids and in its order: the object names of its text field and
// stepper, its label with the mnemonic after '&', and the plot view's named
// actions its two controls send.
using ParameterAction = void (HRFView::*)(FloatControl *);

struct ParameterControl {
    Parameter id;
    std::string_view fieldName;
    std::string_view stepperName;
    std::string_view label;
    ParameterAction fieldAction;
    ParameterAction stepperAction;
};

inline constexpr std::array<ParameterControl, kParameterCount> kParameterControls = {{
    {Parameter::Tr, "tr", "trStepperOutlet", "Repetition ti&me (TR)", &HRFView::trChanged, &HRFView::trStepper},
    {Parameter::KernelLength, "kernelLength", "kernelLengthStepperOutlet", "&Kernel length", &HRFView::kernelChanged,
     &HRFView::kernelLengthStepper},
    {Parameter::Onset, "onsetTime", "onsetTimeStepperOutlet", "&Onset", &HRFView::onsetChanged,
     &HRFView::onsetTimeStepper},
    {Parameter::ResponseDelay, "responseDelay", "responseDelayStepperOutlet", "Response &delay",
     &HRFView::responseDelayChanged, &HRFView::responseDelayStepper},
    {Parameter::ResponseDispersion, "responseDispersion", "responseDispersionStepperOutlet", "Response dis&persion",
     &HRFView::responseDispersionChanged, &HRFView::responseDispersionStepper},
    {Parameter::UndershootDelay, "undershootDelay", "undershootDelayStepperOutlet", "&Undershoot delay",
     &HRFView::undershootDelayChanged, &HRFView::undershootDelayStepper},
    {Parameter::UndershootDispersion, "undershootDispersion", "undershootDispersionStepperOutlet",
     "Undershoot d&ispersion", &HRFView::undershootDispersionChanged, &HRFView::undershootDispersionStepper},
    {Parameter::Ratio, "ratio", "ratioStepperOutlet", "Response/undershoot r&atio", &HRFView::ratioChanged,
     &HRFView::ratioStepper},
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
