#include "plot/DesignPlot.h"

#include "plot/CurveStrokes.h"
#include "plot/PlotAxes.h"
#include "plot/PlotFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The rows of events start this far above the bottom edge, and each mark
// leaves this much of its row free above it.
constexpr float kRowsBase = 3.0f;
constexpr float kRowGap = 2.0f;
// The time labels stand this far below the zero line (PlotAxes), and the
// bottom offset is free below the smallest value: the lowering that keeps the
// labels clear of the rows is the rows' height less what those leave.
constexpr float kLabelClearance = 22.0f;
// Curves are thinned to within this many points of the exact curve, well
// under what a pixel shows.
constexpr float kCurveTolerance = 0.05f;
// The ring on each regressor's sample at the read-out's volume.
constexpr float kVolumeRingRadius = 4.5f;
// The legend's distance from the top right corner (and from the run's end on
// its left).
constexpr float kLegendMargin = 8.0f;
// The most of the view's width the legend's column takes from the run.
constexpr float kMaxLegendShare = 0.4f;

// Value labels at least this far apart, in points: a regressor of 1 gets as
// few labels as a screen can read.
constexpr double kValueLabelGap = 30.0;

void includeAll(ValueExtent &extent, std::span<const float> values) {
    for (const float value : values) extent.include(value);
}

void drawEventRows(Surface &surface, const DesignScene &scene, const PlotGeometry &geometry) {
    const std::size_t count = scene.rows.size();
    const float runEnd = scene.runLength;
    for (std::size_t r = 0; r < count; ++r) {
        // The first condition on top, as the legend lists it.
        const float bottom = kRowsBase + static_cast<float>(count - 1 - r) * DesignPlot::kEventRowHeight;
        const float height = DesignPlot::kEventRowHeight - kRowGap;
        surface.setColor(scene.rows[r].color);
        for (const DesignScene::EventMark &event : scene.rows[r].events) {
            // Only the part inside the run shows.
            const float from = std::max(event.onset, 0.0f);
            if (event.duration > 0.0f) {
                const float to = std::min(event.onset + event.duration, runEnd);
                if (!(to > from)) continue;
                const float left = geometry.xForTime(from);
                surface.fillRect({left, bottom, std::max(geometry.xForTime(to) - left, 1.0f), height});
            } else if (event.onset >= 0.0f && event.onset <= runEnd) {
                const float x = geometry.xForTime(event.onset);
                surface.strokeLine({x, bottom}, {x, bottom + height});
            }
        }
    }
}

void drawRunStarts(Surface &surface, const DesignScene &scene, const PlotGeometry &geometry, const ViewRect &bounds) {
    if (scene.runStarts.empty()) return;
    surface.setColor(Colors::tick);
    surface.setLineStyle(LineStyle::Dashed);
    for (const float start : scene.runStarts) {
        const float x = geometry.xForTime(start);
        surface.strokeLine({x, 0.0f}, {x, bounds.height});
    }
    surface.setLineStyle(LineStyle::Solid);
}

void drawRegressorCurves(Surface &surface, const DesignScene &scene, const PlotGeometry &geometry) {
    for (const DesignScene::Regressor &regressor : scene.regressors) {
        if (regressor.curve.size() != scene.curveTimes.size()) continue;
        surface.setColor(regressor.tint);
        surface.setLineStyle(regressor.style);
        CurveStrokes::strokeRuns(surface,
                                 CurveStrokes::thinnedRuns(geometry, scene.curveTimes, regressor.curve, kCurveTolerance));
    }
    surface.setLineStyle(LineStyle::Solid);
}

void drawSamples(Surface &surface, const DesignScene &scene, const PlotGeometry &geometry) {
    for (const DesignScene::Regressor &regressor : scene.regressors) {
        if (regressor.samples.size() != scene.volumeTimes.size()) continue;
        surface.setColor(regressor.color);
        surface.setLineStyle(regressor.style);
        CurveStrokes::drawSampled(
            surface, geometry, scene.volumeTimes.size(), scene.marks,
            [&](std::size_t i) { return scene.volumeTimes[i]; }, [&](std::size_t i) { return regressor.samples[i]; });
    }
    surface.setLineStyle(LineStyle::Solid);
}

void drawMarkedVolume(Surface &surface, const DesignScene &scene, const PlotGeometry &geometry, const ViewRect &bounds) {
    if (!scene.markedVolume || *scene.markedVolume >= scene.volumeTimes.size()) return;
    const std::size_t volume = *scene.markedVolume;
    const float x = geometry.xForTime(scene.volumeTimes[volume]);
    surface.setColor(Colors::tick);
    surface.setLineStyle(LineStyle::Dotted);
    surface.strokeLine({x, 0.0f}, {x, bounds.height});
    surface.setLineStyle(LineStyle::Solid);
    for (const DesignScene::Regressor &regressor : scene.regressors) {
        if (volume >= regressor.samples.size()) continue;
        const float y = geometry.yForValue(regressor.samples[volume]);
        surface.setColor(regressor.color);
        surface.strokeEllipse({x - kVolumeRingRadius, y - kVolumeRingRadius, 2 * kVolumeRingRadius, 2 * kVolumeRingRadius});
    }
}

std::vector<LegendEntry> legendOf(const DesignScene &scene) {
    std::vector<LegendEntry> legend;
    legend.reserve(scene.regressors.size());
    for (const DesignScene::Regressor &regressor : scene.regressors)
        legend.push_back({regressor.name, regressor.color, regressor.style});
    return legend;
}

void drawLegend(Surface &surface, const DesignScene &scene, const ViewRect &bounds) {
    if (scene.regressors.empty()) return;
    const std::vector<LegendEntry> legend = legendOf(scene);
    const PlotFrame::LegendSize size = PlotFrame::legendSize(surface, legend);
    PlotFrame::drawLegend(surface, legend, size,
                          {bounds.width - kLegendMargin - size.width, bounds.height - kLegendMargin});
}

} // namespace

namespace DesignPlot {

float legendColumn(Surface &surface, const DesignScene &scene, const ViewRect &bounds) {
    if (scene.regressors.empty()) return 0.0f;
    const float column = PlotFrame::legendSize(surface, legendOf(scene)).width + 2 * kLegendMargin;
    // A view too narrow for a column beside the run keeps the legend over it.
    return column > 0.0f && column <= bounds.width * kMaxLegendShare ? column : 0.0f;
}

PlotGeometry geometryOf(const DesignScene &scene, const ViewRect &bounds, float legendColumn) {
    ValueExtent data;
    for (const DesignScene::Regressor &regressor : scene.regressors) {
        includeAll(data, regressor.curve);
        includeAll(data, regressor.samples);
    }
    // A design whose regressors are all 0 in the run still gets a scale.
    if (!(data.max > data.min)) data.max = 1.0f;
    ValueExtent lowered = data;
    const float below = static_cast<float>(scene.rows.size()) * kEventRowHeight + kRowsBase + kLabelClearance -
                        PlotGeometry::kBottomOffset;
    const float room = bounds.height - PlotGeometry::kVerticalMargin;
    if (below > 0.0f && room > below) lowered.min = data.min - below * (data.max - data.min) / (room - below);
    return PlotGeometry::fit({}, scene.runLength, bounds.width - legendColumn, bounds.height, lowered);
}

PlotGeometry draw(Surface &surface, const DesignScene &scene, const ViewRect &bounds) {
    const PlotGeometry geometry = geometryOf(scene, bounds, legendColumn(surface, scene, bounds));
    surface.setColor(Colors::white);
    surface.fillRect(bounds);
    PlotAxes::drawFrameAndAxes(surface, geometry, bounds);
    PlotAxes::drawTimeTicks(surface, geometry);
    PlotAxes::drawValueTicks(surface, geometry, PlotAxes::roundValueSteps(geometry.scaleY, kValueLabelGap));
    drawRunStarts(surface, scene, geometry, bounds);
    drawEventRows(surface, scene, geometry);
    drawRegressorCurves(surface, scene, geometry);
    drawSamples(surface, scene, geometry);
    drawMarkedVolume(surface, scene, geometry, bounds);
    drawLegend(surface, scene, bounds);
    return geometry;
}

std::optional<std::size_t> nearestVolume(std::span<const float> volumeTimes, const ScaleMap &timeMap, float pointerX) {
    if (volumeTimes.empty()) return std::nullopt;
    const float time = timeMap.invTransform(pointerX);
    if (std::isnan(time)) return std::nullopt;
    const auto after = std::lower_bound(volumeTimes.begin(), volumeTimes.end(), time);
    if (after == volumeTimes.begin()) return 0;
    if (after == volumeTimes.end()) return volumeTimes.size() - 1;
    const auto before = after - 1;
    // On equal distances the earlier volume wins, as the HRF plot's read-out does.
    const std::size_t index = static_cast<std::size_t>(before - volumeTimes.begin());
    return (*after - time < time - *before) ? index + 1 : index;
}

} // namespace DesignPlot
