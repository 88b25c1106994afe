#pragma once

#include "widgets/CheckBox.h"
#include "widgets/FloatField.h"
#include "app/hrf/HRFView.h"
#include "widgets/ReadoutField.h"
#include "widgets/Stepper.h"

#include <array>

// A plot view wired to controls of its own, the way the window wires it, for
// tests, benchmarks and the fuzz target: four check boxes (all on), four
// read-out fields, and a text field and a stepper for each parameter, in the
// parameter table's order. The view has its defaults.
class PlotRig {
public:
    using Action = void (HRFView::*)(FloatControl *);

    explicit PlotRig(int width = 450, int height = 250);

    // Sends a value through a named action as a control holding it would.
    void set(Action action, float value);
    // Sends a value through the parameter's one action path.
    void set(Parameter parameter, float value);

    // The view's optional layers, each off at start. An option added to the
    // view is one more row here: restart() turns it off again, and the view
    // fuzz target decodes its state.
    struct ViewOption {
        void (HRFView::*set)(bool on);
        bool (HRFView::*isOn)() const;
    };
    static constexpr std::array kViewOptions = {
        ViewOption{&HRFView::setMarkSample, &HRFView::marksSample},
        ViewOption{&HRFView::setShowContinuous, &HRFView::showsContinuous},
        ViewOption{&HRFView::setShowTimeDerivative, &HRFView::showsTimeDerivative},
        ViewOption{&HRFView::setShowDispersionDerivative, &HRFView::showsDispersionDerivative},
    };

    // Brings the rig back to what a new rig of this size is: check boxes on,
    // read-outs empty in their first colour and no sample marked, every
    // optional layer off, no pins, the view resized and started again
    // (defaults, no sample list kept, every control rewritten). Building the
    // widgets costs milliseconds; a fuzz target runs thousands of cases on one
    // rig this way.
    void restart(int width, int height);

    CheckBox linesEnable, responseEnable, undershootEnable, hrfEnable;
    ReadoutField timeCoord, hrfCoord, responseCoord, undershootCoord;
    std::array<FloatField, kParameterCount> fields;
    std::array<Stepper, kParameterCount> steppers;
    HRFView view;

private:
    void checkAllBoxes();

    Color readoutStartColor_;
};
