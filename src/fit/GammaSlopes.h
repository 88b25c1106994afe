#pragma once

#include "model/GammaDensity.h"

// The parts of a gamma term's derivatives that do not depend on the time, for
// a term written as the model writes it: shape = delay ÷ dispersion and
// rate = dispersion. With
//     log g = shape·log(rate) − log Γ(shape) + (shape − 1)·log(x) − rate·x,
// ∂log g/∂shape = log(rate) − ψ(shape) + log(x) and ∂log g/∂rate = shape/rate − x.
struct GammaSlopes {
    double shape;
    double rate;
    double shapeSlopeBase; // log(rate) − ψ(shape)

    explicit GammaSlopes(const GammaDensity &density);

    // ∂log g/∂log(shape) and ∂log g/∂log(rate) at x: relative changes.
    double logShapeSlope(double logX) const { return shape * (shapeSlopeBase + logX); }
    double logRateSlope(double x) const { return shape - rate * x; }
    // ∂log g/∂delay and ∂log g/∂dispersion at x.
    double delaySlope(double logX) const { return (shapeSlopeBase + logX) / rate; }
    double dispersionSlope(double x, double logX) const {
        return -shape * (shapeSlopeBase + logX) / rate + shape / rate - x;
    }
    // ∂log g/∂x.
    double variateSlope(double x) const { return (shape - 1.0) / x - rate; }
};
