#pragma once

#include "fit/LevenbergMarquardt.h"
#include "fit/OneGammaFit.h"

#include <span>
#include <vector>

// The least-squares problem of matching amplitude × g(t) (a SingleGamma) to
// a curve's values y at its times, with the amplitude projected out
// (VariableProjection): x = [log shape, log rate] and, when the start is
// free, the start as a third; otherwise the start stays where it was given.
//
// Outside the shapes 1 to kMaxOneGammaShape, and where g is 0 at every time
// or not finite, the amplitude is 0 and the residuals are −y, the largest any
// projection gives, so the minimiser turns the step down; there is no
// Jacobian there.
//
// The times and values are not copied and must outlive the problem; it keeps
// scratch space, so one problem serves one thread.
class OneGammaProblem {
public:
    OneGammaProblem(std::span<const double> times, std::span<const double> values, bool freeStart,
                    double fixedStart);

    std::size_t parameterCount() const { return freeStart_ ? 3 : 2; }
    std::vector<double> toX(const SingleGamma &gamma) const;
    SingleGamma toGamma(std::span<const double> x) const;

    // The best amplitude at x (0 outside the search region), and the residuals there.
    double amplitude(std::span<const double> x) const;
    void residuals(std::span<const double> x, std::span<double> f) const;
    bool jacobian(std::span<const double> x, std::span<double> jacobian) const;

    // The problem for LevenbergMarquardt; refers to this object.
    LeastSquaresProblem leastSquares() const;

private:
    // g at every time into model_; the best amplitude, or 0.
    double evaluate(std::span<const double> x) const;

    std::span<const double> times_;
    std::span<const double> values_;
    bool freeStart_;
    double fixedStart_;
    mutable std::vector<double> model_;
};
