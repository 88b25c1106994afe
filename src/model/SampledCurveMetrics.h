#pragma once

#include "model/ShapeMetrics.h"

#include <span>

// The shape of a curve known only at samples (a curve exported by another
// program, say): the metrics ShapeMetrics gives for the model, measured from
// the samples alone, over the samples' span (first to last time).
//
// - peak: the largest sample, moved to the vertex of the parabola through it
//   and its two neighbours. On the first or last sample it stays as sampled,
//   with edge Start or End: the curve may go on rising past that end. Absent
//   when no sample is above 0.
// - halfMaximum: where the curve, walking away from the peak on each side,
//   first goes below half the peak's value, interpolated linearly between the
//   samples on either side; absent when it does not on one side.
// - undershoot: the smallest sample after the peak's sample, only when it is
//   below 0, moved to its parabola's vertex like the peak (edge End, as
//   sampled, on the last sample).
// - zeroCrossing: where the curve first goes below 0 after the peak,
//   interpolated linearly.
// - area: the trapezoidal rule over all the samples.
//
// Accuracy on a smooth curve sampled every h seconds falls with h²: on the
// model's curves (the tests, h = 0.1 s and 0.01 s) times are within 0.1·h²
// seconds of the continuous curve's metrics, values and the area within
// 0.003·h² of the peak value. A parabola's vertex and the crossings and area
// of straight lines between the samples come out exact.
//
// Absent metrics say why in a few words, as ShapeMetrics does. Every metric is
// absent, with the same reason, when there are no samples, the times and values
// differ in number, a time or value is not finite, or the times do not strictly
// increase; metrics measured from the peak are absent when it is.
struct SampledCurveMetrics {
    Metric<CurvePoint> peak;
    Metric<HalfMaximum> halfMaximum;
    Metric<CurvePoint> undershoot;
    Metric<double> zeroCrossing;
    Metric<double> area;
};

// Measures the curve through (times[i], values[i]); linear in the sample count.
SampledCurveMetrics measureSampledCurve(std::span<const double> times, std::span<const double> values);
