#pragma once

#include "plot/Surface.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The design matrix as an image, as SPM and nilearn show one: a cell per
// volume (down) and column (across), its grey the value divided by the
// column's largest magnitude, from black at -1 through mid grey at 0 to white
// at 1, so that a column of small values (a derivative) shows as plainly as
// one of large (a long block). The column names stand above their columns,
// the volumes' numbers on the left. The values are the matrix's own, in
// double precision; the plot layer knows nothing of where they come from.
struct MatrixScene {
    std::vector<std::string> names;
    // One per name, each `volumes` long.
    std::vector<std::span<const double>> columns;
    std::size_t volumes = 0;
    // The volume the read-out describes: its row outlined across the image.
    std::optional<std::size_t> markedVolume;
};

namespace MatrixPlot {

// Where the cells lie in the bounds drawn into: the image's rectangle, with
// volume 0's row at its top.
struct Layout {
    ViewRect image;
    std::size_t volumes = 0;
    std::size_t columns = 0;

    float rowHeight() const { return volumes == 0 ? 0.0f : image.height / static_cast<float>(volumes); }
    float columnWidth() const { return columns == 0 ? 0.0f : image.width / static_cast<float>(columns); }
    // The top and bottom edge of a volume's row.
    float rowTop(std::size_t volume) const;
    float rowBottom(std::size_t volume) const { return rowTop(volume + 1); }
    float columnLeft(std::size_t column) const;
    // The volume whose row holds the height y; the nearest row's above or
    // below the image; nothing for no volumes or a y that is not a number.
    std::optional<std::size_t> volumeAt(float y) const;
};

// What a column's values are divided by for display: its largest finite
// magnitude, or 1 for a column of zeros (which then shows mid grey).
double columnScale(std::span<const double> column);

// The grey level, from 0 (black) to 1 (white), of a value in a column of
// that scale; nothing for a value that is not a finite number (drawn red).
std::optional<float> greyLevel(double value, double scale);

// The layout of the scene in bounds: the names' rows above, the volumes'
// labels on the left, the image in what is left.
Layout layoutOf(Surface &surface, const MatrixScene &scene, const ViewRect &bounds);

// Draws the scene into bounds (lower-left corner at the origin): white
// background, grey frame, the cells, the names and the volume labels, the
// marked volume's row. Returns the layout drawn with, which the read-out's
// hit test uses.
Layout draw(Surface &surface, const MatrixScene &scene, const ViewRect &bounds);

} // namespace MatrixPlot
