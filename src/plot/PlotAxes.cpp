#include "plot/PlotAxes.h"

#include "plot/TickSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr float kTimeTickAbove = 30.0f;
constexpr float kTimeTickBelow = 20.0f;
constexpr float kTimeLabelBelow = 7.0f;
constexpr float kValueTickLeft = 45.0f;
constexpr float kValueTickRight = 55.0f;
constexpr float kValueLabelX = 18.0f;
constexpr float kValueLabelRaise = 26.0f;

constexpr float kFirstTimeTick = 1.0f;
constexpr float kTimeTickStep = 1.0f;
constexpr float kFirstTimeLabel = 5.0f;
constexpr float kTimeLabelStep = 5.0f;
constexpr double kValueBoundMargin = 0.01;
// Round value steps put this many ticks to a label.
constexpr double kValueTicksPerLabel = 5.0;

// On a screen, ticks closer than this merge into a dark band.
constexpr double kLeastTickGap = 3.0;

std::string format(const char *pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// The smallest round step (1, 2 or 5 times a power of ten), at least `least`,
// whose members lie `gap` points apart or more at pointsPerUnit.
double roundStep(double least, double pointsPerUnit, double gap) {
    const double needed = std::max(least, gap / pointsPerUnit);
    if (!std::isfinite(needed)) return least;
    const double decade = std::pow(10.0, std::floor(std::log10(needed)));
    for (const double multiple : {1.0, 2.0, 5.0})
        if (multiple * decade >= needed) return multiple * decade;
    return 10.0 * decade;
}

// A round step's members k * step up to the bound, in single precision; at
// most one per kLeastTickGap points of the view, so the count stays bounded.
template <typename Visit>
void forEachMultiple(double step, float bound, Visit &&visit) {
    if (!std::isfinite(bound)) return;
    for (double k = 1.0;; k += 1.0) {
        const float t = static_cast<float>(k * step);
        if (!(bound >= t)) return;
        visit(t);
    }
}

// The time axis packed as a screen shows it: ticks every second and labels
// every five, as long as the screen can tell them apart. Where it cannot
// (long kernels), each series moves to a round step that it can, and no
// label is let near the value axis, where its digits would run into it.
struct TimeSteps {
    bool ticksAsDrawn = true;
    bool labelsAsDrawn = true;
    double tickStep = 1.0;
    double labelStep = 5.0;
    double clearance = 0.0;  // a label's left edge stays this far right of the value axis
};

TimeSteps timeStepsFor(Surface &surface, const PlotGeometry &geometry, float firstTick, float firstLabel) {
    TimeSteps steps;
    const double pointsPerSecond = static_cast<double>(geometry.scaleX);
    if (surface.resolution() <= 0.0 || !(pointsPerSecond > 0.0) || !std::isfinite(pointsPerSecond)) return steps;
    if (firstTick * pointsPerSecond < kLeastTickGap) {
        steps.ticksAsDrawn = false;
        steps.tickStep = roundStep(firstTick, pointsPerSecond, kLeastTickGap);
    }
    // Labels never exceed the kernel's length, nor are they wider than its text.
    const double widest = surface.measureText(format("%2.0f", static_cast<double>(geometry.rangeX))).width;
    const double space = surface.measureText(" ").width;
    if (firstLabel * pointsPerSecond < widest + space) {
        steps.labelsAsDrawn = false;
        steps.labelStep = roundStep(firstLabel, pointsPerSecond, widest + space);
        steps.clearance = space;
    }
    return steps;
}

} // namespace

namespace PlotAxes {

void drawFrameAndAxes(Surface &surface, const PlotGeometry &geometry, const ViewRect &bounds) {
    surface.setColor(Colors::gray);
    surface.strokeRect(bounds);
    surface.strokeLine({PlotGeometry::kLeftOffset, bounds.height}, {PlotGeometry::kLeftOffset, 0.0f});
    const float zeroY = geometry.zeroY();
    surface.strokeLine({0.0f, zeroY}, {bounds.width, zeroY});
}

void drawTimeTicks(Surface &surface, const PlotGeometry &geometry) {
    const float lift = geometry.zeroLift();
    const TickSeries::Thinning thinning{geometry.scaleX, surface.resolution()};
    const TimeSteps steps = timeStepsFor(surface, geometry, kFirstTimeTick, kFirstTimeLabel);
    surface.setColor(Colors::tick);
    auto tick = [&](float t) {
        const float x = geometry.xForTime(t);
        surface.strokeLine({x, lift + kTimeTickAbove}, {x, lift + kTimeTickBelow});
    };
    if (steps.ticksAsDrawn)
        TickSeries::forEachTime(kFirstTimeTick, kTimeTickStep, geometry.rangeX, thinning, tick);
    else
        forEachMultiple(steps.tickStep, geometry.rangeX, tick);

    surface.startLabelSeries();
    const double axisClear = static_cast<double>(PlotGeometry::kLeftOffset) + steps.clearance;
    auto label = [&](float t) {
        const std::string text = format("%2.0f", static_cast<double>(t));
        const double width = surface.measureText(text).width;
        const float x = static_cast<float>(static_cast<double>(geometry.xForTime(t)) + -0.5 * width);
        if (!steps.labelsAsDrawn && !(static_cast<double>(x) >= axisClear)) return;
        surface.drawText(text, {x, lift + kTimeLabelBelow});
    };
    if (steps.labelsAsDrawn)
        TickSeries::forEachTime(kFirstTimeLabel, kTimeLabelStep, geometry.rangeX, thinning, label);
    else
        forEachMultiple(steps.labelStep, geometry.rangeX, label);
}

void drawValueTicks(Surface &surface, const PlotGeometry &geometry, const ValueSteps &steps) {
    const float lift = geometry.zeroLift();
    auto tick = [&](float v) {
        const float y = geometry.yForValueTick(v);
        surface.strokeLine({kValueTickLeft, y}, {kValueTickRight, y});
    };
    auto label = [&](float v) {
        const std::string text = format("%0.2f", static_cast<double>(v));
        const double height = surface.measureText(text).height;
        const float raised = lift + kValueLabelRaise;
        const float offset = geometry.scaleY * v;
        const double y = static_cast<double>(raised) + -0.5 * height + static_cast<double>(offset);
        surface.drawText(text, {kValueLabelX, static_cast<float>(y)});
    };

    // Each direction's bound is computed once, in double precision.
    const double above = static_cast<double>(geometry.maxY) + kValueBoundMargin;
    const double below = static_cast<double>(geometry.minY) - kValueBoundMargin;
    const TickSeries::Thinning thinning{geometry.scaleY, surface.resolution()};
    surface.setColor(Colors::tick);
    TickSeries::forEachValue(steps.firstTick, steps.tickStep, above, thinning, tick);
    surface.startLabelSeries();
    TickSeries::forEachValue(steps.firstLabel, steps.labelStep, above, thinning, label);
    surface.setColor(Colors::tick);
    TickSeries::forEachValue(-steps.firstTick, -steps.tickStep, below, thinning, tick);
    // The labels below zero continue the value axis's series: at a small
    // scale, -0.05 would otherwise be drawn over 0.05.
    TickSeries::forEachValue(-steps.firstLabel, -steps.labelStep, below, thinning, label);
}

ValueSteps roundValueSteps(double pointsPerUnit, double labelGap) {
    if (!(pointsPerUnit > 0.0) || !std::isfinite(pointsPerUnit)) return kValueSteps;
    const double label = roundStep(kValueSteps.labelStep, pointsPerUnit, labelGap);
    const double tick = std::max(label / kValueTicksPerLabel, kValueSteps.tickStep);
    return {static_cast<float>(tick), tick, static_cast<float>(label), label};
}

} // namespace PlotAxes
