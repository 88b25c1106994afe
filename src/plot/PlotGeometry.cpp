#include "plot/PlotGeometry.h"

namespace {

// Ordered, strict comparisons: a NaN never widens the extent.
void include(float value, float &maxY, float &minY) {
    if (value > maxY) maxY = value;
    if (value < minY) minY = value;
}

} // namespace

PlotGeometry PlotGeometry::fit(std::span<const ResponseSample> samples, float kernelLength, float width,
                               float height, Extent extra) {
    PlotGeometry g;
    include(extra.max, g.maxY, g.minY);
    include(extra.min, g.maxY, g.minY);
    for (const ResponseSample &sample : samples) {
        include(sample.response, g.maxY, g.minY);
        include(-sample.undershoot, g.maxY, g.minY);
        include(sample.hrf, g.maxY, g.minY);
    }
    g.rangeX = kernelLength;
    g.rangeY = g.maxY - g.minY;
    g.scaleX = (width - kHorizontalMargin) / g.rangeX;
    g.scaleY = (height - kVerticalMargin) / g.rangeY;
    return g;
}
