#pragma once

#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/Parameter.h"

#include <span>
#include <vector>

// The two derivatives SPM adds to the canonical HRF as basis functions, as
// finite differences of the model against modified copies of itself:
//
//   time derivative       = (HRF − HRF with the onset 1 s later) ÷ 1 s
//   dispersion derivative = (HRF − HRF with SPM's p3 0.01 larger) ÷ 0.01
//
// SPM steps its p3, the response term's scale (1 ÷ the response dispersion),
// and keeps its p1, the term's mean (delay ÷ dispersion²): the curve widens
// about the same mean. Stepping the dispersion (a rate) with the delay kept
// would move the mean as well, and give a curve nearly equal to the time
// derivative, which adds almost nothing as a basis function.
//
// Both steps are applied to the single-precision parameters, so a parameter
// too large to change by its step (a dispersion above about 1.7e5, an onset
// above 1.7e7) gives a derivative of 0.
// The steps in seconds and in dispersion units. The single-precision
// derivatives apply and divide by their nearest floats, the continuous ones
// divide by these exact values.
inline constexpr double kTimeDerivativeShift = 1.0;
inline constexpr double kDispersionDerivativeStep = 0.01;

// A gamma term's delay and dispersion, as this model writes them (shape
// delay ÷ dispersion, rate dispersion), in double precision.
struct GammaTerm {
    double delay = 0.0;
    double dispersion = 0.0;
};

// SPM's dispersion step in this model's terms: the scale 1 ÷ dispersion grows
// by step and the mean delay ÷ dispersion² stays, so
//   dispersion′ = 1 ÷ (1 ÷ dispersion + step),  delay′ = (delay ÷ dispersion²) · dispersion′².
// Anything that builds SPM's dispersion derivative (the regressors too) takes
// its widened term from here. A dispersion of 0 gives a NaN delay.
GammaTerm spmDispersionStep(GammaTerm term, double step = kDispersionDerivativeStep);

// The model with its onset moved by kTimeDerivativeShift, and with its
// response term widened by spmDispersionStep (each value rounded to single
// precision; beyond its range it becomes an infinity).
HRF timeShiftedModel(const HRF &model);
HRF widerDispersionModel(const HRF &model);
// The same widened parameters unrounded, for the continuous derivative.
ParameterValues widerDispersionValues(const HRF &model);

// The derivatives at the samples, in single precision, from calculateHRF() of
// the model and of its modified copies: one value per sample, the same length
// as calculateHRF() and lined up with it sample for sample.
struct SampledDerivatives {
    std::vector<float> time;
    std::vector<float> dispersion;
};
SampledDerivatives sampledDerivatives(const HRF &model);

// One point of both derivatives on the continuous curves (double precision).
struct ContinuousDerivativeSample {
    double time = 0.0;
    double timeDerivative = 0.0;
    double dispersionDerivative = 0.0;
};

// The derivatives at any time, for drawing: the same differences, of the
// continuous curves (ContinuousHrf) of the same modified copies, so at a
// sample's time they agree with sampledDerivatives() to single-precision
// rounding (the continuous one widens the response term in double precision,
// without rounding it). Values that are not finite come out as NaN or ±∞.
class ContinuousDerivatives {
public:
    explicit ContinuousDerivatives(const HRF &model);

    ContinuousDerivativeSample at(double time) const;
    // out[i] = at(firstTime + i · step); about three times the cost of
    // ContinuousHrf::evaluate.
    void evaluate(double firstTime, double step, std::span<ContinuousDerivativeSample> out) const;

private:
    ContinuousHrf model_;
    ContinuousHrf shifted_;
    ContinuousHrf wider_;
};
