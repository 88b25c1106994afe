#pragma once

#include "widgets/CheckBox.h"
#include "model/Parameter.h"
#include "support/PlotRig.h"
#include "plot/Surface.h"

#include <array>
#include <cstddef>
#include <vector>

// One way a user can drive the plot view: the eight parameters typed into
// their fields, the view's size, the check boxes' states and a run of pointer
// events. Each view fuzz target decodes its input into one; run() drives a
// view through it as the window would and aborts (see Require.h) when
// something that must hold whatever the input does not. Linking ViewCase
// also gives a target the libFuzzer set-up the views need: a QApplication on
// the offscreen platform.
struct ViewCase {
    // The check boxes, in the order decoders give their states. A check box
    // added to the view is one more line here.
    static constexpr std::array kCheckBoxes = {
        &PlotRig::linesEnable,
        &PlotRig::responseEnable,
        &PlotRig::undershootEnable,
        &PlotRig::hrfEnable,
    };

    struct PointerEvent {
        bool leaves = false; // the pointer leaves the view; otherwise it moves to location
        ViewPoint location;
    };

    // In the parameter table's order; each reaches the model through its text field's action.
    std::array<float, kParameterCount> parameters{};
    int width = 0;
    int height = 0;
    // CheckBox::kOn, kOff or kMixed, one for each of kCheckBoxes.
    std::array<int, kCheckBoxes.size()> boxStates{};
    // On or off, one for each of PlotRig::kViewOptions; all off at start.
    std::array<bool, PlotRig::kViewOptions.size()> options{};
    // Parameter sets pinned one after the other before the case's own are
    // applied; those beyond HRFView::kMaxPins must be refused.
    std::vector<std::array<float, kParameterCount>> pins;
    std::vector<PointerEvent> pointer;

    // Builds a new rig at the case's size, sets the case's check boxes and
    // options, pins each pin's parameters, applies every parameter, redraws
    // through a recording surface and a painter on an image at once, and
    // plays the pointer events (redrawing once more if they leave a sample
    // marked), checking each step.
    void run() const;
    // The same on a rig that earlier cases used, restarted first (see
    // PlotRig::restart): under the sanitizers, milliseconds cheaper than
    // building one.
    void runOn(PlotRig &rig) const;

private:
    void drive(PlotRig &rig) const;
};

