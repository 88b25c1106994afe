#include "plot/PlotFrame.h"

#include <algorithm>

namespace {

// Room around the titles and the legend, in points.
constexpr float kFrameMargin = 6.0f;
// The legend's padding, the length of the line that stands for a curve and
// the gap before its name.
constexpr float kKeyPadding = 5.0f;
constexpr float kKeyLine = 18.0f;
constexpr float kKeyGap = 5.0f;

} // namespace

namespace PlotFrame {

ViewRect draw(Surface &surface, const ViewRect &bounds, const PlotExtras &extras, const Titles &titles,
              std::span<const LegendEntry> legend, float rightRoom) {
    surface.setColor(Colors::white);
    surface.fillRect(bounds);
    ViewRect plot = bounds;
    plot.width = std::max(plot.width - rightRoom, 0.0f);
    if (extras.axisTitles) {
        const TextSize time = surface.measureText(titles.time);
        const TextSize value = surface.measureText(titles.value);
        const float below = static_cast<float>(time.height) + 2 * kFrameMargin;
        const float above = static_cast<float>(value.height) + 2 * kFrameMargin;
        plot.y += below;
        plot.height = std::max(plot.height - below - above, 0.0f);
        surface.drawText(titles.time, {plot.x + (plot.width - static_cast<float>(time.width)) / 2, bounds.y + kFrameMargin});
        surface.drawText(titles.value, {plot.x + kFrameMargin, plot.y + plot.height + kFrameMargin});
    }
    if (extras.legend && !legend.empty()) {
        const LegendSize size = legendSize(surface, legend);
        plot.width = std::max(plot.width - size.width - 2 * kFrameMargin, 0.0f);
        drawLegend(surface, legend, size, {plot.x + plot.width + kFrameMargin, plot.y + plot.height});
    }
    return plot;
}

LegendSize legendSize(Surface &surface, std::span<const LegendEntry> legend) {
    double widest = 0.0, tallest = 0.0;
    for (const LegendEntry &entry : legend) {
        const TextSize size = surface.measureText(entry.name);
        widest = std::max(widest, size.width);
        tallest = std::max(tallest, size.height);
    }
    const float rowHeight = static_cast<float>(tallest);
    return {2 * kKeyPadding + kKeyLine + kKeyGap + static_cast<float>(widest),
            2 * kKeyPadding + rowHeight * static_cast<float>(legend.size()), rowHeight};
}

void drawLegend(Surface &surface, std::span<const LegendEntry> legend, const LegendSize &size, ViewPoint topLeft) {
    const float rowHeight = size.rowHeight;
    const ViewRect box{topLeft.x, topLeft.y - size.height, size.width, size.height};
    surface.setColor(Colors::white);
    surface.fillRect(box);
    surface.setColor(Colors::gray);
    surface.strokeRect(box);
    float top = box.y + box.height - kKeyPadding;
    for (const LegendEntry &entry : legend) {
        const float baseline = top - rowHeight;
        const float middle = baseline + rowHeight / 2;
        const float left = box.x + kKeyPadding;
        surface.setColor(entry.color);
        surface.setLineStyle(entry.style);
        surface.strokeLine({left, middle}, {left + kKeyLine, middle});
        surface.setLineStyle(LineStyle::Solid);
        surface.drawText(entry.name, {left + kKeyLine + kKeyGap, baseline});
        top = baseline;
    }
}

} // namespace PlotFrame
