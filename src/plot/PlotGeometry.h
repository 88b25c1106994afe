#pragma once

#include "model/HRF.h"
#include "plot/ScaleMap.h"

#include <span>

// Values beyond the samples that the value range must also hold (the
// continuous curves, derivatives, pinned curves). The empty extent, 0 to 0,
// changes nothing, since the range always holds 0.
struct ValueExtent {
    float max = 0.0f;
    float min = 0.0f;
    // Widens the extent to hold the value; a NaN never widens it.
    void include(float value) {
        if (value > max) max = value;
        if (value < min) min = value;
    }
};

// How one redraw fits the samples to the view: the extent of the plotted
// values, the scales, and the rules that turn a time and a value into a view
// point. All arithmetic is single precision, in the order written.
struct PlotGeometry {
    static constexpr float kLeftOffset = 50.0f;       // x of time 0, where the value axis stands
    static constexpr float kBottomOffset = 25.0f;     // y of the smallest value
    static constexpr float kHorizontalMargin = 50.0f;
    static constexpr float kVerticalMargin = 50.0f;

    float maxY = 0.0f;  // largest plotted value, never below 0
    float minY = 0.0f;  // smallest plotted value, never above 0
    float rangeX = 0.0f;
    float rangeY = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;

    using Extent = ValueExtent;

    // The plotted values are the response, the negated undershoot and the HRF,
    // and whatever the extra extent holds.
    static PlotGeometry fit(std::span<const ResponseSample> samples, float kernelLength, float width,
                            float height, Extent extra = {});

    // Time 0 at the value axis, kLeftOffset.
    static ScaleMap timeMapFor(float scaleX) { return {0.0f, kLeftOffset, scaleX}; }
    ScaleMap timeMap() const { return timeMapFor(scaleX); }
    // The smallest value at the bottom offset.
    ScaleMap valueMap() const { return {minY, kBottomOffset, scaleY}; }
    // Ticks are placed from the zero line, which rounds differently from valueMap().
    ScaleMap valueTickMap() const { return {0.0f, zeroY(), scaleY}; }

    float xForTime(float time) const { return timeMap().transform(time); }
    float yForValue(float value) const { return valueMap().transform(value); }
    // Height of the zero line above the bottom offset.
    float zeroLift() const { return -minY * scaleY; }
    float zeroY() const { return zeroLift() + kBottomOffset; }
    float yForValueTick(float value) const { return valueTickMap().transform(value); }
};
