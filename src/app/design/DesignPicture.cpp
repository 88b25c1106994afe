/*
 * Turns a design result into what the plot layer draws, and into the text of the read-out. The
 * scene builders walk the result's conditions and matrix columns and hand a fresh scene to the
 * plot code at each draw, so nothing is kept between calls. The view on screen and the export
 * drawings go through the same builders; an export only leaves out the marked volume and adds a
 * frame with axis titles. Column order carries meaning throughout: a column's condition and its
 * line style are both worked out from its index.
 */
#include "app/design/DesignPicture.h"

#include "app/window/SampleMarksOf.h"
#include "plot/DesignPlot.h"
#include "plot/Readout.h"

#include <QCoreApplication>

#include <cstdio>
#include <iterator>
#include <utility>

namespace {

// Colours told apart by most readers, in colour and in greyscale, and apart
// from the grey of the axes (Okabe and Ito's palette).
constexpr Color kPalette[] = {
    {0.0f, 0.45f, 0.70f, 1.0f},  // blue
    {0.84f, 0.37f, 0.0f, 1.0f},  // vermilion
    {0.0f, 0.62f, 0.45f, 1.0f},  // bluish green
    {0.80f, 0.47f, 0.65f, 1.0f}, // reddish purple
    {0.90f, 0.62f, 0.0f, 1.0f},  // orange
    {0.34f, 0.71f, 0.91f, 1.0f}, // sky blue
};
// The regressors' run ends with a time label that stands on the picture's
// right edge: saved with titles, it keeps its room.
constexpr float kLastLabelRoom = 16.0f;

// How far a tint goes towards white.
constexpr float kTintTowardsWhite = 0.55f;

// The main regressor solid; the time and dispersion derivatives styled as
// the HRF plot styles its derivatives.
LineStyle styleOf(std::size_t place) {
    // Indexed by a column's position within its condition: 0 is solid, 1 dashed, 2 dash-dot, and a
    // position of 3 would wrap round to solid.
    constexpr LineStyle styles[] = {LineStyle::Solid, LineStyle::Dashed, LineStyle::DashDot};
    return styles[place % std::size(styles)];
}

} // namespace

namespace DesignPicture {

// With six colours, index 5 is sky blue and index 6 is blue again, so a seventh condition shares
// the first one's colour.
Color conditionColor(std::size_t index) { return kPalette[index % std::size(kPalette)]; }

Color tintOf(const Color &color) {
    // Moves a channel 55% of its distance to 1: 0 becomes 0.55, 0.45 becomes about 0.75, and 1
    // stays 1. A channel that starts between 0 and 1 stays there; alpha is left alone.
    auto towardsWhite = [](float c) { return c + (1.0f - c) * kTintTowardsWhite; };
    return {towardsWhite(color.red), towardsWhite(color.green), towardsWhite(color.blue), color.alpha};
}

DesignScene sceneOf(const DesignResult &result, SampleStyle samples, std::optional<std::size_t> markedVolume) {
    DesignScene scene;
    scene.runLength = result.runLength;
    scene.curveTimes = result.curveTimes;
    scene.volumeTimes = result.volumeTimes;
    scene.marks = sampleMarksOf(samples);
    scene.markedVolume = markedVolume;
    scene.runStarts = result.runStarts;
    // The design's own marks become the plot's.
    for (std::size_t c = 0; c < result.events.size(); ++c) {
        // The row takes its colour from the condition's index, the same source the regressors
        // below use, which is what ties an event row to its curves. The reference is used only
        // until the next row is added.
        DesignScene::EventRow &row = scene.rows.emplace_back(DesignScene::EventRow{conditionColor(c), {}});
        row.events.reserve(result.events[c].size());
        for (const DesignEventMark &event : result.events[c]) row.events.push_back({event.onset, event.duration});
    }
    // Both a divisor and a modulus below, so a zero count is read as one column per condition.
    const std::size_t perCondition = result.columnsPerCondition == 0 ? 1 : result.columnsPerCondition;
    // Stops at the shorter of the two lists, so a matrix column without a curve is left out of
    // this picture. The samples are indexed by the same k and need an entry for every column
    // drawn.
    for (std::size_t k = 0; k < result.matrix.columns.size() && k < result.curves.size(); ++k) {
        // Columns lie grouped by condition. With three per condition, column 4 gives 4 / 3 = 1,
        // the second condition, and 4 % 3 = 1, its dashed derivative.
        const Color color = conditionColor(k / perCondition);
        scene.regressors.push_back({result.matrix.columns[k].name, color, tintOf(color), styleOf(k % perCondition),
                                    result.curves[k], result.samples[k]});
    }
    return scene;
}

PlotGeometry draw(Surface &surface, const DesignResult &result, SampleStyle samples,
                  std::optional<std::size_t> markedVolume, const ViewRect &bounds) {
    return DesignPlot::draw(surface, sceneOf(result, samples, markedVolume), bounds);
}

MatrixScene matrixSceneOf(const DesignResult &result, std::optional<std::size_t> markedVolume) {
    MatrixScene scene;
    scene.volumes = result.matrix.times.size();
    scene.markedVolume = markedVolume;
    // Names and values are added in step, so one index means the same column in both lists.
    for (const DesignColumn &column : result.matrix.columns) {
        scene.names.push_back(column.name);
        scene.columns.emplace_back(column.values);
    }
    return scene;
}

PlotExport::Drawing drawingOf(std::shared_ptr<const DesignResult> result, SampleStyle samples, Figure figure,
                              const PlotExtras &extras) {
    // There is no QObject here to supply tr(), so the translation context is named by hand.
    auto title = [](const char *text) { return QCoreApplication::translate("DesignPicture", text).toStdString(); };
    const PlotExtras titlesOnly{extras.axisTitles, false};
    if (figure == Figure::Matrix) {
        // An export marks no volume: the read-out belongs to the pointer on screen.
        PlotExport::Drawing drawing = [result](Surface &surface, const ViewRect &bounds, double) {
            MatrixPlot::draw(surface, matrixSceneOf(*result, std::nullopt), bounds);
        };
        return PlotExport::framed(std::move(drawing), titlesOnly,
                                  {title("Regressors, each scaled to its largest magnitude"), title("Volume")});
    }
    // The sample style is captured by value, so a later change in the Lines box does not alter a
    // drawing already made.
    PlotExport::Drawing drawing = [result, samples](Surface &surface, const ViewRect &bounds, double) {
        draw(surface, *result, samples, std::nullopt, bounds);
    };
    return PlotExport::framed(std::move(drawing), titlesOnly, {title("Time (s)"), title("Regressor value")}, {},
                              kLastLabelRoom);
}

std::string readoutText(const DesignResult &result, std::size_t volume) {
    const DesignMatrix &matrix = result.matrix;
    // A volume past the end of the run gives an empty line instead of reading outside the columns,
    // each of which is expected to hold one value per volume.
    if (volume >= matrix.times.size()) return {};
    std::string text = Readout::timeText(static_cast<float>(matrix.times[volume]));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "  Volume: %zu", volume);
    text += buffer;
    for (const DesignColumn &column : matrix.columns) {
        // Only the number goes through the fixed buffer; the name is joined as a string, so its
        // length does not matter. Four significant digits are kept: 0.123456 reads 0.1235.
        std::snprintf(buffer, sizeof buffer, ": %0.4g", column.values[volume]);
        text += "  " + column.name + buffer;
    }
    return text;
}

} // namespace DesignPicture
