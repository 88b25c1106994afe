#include "plot/MatrixPlot.h"

#include "plot/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Room around the picture, between the names and the image, and between the
// volumes' labels, their ticks and the image, in points.
constexpr float kMargin = 8.0f;
constexpr float kNameGap = 4.0f;
constexpr float kTickLength = 4.0f;
constexpr float kLabelGap = 3.0f;
// Names in a row stand at least this far apart; where a name would come
// closer to the one before it, it goes up a row, up to this many rows.
constexpr float kNameSpacing = 6.0f;
constexpr std::size_t kMaxNameRows = 6;
// Volume labels stand at least this much more than a line apart.
constexpr double kVolumeLabelGap = 4.0;
// Each cell reaches this far into the next one drawn (below it and to its
// right), so that no background shows as a seam between two greys.
constexpr float kSeamOverlap = 0.5f;
// Values that are not finite numbers, and the read-out's row.
constexpr Color kNonFiniteColor = Colors::red;
constexpr Color kMarkColor = {0.0f, 0.45f, 0.70f, 1.0f};

std::string volumeText(std::size_t volume) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%zu", volume);
    return buffer;
}

// The smallest round count of volumes (1, 2 or 5 times a power of ten)
// whose labels stand `gap` points apart at `rowHeight` points a volume.
std::size_t volumeStep(double rowHeight, double gap) {
    if (!(rowHeight > 0.0) || !std::isfinite(rowHeight)) return 1;
    const double needed = std::max(1.0, gap / rowHeight);
    double decade = 1.0;
    while (decade * 10.0 <= needed) decade *= 10.0;
    for (const double multiple : {1.0, 2.0, 5.0, 10.0})
        if (multiple * decade >= needed) return static_cast<std::size_t>(multiple * decade);
    return static_cast<std::size_t>(10.0 * decade);
}

struct PlacedName {
    float x = 0.0f;
    std::size_t row = 0;
};

// Each name centred over its column, in the lowest row where it keeps clear
// of the names already there; kept inside the picture's width.
std::vector<PlacedName> placeNames(Surface &surface, const std::vector<std::string> &names, float imageX,
                                   float columnWidth, float width) {
    std::vector<PlacedName> placed;
    std::vector<float> rowEnds;
    for (std::size_t c = 0; c < names.size(); ++c) {
        const float textWidth = static_cast<float>(surface.measureText(names[c]).width);
        float x = imageX + (static_cast<float>(c) + 0.5f) * columnWidth - textWidth / 2;
        x = std::max(0.0f, std::min(x, width - textWidth));
        std::size_t row = 0;
        while (row < rowEnds.size() && x < rowEnds[row] + kNameSpacing) ++row;
        if (row == rowEnds.size()) {
            if (rowEnds.size() < kMaxNameRows) {
                rowEnds.push_back(-kNameSpacing);
            } else {
                // No row has room: the one that ends first takes it.
                row = static_cast<std::size_t>(std::min_element(rowEnds.begin(), rowEnds.end()) - rowEnds.begin());
            }
        }
        rowEnds[row] = x + textWidth;
        placed.push_back({x, row});
    }
    return placed;
}

std::size_t rowsOf(const std::vector<PlacedName> &placed) {
    std::size_t rows = 0;
    for (const PlacedName &name : placed) rows = std::max(rows, name.row + 1);
    return rows;
}

float lineHeight(Surface &surface) { return static_cast<float>(surface.measureText("0").height); }

float labelColumn(Surface &surface, std::size_t volumes) {
    const float widest = volumes == 0 ? 0.0f : static_cast<float>(surface.measureText(volumeText(volumes - 1)).width);
    return kMargin + widest + kLabelGap + kTickLength;
}

void drawCells(Surface &surface, const MatrixScene &scene, const MatrixPlot::Layout &layout) {
    const std::size_t columns = layout.columns;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::span<const double> values = scene.columns[c];
        const double scale = MatrixPlot::columnScale(values);
        const float left = layout.columnLeft(c);
        const float right = layout.columnLeft(c + 1) + (c + 1 < columns ? kSeamOverlap : 0.0f);
        // Runs of one grey are one rectangle.
        std::size_t start = 0;
        while (start < layout.volumes) {
            const std::optional<float> grey = MatrixPlot::greyLevel(values[start], scale);
            std::size_t end = start + 1;
            while (end < layout.volumes && MatrixPlot::greyLevel(values[end], scale) == grey) ++end;
            const float top = layout.rowTop(start);
            const float bottom = layout.rowBottom(end - 1) - (end < layout.volumes ? kSeamOverlap : 0.0f);
            surface.setColor(grey ? Color::white(*grey) : kNonFiniteColor);
            surface.fillRect({left, bottom, right - left, top - bottom});
            start = end;
        }
    }
}

void drawVolumeLabels(Surface &surface, const MatrixPlot::Layout &layout, float textHeight) {
    if (layout.volumes == 0) return;
    const std::size_t step =
        volumeStep(static_cast<double>(layout.rowHeight()), static_cast<double>(textHeight) + kVolumeLabelGap);
    surface.setColor(Colors::tick);
    surface.startLabelSeries();
    for (std::size_t volume = 0; volume < layout.volumes; volume += step) {
        const float middle = (layout.rowTop(volume) + layout.rowBottom(volume)) / 2;
        const float tickEnd = layout.image.x;
        surface.strokeLine({tickEnd - kTickLength, middle}, {tickEnd, middle});
        const std::string text = volumeText(volume);
        const float width = static_cast<float>(surface.measureText(text).width);
        surface.drawText(text, {tickEnd - kTickLength - kLabelGap - width, middle - textHeight / 2});
    }
}

} // namespace

namespace MatrixPlot {

float Layout::rowTop(std::size_t volume) const {
    if (volumes == 0) return image.y + image.height;
    const double share = static_cast<double>(volume) / static_cast<double>(volumes);
    return static_cast<float>(static_cast<double>(image.y) + static_cast<double>(image.height) * (1.0 - share));
}

float Layout::columnLeft(std::size_t column) const {
    if (columns == 0) return image.x;
    const double share = static_cast<double>(column) / static_cast<double>(columns);
    return static_cast<float>(static_cast<double>(image.x) + static_cast<double>(image.width) * share);
}

std::optional<std::size_t> Layout::volumeAt(float y) const {
    if (volumes == 0 || std::isnan(y) || !(image.height > 0.0f)) return std::nullopt;
    const double fromTop = (static_cast<double>(image.y) + static_cast<double>(image.height) - static_cast<double>(y)) /
                           static_cast<double>(image.height) * static_cast<double>(volumes);
    if (!(fromTop >= 0.0)) return 0;
    if (fromTop >= static_cast<double>(volumes)) return volumes - 1;
    return static_cast<std::size_t>(fromTop);
}

double columnScale(std::span<const double> column) {
    double largest = 0.0;
    for (const double value : column)
        if (std::isfinite(value)) largest = std::max(largest, std::abs(value));
    return largest > 0.0 ? largest : 1.0;
}

std::optional<float> greyLevel(double value, double scale) {
    if (!std::isfinite(value)) return std::nullopt;
    const double scaled = std::clamp(value / scale, -1.0, 1.0);
    return static_cast<float>((scaled + 1.0) / 2.0);
}

Layout layoutOf(Surface &surface, const MatrixScene &scene, const ViewRect &bounds) {
    Layout layout;
    layout.volumes = scene.volumes;
    layout.columns = std::min(scene.names.size(), scene.columns.size());
    const float left = labelColumn(surface, scene.volumes);
    const float imageWidth = std::max(bounds.width - left - kMargin, 0.0f);
    const float columnWidth = layout.columns == 0 ? 0.0f : imageWidth / static_cast<float>(layout.columns);
    const std::size_t rows = rowsOf(placeNames(surface, scene.names, left, columnWidth, bounds.width));
    const float top = bounds.height - kMargin - static_cast<float>(rows) * lineHeight(surface) - kNameGap;
    layout.image = {left, kMargin, imageWidth, std::max(top - kMargin, 0.0f)};
    return layout;
}

Layout draw(Surface &surface, const MatrixScene &scene, const ViewRect &bounds) {
    const Layout layout = layoutOf(surface, scene, bounds);
    surface.setColor(Colors::white);
    surface.fillRect(bounds);
    surface.setColor(Colors::gray);
    surface.strokeRect(bounds);
    for (std::size_t c = 0; c < layout.columns; ++c)
        if (scene.columns[c].size() < layout.volumes) return layout; // a scene that does not hold together draws no cells
    drawCells(surface, scene, layout);
    surface.setColor(Colors::gray);
    surface.strokeRect(layout.image);

    const float textHeight = lineHeight(surface);
    const std::vector<PlacedName> names =
        placeNames(surface, scene.names, layout.image.x, layout.columnWidth(), bounds.width);
    surface.startLabelSeries();
    const float namesBase = layout.image.y + layout.image.height + kNameGap;
    for (std::size_t c = 0; c < layout.columns; ++c)
        surface.drawText(scene.names[c], {names[c].x, namesBase + static_cast<float>(names[c].row) * textHeight});
    drawVolumeLabels(surface, layout, textHeight);

    if (scene.markedVolume && *scene.markedVolume < layout.volumes) {
        const std::size_t volume = *scene.markedVolume;
        surface.setColor(kMarkColor);
        surface.strokeRect({layout.image.x, layout.rowBottom(volume), layout.image.width,
                            layout.rowTop(volume) - layout.rowBottom(volume)});
    }
    return layout;
}

} // namespace MatrixPlot
