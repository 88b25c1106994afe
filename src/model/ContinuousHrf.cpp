#include "model/ContinuousHrf.h"

#include "model/HRF.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

GammaDensity densityOf(const ParameterValues &values, Parameter delay, Parameter dispersion) {
    const double rate = values[parameterIndex(dispersion)];
    return {values[parameterIndex(delay)] / rate, rate};
}

} // namespace

ContinuousHrf::ContinuousHrf(const HRF &model) : ContinuousHrf(parameterValues(model)) {}

ContinuousHrf::ContinuousHrf(const ParameterValues &values)
    : response_(densityOf(values, Parameter::ResponseDelay, Parameter::ResponseDispersion)),
      undershoot_(densityOf(values, Parameter::UndershootDelay, Parameter::UndershootDispersion)),
      onset_(values[parameterIndex(Parameter::Onset)]), ratio_(values[parameterIndex(Parameter::Ratio)]) {}

ContinuousSample ContinuousHrf::at(double time) const {
    ContinuousSample sample;
    sample.time = time;
    const double sinceOnset = time - onset_;
    if (sinceOnset > 0.0) {
        const double logSinceOnset = std::log(sinceOnset);
        sample.response = response_.atLog(sinceOnset, logSinceOnset);
        sample.undershoot = undershoot_.atLog(sinceOnset, logSinceOnset) / ratio_;
        sample.hrf = sample.response - sample.undershoot;
    } else if (std::isnan(sinceOnset)) {
        sample.response = sample.undershoot = sample.hrf = kNaN;
    }
    return sample;
}

void ContinuousHrf::evaluate(double firstTime, double step, std::span<ContinuousSample> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = at(firstTime + static_cast<double>(i) * step);
}

double ContinuousHrf::onsetLimit() const {
    const double response = response_.limitAtZero();
    const double undershoot = undershoot_.limitAtZero() / ratio_;
    if (!(std::isinf(response) && std::isinf(undershoot))) return response - undershoot;
    // Both terms rise without bound: the one with the smaller shape rises faster.
    if (response_.shape() < undershoot_.shape()) return response;
    if (undershoot_.shape() < response_.shape()) return -undershoot;
    // Equal shapes k: near the onset the HRF is (a − b) x^(k − 1) with these
    // coefficients; when they cancel, what is left vanishes like x^k.
    const double shape = response_.shape();
    const double leading = std::pow(response_.rate(), shape) - std::pow(undershoot_.rate(), shape) / ratio_;
    if (leading == 0.0) return 0.0;
    if (std::isnan(leading)) return kNaN;
    return leading > 0.0 ? response : -response;
}

double ContinuousHrf::area(double from, double to) const {
    return response_.massBetween(from - onset_, to - onset_) -
           undershoot_.massBetween(from - onset_, to - onset_) / ratio_;
}
