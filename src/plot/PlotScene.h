#pragma once

#include "model/HRF.h"
#include "model/ScaledHrf.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// How the samples of a curve are marked: joined by lines, as dots, or not at all.
enum class SampleMarks { Lines, Dots, None };

// Which of the three curves of the model are drawn.
struct ShownCurves {
    bool response = false;
    bool undershoot = false;
    bool hrf = false;
};

// Everything one picture of the HRF plot draws, as plain values and views of
// data owned elsewhere (a document fills it, and keeps the data alive and
// unchanged while the picture is drawn). The plot layer knows nothing of who
// fills it.
struct PlotScene {
    std::span<const ResponseSample> samples;
    float kernelLength = 0.0f;
    // The model the samples come from, for the continuous curves; without one, none are drawn.
    const HRF *model = nullptr;
    ShownCurves shown;
    SampleMarks marks = SampleMarks::Lines;
    // Each shown curve also as a continuous curve, in a lighter tint beneath it.
    bool continuous = false;
    // The derivatives, lined up with the samples, where shown.
    bool showTimeDerivative = false;
    bool showDispersionDerivative = false;
    std::span<const float> timeDerivative;
    std::span<const float> dispersionDerivative;
    // A reference curve: its points, and the model behind them where there is one.
    struct PinCurve {
        const HRF *model = nullptr;
        std::span<const float> times;
        std::span<const float> values;
        // The model fitted to the points, drawn over their span; none before a fit.
        const ScaledHrf *fit = nullptr;
    };
    std::vector<PinCurve> pins;
    // The sample to ring on each shown curve, if any.
    std::optional<std::size_t> markedSample;
};
