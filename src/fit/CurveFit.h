#pragma once

#include "model/HRF.h"
#include "model/Parameter.h"

#include <span>
#include <string>
#include <vector>

// What a fit of the model to a curve found.
//
// On success `error` is empty: the fit converged and scale × the model's HRF
// matches the curve to an RMS residual of at most kMaxRelativeRmse of the
// curve's peak. Otherwise `error` says why, in a sentence for the user, and:
// - for a curve that was refused (too few points, times that do not increase,
//   a value that is not a number…) nothing was fitted: the six shape
//   parameters, the scale and the rmse are NaN;
// - for a fit that leaves too large a residual or did not converge, the
//   numbers are those of the best point reached, for inspection; they do not
//   describe the curve;
// - for a fit that reproduces the curve with parameters the curve does not
//   determine (`undetermined`), the numbers are that fit's; other numbers
//   would reproduce it as well, so they are no match either.
struct FitResult {
    std::string error;
    bool succeeded() const { return error.empty(); }
    // What was refused before anything was fitted, if anything: then the
    // input is at fault, not the model.
    enum class Refusal { None, Curve, Holds };
    Refusal refused = Refusal::None;

    // The fitted parameters in double precision, in the parameter table's order:
    // the six that shape the curve, the kernel length (the curve's last time,
    // as a float) and the repetition time (the default, which the fit does not touch).
    ParameterValues values{};
    // The same as the model holds them: the six shape parameters rounded to
    // single precision, the kernel length the smallest float not below the
    // curve's last time, and the default repetition time.
    HRF model;
    // The amplitude: the curve ≈ scale × the model's HRF. Other programs
    // normalise their curves (to a sum or a peak of 1), so it is rarely 1.
    double scale = 0.0;
    // √(mean squared residual) ÷ max |value|.
    double rmse = 0.0;
    // The minimiser's iterations along the chain of runs (exploring, refining,
    // polishing) that gave the result.
    int iterations = 0;
    // Whether the last run of that chain converged.
    bool converged = false;
    // Whether the fit reproduces the curve (its residual within
    // kMaxRelativeRmse, converged) with parameters the curve does not
    // determine; `error` then says which and why.
    bool undetermined = false;
    // The standard error of each fitted shape parameter, in its own unit:
    // √(s² · (JᵀJ)⁻¹) from the Jacobian J of the residuals at the solution
    // (the scale projected out), with s² = ‖f‖² ÷ degreesOfFreedom, taken
    // through the logarithm for the parameters fitted by it. NaN for the
    // parameters not fitted (the kernel length, the repetition time, a held
    // parameter) and where J does not determine them.
    ParameterValues errors{};
    // The points less the fitted numbers: the free shape parameters and the scale.
    int degreesOfFreedom = 0;
};

// What a fit may not move: the shape parameters held at their values in
// heldAt. Any of the six shape parameters; the others are never fitted.
struct FitOptions {
    std::vector<Parameter> held;
    HRF heldAt;
};

// A fit whose relative RMS residual exceeds this is not a match.
inline constexpr double kMaxRelativeRmse = 0.1;
// Nor is one whose parameters the curve does not determine: a shape
// parameter (delay, dispersion, ratio) whose standard error exceeds its
// value, an onset whose standard error exceeds the curve's span, or a free
// parameter without one; or two gamma terms that nearly cancel, the response
// term alone (times the scale) exceeding the curve's largest magnitude by
// more than this factor at the curve's times. An HRF's own terms overlap
// only partly: the canonical's response term is 1.03 times its peak.
inline constexpr double kMaxTermCancellation = 20.0;
// Seven numbers are fitted (six shape parameters and the scale); fewer points
// than that cannot determine them.
inline constexpr std::size_t kMinFitPoints = 7;

// Finds the onset, the response and undershoot delays and dispersions, the
// ratio (those not held by the options) and the scale, of either sign (an
// HRF upside down is an HRF with a negative scale), for which scale × the model's continuous HRF
// (ContinuousHrf, double precision) best matches the curve through
// (times[i], values[i]) in least squares.
//
// The curve needs at least kMinFitPoints points, finite times that strictly
// increase with the last after 0 and within single precision, finite values,
// and a value that is not 0; otherwise it is refused.
//
// The scale is solved for exactly at every step (variable projection); the six
// parameters by Levenberg–Marquardt (GSL) among curves shaped like an HRF
// (ShapeProblem): the undershoot peaking no earlier than the response, a
// ratio from 0.5 to 1000, each term's shape (delay ÷ dispersion) from 1 to
// 1000. What comes back is always such a curve, and a step or a constant does
// not pass for one. Held parameters outside that region are refused.
//
// The starts: the defaults, and a grid of onsets and gamma shapes whose delays
// and dispersions put the response's peak at the curve's peak and the
// undershoot's at the curve's lowest point after it or at a few lags after the
// peak (SampledCurveMetrics). A curve that one of them leads to exactly, as
// closely as its values hold it, ends the search early: to 1e-10 of its peak,
// or to 2^-24 when every value is a float or reads back from a float's nine
// significant digits (single-precision values round the curve itself by that
// much). The starts of each stage of the search are shared with a second
// thread; the result is the one a single thread gives, whatever the timing.
//
// What the samples determine: for a curve the model draws, the residual falls
// to the rounding of the values (1e-13 of the peak, typically). The parameters
// come back to 1e-8 of their values when both terms show: the undershoot
// peaking at least 5 s after the response and 5 s before the curve ends,
// samples at most 1 s apart. With fewer samples (2 s apart over 32 s: 17
// points for 7 numbers) or terms that overlap, other parameters reproduce the
// samples nearly as closely (to 1e-4 of the peak) and may differ by tens of
// percent.
//
// A fit that reproduces the curve with parameters it does not determine
// (see kMaxTermCancellation) fails with `undetermined` set: a curve with its
// onset at 2 s fitted with the onset held at 0, for one, is matched by two
// nearly equal gammas cancelling each other, a curve of no use as an HRF.
//
// A curve the best starts cannot bring within twice kMaxRelativeRmse after a
// few dozen iterations is no HRF, and the search stops there: its rmse is that
// of the closest fit found, an upper bound.
//
// Takes a few milliseconds for a few hundred points of an HRF, a few tens for
// a curve that is none (bench/FitBenchmark.cpp).
FitResult fitCurve(std::span<const double> times, std::span<const double> values, const FitOptions &options = {});
