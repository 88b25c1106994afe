#pragma once

#include "model/ContinuousHrf.h"
#include "model/HRF.h"

#include <span>
#include <vector>

// The two derivatives SPM adds to the canonical HRF as basis functions, as
// finite differences of the model against modified copies of itself:
//
//   time derivative       = (HRF − HRF with the onset 1 s later) ÷ 1 s
//   dispersion derivative = (HRF − HRF with the response dispersion 0.01 larger) ÷ 0.01
//
// Both steps are applied to the single-precision parameters, so a parameter
// too large to change by its step (a dispersion above about 1.7e5, an onset
// above 1.7e7) gives a derivative of 0.
// The steps in seconds and in dispersion units. The single-precision
// derivatives apply and divide by their nearest floats, the continuous ones
// divide by these exact values.
inline constexpr double kTimeDerivativeShift = 1.0;
inline constexpr double kDispersionDerivativeStep = 0.01;

// The model with its onset moved by kTimeDerivativeShift, and with its
// response dispersion increased by kDispersionDerivativeStep.
HRF timeShiftedModel(const HRF &model);
HRF widerDispersionModel(const HRF &model);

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
// rounding. Values that are not finite come out as NaN or ±∞.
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
