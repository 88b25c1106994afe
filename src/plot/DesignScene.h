#pragma once

#include "plot/Color.h"
#include "plot/PlotScene.h"
#include "plot/Surface.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Everything one picture of a design's regressors draws, as plain values (the
// event marks, a few numbers per event) and views of the long data owned
// elsewhere (the curves and samples, kept alive and unchanged while the
// picture is drawn). The plot layer knows nothing of events files or kernels: a
// condition is a row of marks, a regressor a curve and its samples.
struct DesignScene {
    // The time axis spans [0, runLength] seconds.
    float runLength = 0.0f;

    // One event as it is marked: a box of its duration, or a tick where the
    // duration is 0 (an impulse).
    struct EventMark {
        float onset = 0.0f;
        float duration = 0.0f;
    };
    // The events of one condition, drawn in a row of their own along the
    // bottom, in the condition's colour.
    struct EventRow {
        Color color;
        std::vector<EventMark> events;
    };
    std::vector<EventRow> rows;

    // One regressor: its continuous curve at curveTimes (in a light tint)
    // and its values at volumeTimes (in its colour, as the marks say), both
    // stroked in its line style, and named in the legend.
    struct Regressor {
        std::string name;
        Color color;
        Color tint;
        LineStyle style = LineStyle::Solid;
        std::span<const float> curve;
        std::span<const float> samples;
    };
    std::span<const float> curveTimes;
    std::span<const float> volumeTimes;
    std::vector<Regressor> regressors;
    SampleMarks marks = SampleMarks::Lines;

    // The volume the read-out describes: a line across the plot at its time
    // and a ring on each regressor's sample.
    std::optional<std::size_t> markedVolume;

    // Where each run of a concatenated session after the first starts, in
    // seconds: a dashed line across the plot at each (none for one run).
    std::vector<float> runStarts;
};
