#include "model/ScaledHrf.h"

#include "model/ContinuousHrf.h"

double ScaledHrf::at(double time) const { return scale * ContinuousHrf(parameters).hrf(time); }

std::vector<double> ScaledHrf::at(std::span<const double> times) const {
    const ContinuousHrf curve(parameters);
    std::vector<double> values;
    values.reserve(times.size());
    for (const double time : times) values.push_back(scale * curve.hrf(time));
    return values;
}
