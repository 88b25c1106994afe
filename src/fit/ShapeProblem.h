#pragma once

#include "model/ContinuousHrf.h"
#include "fit/LevenbergMarquardt.h"
#include "model/Parameter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

// How a fit moves one of the curve's shape parameters: the onset as it is, the
// delays, dispersions and the ratio by their logarithms, so that they stay
// positive and a step of the fit is a relative change of them.
struct FittedParameter {
    Parameter id;
    bool logarithmic;
};

// The parameters a fit determines, in the order the fit holds them. The
// repetition time and the kernel length do not shape the curve.
inline constexpr std::array<FittedParameter, 6> kFittedParameters = {{
    {Parameter::Onset, false},
    {Parameter::ResponseDelay, true},
    {Parameter::ResponseDispersion, true},
    {Parameter::UndershootDelay, true},
    {Parameter::UndershootDispersion, true},
    {Parameter::Ratio, true},
}};

// The ratio comes last (ShapeProblem::screen relies on it).
static_assert(kFittedParameters.back().id == Parameter::Ratio);

// A point of the fit: kFittedParameters' values as the fit moves them.
using ShapeVector = std::array<double, kFittedParameters.size()>;
// Which of kFittedParameters a fit holds fixed (true), in their order.
using HeldParameters = std::array<bool, kFittedParameters.size()>;

// The least-squares problem of matching scale × the model's HRF m(t; x)
// (ContinuousHrf, double precision) to a curve's values y at its times, with
// the scale projected out: at each x the scale is the best one,
// c(x) = m·y ÷ m·m, and the residuals are f = c·m − y (variable projection).
// The Jacobian is the exact one of these projected residuals, from the gamma
// densities' derivatives in their shape, rate and variate.
//
// The search stays among curves shaped like an HRF (withinSearchRegion):
// - the undershoot term peaking no earlier than the response term, so that a
//   curve with a dip first is matched only as an HRF inverted as a whole (a
//   negative scale, and then only while the response's dip stays the
//   largest swing), never as an HRF whose terms swapped places;
// - a ratio from kRatioRange's 0.5 (the lowest the window's stepper offers:
//   an undershoot with twice the response's area) up to 1000, where a curve
//   without an undershoot takes it;
// - each term's shape (delay ÷ dispersion) from 1, below which the HRF rises
//   without bound at the onset, to 1000, a narrow spike: a term not needed
//   elsewhere would otherwise drift there for hundreds of steps (a Gaussian
//   bump, a gamma of infinite shape, took twice as long to fit without it).
// Outside it, and where the model is 0 at every time or not finite, the scale
// is 0 and the residuals are −y, the largest any projection gives, so the
// minimiser turns the step down; there is no Jacobian there.
//
// Parameters can be held: the problem then has fewer unknowns (freeCount()),
// and every x it takes holds the free ones only, in kFittedParameters' order;
// the held ones keep the values of the point given at construction.
//
// The times and values are not copied and must outlive the problem. The
// problem keeps scratch space: one problem serves one thread.
class ShapeProblem {
public:
    ShapeProblem(std::span<const double> times, std::span<const double> values, const HeldParameters &held = {},
                 const ShapeVector &heldAt = {});

    // How many parameters the fit moves, and between its x and a whole point.
    std::size_t freeCount() const { return free_.size(); }
    // Whether kFittedParameters[j] is fitted.
    bool isFree(std::size_t j) const { return std::find(free_.begin(), free_.end(), j) != free_.end(); }
    ShapeVector expanded(std::span<const double> x) const;
    std::vector<double> reduced(const ShapeVector &point) const;

    // Between a fit's point and the parameters it stands for. Parameters the
    // fit does not move (repetition time, kernel length) come out NaN.
    static ShapeVector toShape(const ParameterValues &values);
    static ParameterValues toValues(std::span<const double> x);

    struct Range {
        double low;
        double high;
    };
    static constexpr Range kRatioRange{0.5, 1000.0};
    static constexpr Range kShapeRange{1.0, 1000.0};
    // Whether the parameters' curve is one the search may visit (the scale aside).
    static bool withinSearchRegion(const ParameterValues &values);

    std::size_t size() const { return times_.size(); }

    // The best scale c(x), of either sign (0 outside the search region), and
    // the residuals there.
    double scale(std::span<const double> x) const;
    void residuals(std::span<const double> x, std::span<double> f) const;
    // ∂f_i/∂x_j over the free parameters, row-major; false where the model is
    // 0 everywhere or not finite.
    bool jacobian(std::span<const double> x, std::span<double> jacobian) const;
    // ‖f(x)‖².
    double cost(std::span<const double> x) const;

    // A start for the fit from each guess of the other parameters (held ones
    // replaced by their values): the ratio that fits best when the two gamma
    // terms' amplitudes are both free (the guess's own ratio is not used
    // unless the ratio is held), and the cost of that two-amplitude fit,
    // to rank starts by; one pass over the curve, with the gamma terms that
    // guesses share worked out once. A curve that fits better
    // without an undershoot gets kNoUndershootRatio. A start outside the search
    // region costs y·y, the most there is.
    static constexpr double kNoUndershootRatio = kRatioRange.high;
    struct Start {
        ShapeVector x;
        double cost;
    };
    std::vector<Start> screen(std::span<const ParameterValues> guesses) const;

    // The problem for LevenbergMarquardt; refers to this object.
    LeastSquaresProblem leastSquares() const;

private:
    // The model at every time into samples_ and its HRF into model_; the
    // best scale, or 0 outside the search region or where the model is degenerate.
    double modelScaleAt(std::span<const double> x) const;
    // The best scale for the model's values at the times (0 where it would
    // turn the model over), and the cost of that scale.
    double scaleFor(std::span<const double> model) const;
    double costFor(double scale, std::span<const double> model) const;
    // The same, kept for the last point: the minimiser asks for the Jacobian
    // where it has just taken the residuals.
    double projectedScale(std::span<const double> x) const;

    std::span<const double> times_;
    std::span<const double> values_;
    // Indices into kFittedParameters of the free parameters, and the whole
    // point whose held entries stand.
    std::vector<std::size_t> free_;
    ShapeVector heldAt_;
    mutable std::vector<double> model_;
    mutable std::vector<ContinuousSample> samples_;
    // The point samples_ and model_ hold (empty before the first), and its scale.
    mutable std::vector<double> modelAt_;
    mutable double modelScale_ = 0.0;
};
