#include "plot/PlotAxes.h"

#include "plot/TickSeries.h"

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

constexpr double kValueBoundMargin = 0.01;

std::string format(const char *pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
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

void drawTimeTicks(Surface &surface, const PlotGeometry &geometry, const Steps &steps) {
    const float lift = geometry.zeroLift();
    const TickSeries::Thinning thinning{geometry.scaleX, surface.resolution()};
    // The time counters step in single precision.
    const float tickStep = static_cast<float>(steps.tickStep);
    const float labelStep = static_cast<float>(steps.labelStep);
    surface.setColor(Colors::tick);
    TickSeries::forEachTime(steps.firstTick, tickStep, geometry.rangeX, thinning, [&](float t) {
        const float x = geometry.xForTime(t);
        surface.strokeLine({x, lift + kTimeTickAbove}, {x, lift + kTimeTickBelow});
    });
    surface.startLabelSeries();
    TickSeries::forEachTime(steps.firstLabel, labelStep, geometry.rangeX, thinning, [&](float t) {
        const std::string text = format("%2.0f", static_cast<double>(t));
        const double width = surface.measureText(text).width;
        const float x = static_cast<float>(static_cast<double>(geometry.xForTime(t)) + -0.5 * width);
        surface.drawText(text, {x, lift + kTimeLabelBelow});
    });
}

void drawValueTicks(Surface &surface, const PlotGeometry &geometry, const Steps &steps) {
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

} // namespace PlotAxes
