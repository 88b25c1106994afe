#pragma once

#include <string>

class HRF;

// The closest single gamma to the model's double-gamma HRF, for the packages
// whose own HRF is one gamma density (AFNI's GAM(p,q), FSL FEAT's "Gamma"):
// what they can draw of this curve, and how far it stays from it.

// A gamma density of this shape and rate (1 ÷ scale) that starts at `start`:
//     g(t) = rate^shape · (t − start)^(shape − 1) · e^(−rate·(t − start)) / Γ(shape)
// for t > start, 0 before.
struct SingleGamma {
    double shape = 0.0;
    double rate = 0.0;
    double start = 0.0;
};

// How closely amplitude × g matches the model's continuous HRF (ContinuousHrf,
// double precision) over its kernel, from 0 to the kernel length: on an even
// grid of OneGammaGrid points with the amplitude that fits best in least
// squares.
struct OneGammaMatch {
    // Empty when the match was measured; otherwise why not, in one line, and
    // the numbers are NaN.
    std::string error;
    double amplitude = 0.0;
    // The root mean square of the difference over the grid (so over the
    // kernel), and its largest magnitude, each in percent of the HRF's
    // largest magnitude.
    double rmsPercent = 0.0;
    double largestPercent = 0.0;
};

// The grid the match is measured and the fit made on: points kStep apart from
// 0 to the kernel length, both included, and never more than kMaxPoints (a
// longer kernel has them further apart). A kernel on which the HRF shows on
// fewer than kMinVisiblePoints of them (at kVisibleFraction of its peak or
// more) is too long for the grid, and nothing is fitted.
struct OneGammaGrid {
    static constexpr double kStep = 0.05;
    static constexpr int kMaxPoints = 1001;
    static constexpr int kMinVisiblePoints = 10;
    static constexpr double kVisibleFraction = 0.01;
};

// Where the gamma may start.
struct OneGammaOptions {
    // false: at the model's onset (a package that takes the onset in the
    // stimulus times); true: wherever fits best (a package with a phase).
    bool freeStart = false;
    // A free start lands on a whole number of 1 ÷ this many seconds, k ÷ n
    // to the double nearest (FEAT moves its convolution in steps of 1/20 s);
    // 0 for anywhere.
    double startStepsPerSecond = 0.0;
};

struct OneGammaFit {
    // Empty when a closest gamma was found; otherwise why not, in one line
    // ("the HRF is not a finite number at 0.05 s", "the search did not settle
    // within 100 iterations"), and the numbers describe nothing.
    std::string error;
    SingleGamma gamma;
    OneGammaMatch match;
    // The minimiser's iterations along the chain of runs that gave the gamma.
    int iterations = 0;
};

// The single gamma closest to the model's HRF in least squares over the
// grid, with a free amplitude of either sign and a shape from 1 (at most a
// finite jump at the start) to kMaxOneGammaShape.
//
// Levenberg–Marquardt (GSL, OneGammaProblem) on at most about 128 of the
// grid's points: started at the onset, from the model's response term and
// from the gamma with the mean and variance of the HRF's main lobe; with a
// free start, from the best of those with the start free, then with the
// start rounded to its step; then one run on every point of the grid. Each of
// those at most five runs stops after kMaxOneGammaIterations, so any model,
// however extreme, takes a bounded time: about a millisecond at the defaults
// (bench/FitBenchmark.cpp).
inline constexpr double kMaxOneGammaShape = 1e4;
inline constexpr int kMaxOneGammaIterations = 100;
OneGammaFit closestOneGamma(const HRF &model, const OneGammaOptions &options = {});

// How closely this gamma matches the model's HRF: for numbers as a package
// prints them, rounded from the fit's.
OneGammaMatch oneGammaMatch(const HRF &model, const SingleGamma &gamma);
