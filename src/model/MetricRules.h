#pragma once

#include "model/ShapeMetrics.h"

#include <optional>
#include <string_view>

// Rules the metrics of the continuous curve (ShapeMetrics) and of a sampled
// one (SampledCurveMetrics) share. `Metrics` is either: a struct with peak,
// halfMaximum, undershoot and zeroCrossing members.

// The half maximum from the crossings found before and after the peak, or
// absent, with the reason for the side that has none.
inline Metric<HalfMaximum> halfMaximumOf(std::optional<double> start, std::optional<double> end,
                                         std::string_view noRise, std::string_view noFall) {
    if (!start) return Metric<HalfMaximum>::absent(noRise);
    if (!end) return Metric<HalfMaximum>::absent(noFall);
    return {HalfMaximum{*start, *end}, {}};
}

// With the peak on the curve's end nothing comes after it: the undershoot
// and the zero crossing are absent, for `reason`. Returns whether they were.
template <typename Metrics> bool nothingAfterAnEndPeak(Metrics &metrics, std::string_view reason) {
    if (metrics.peak->edge != KernelEdge::End) return false;
    metrics.undershoot = Metric<CurvePoint>::absent(reason);
    metrics.zeroCrossing = Metric<double>::absent(reason);
    return true;
}

// Whatever is measured from the peak has no value without one, for the same reason.
template <typename Metrics> void absentWithoutPeak(Metrics &metrics) {
    if (metrics.peak) return;
    metrics.halfMaximum = Metric<HalfMaximum>::absent(metrics.peak.missing);
    metrics.undershoot = Metric<CurvePoint>::absent(metrics.peak.missing);
    metrics.zeroCrossing = Metric<double>::absent(metrics.peak.missing);
}
