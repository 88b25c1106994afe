#include "design/HrfKernels.h"

#include "model/ContinuousHrf.h"
#include "model/HrfDerivatives.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using Term = RegressorKernel::Term;

double valueOf(const ParameterValues &values, Parameter parameter) { return values[parameterIndex(parameter)]; }

// The response and undershoot terms of a model, with the weights given.
void addHrfTerms(std::vector<Term> &terms, const ContinuousHrf &hrf, double responseWeight, double undershootWeight) {
    terms.push_back({hrf.responseDensity(), hrf.onset(), responseWeight});
    if (undershootWeight != 0.0) terms.push_back({hrf.undershootDensity(), hrf.onset(), undershootWeight});
}

struct Scaled {
    double factor = 1.0; // what each term of the HRF is multiplied by
    std::string error;
};

Scaled scaleOf(const ContinuousHrf &hrf, double length, HrfScale scale, const char *what) {
    if (scale == HrfScale::None) return {};
    const double area = hrf.area(0.0, length);
    if (!(area > 0.0 && std::isfinite(area)))
        return {0.0, std::string("the area of ") + what + " over the kernel is not a positive number, so it "
                     "cannot be scaled to unit area; use the scale \"none\""};
    return {1.0 / area, {}};
}

KernelBuild hrfKernel(const ParameterValues &values, double length, HrfScale scale) {
    const ContinuousHrf hrf(values);
    const Scaled scaled = scaleOf(hrf, length, scale, "the HRF");
    if (!scaled.error.empty()) return {std::nullopt, scaled.error};
    const double ratio = valueOf(values, Parameter::Ratio);
    std::vector<Term> terms;
    addHrfTerms(terms, hrf, scaled.factor, -scaled.factor / ratio);
    return {RegressorKernel(std::move(terms), length), {}};
}

KernelBuild timeDerivativeKernel(const ParameterValues &values, double length, HrfScale scale) {
    ParameterValues shiftedValues = values;
    shiftedValues[parameterIndex(Parameter::Onset)] += kTimeDerivativeShift;
    const ContinuousHrf hrf(values);
    const ContinuousHrf shifted(shiftedValues);
    const Scaled scaled = scaleOf(hrf, length, scale, "the HRF");
    if (!scaled.error.empty()) return {std::nullopt, scaled.error};
    const Scaled shiftedScale = scaleOf(shifted, length, scale, "the HRF 1 s later");
    if (!shiftedScale.error.empty()) return {std::nullopt, shiftedScale.error};
    const double ratio = valueOf(values, Parameter::Ratio);
    const double a = scaled.factor / kTimeDerivativeShift;
    const double b = shiftedScale.factor / kTimeDerivativeShift;
    std::vector<Term> terms;
    addHrfTerms(terms, hrf, a, -a / ratio);
    addHrfTerms(terms, shifted, -b, b / ratio);
    return {RegressorKernel(std::move(terms), length), {}};
}

KernelBuild dispersionDerivativeKernel(const ParameterValues &values, double length, HrfScale scale) {
    const ContinuousHrf hrf(values);
    const ContinuousHrf wider(spmWiderDispersion(values));
    const Scaled scaled = scaleOf(hrf, length, scale, "the HRF");
    if (!scaled.error.empty()) return {std::nullopt, scaled.error};
    const Scaled widerScale = scaleOf(wider, length, scale, "the HRF of wider dispersion");
    if (!widerScale.error.empty()) return {std::nullopt, widerScale.error};
    // The two HRFs share their undershoot: its weight is (1/A − 1/A′) ÷ ratio,
    // with A′ − A the difference of the responses' masses over the kernel
    // alone. Each mass is near 1, so it is formed from the small tails the
    // two lose, beyond the kernel's end and before its start, not as a
    // difference of two nearly equal masses.
    double undershootWeight = 0.0;
    if (scale == HrfScale::Area) {
        const double onset = hrf.onset();
        const GammaDensity &narrow = hrf.responseDensity();
        const GammaDensity &wide = wider.responseDensity();
        const double responseGain = (narrow.massAbove(length - onset) - wide.massAbove(length - onset)) +
                                    (narrow.massBetween(0.0, -onset) - wide.massBetween(0.0, -onset));
        undershootWeight = -(responseGain * scaled.factor * widerScale.factor) / valueOf(values, Parameter::Ratio);
    }
    const double step = kDispersionDerivativeStep;
    std::vector<Term> terms;
    terms.push_back({hrf.responseDensity(), hrf.onset(), scaled.factor / step});
    terms.push_back({wider.responseDensity(), wider.onset(), -widerScale.factor / step});
    if (undershootWeight != 0.0) terms.push_back({hrf.undershootDensity(), hrf.onset(), undershootWeight / step});
    return {RegressorKernel(std::move(terms), length), {}};
}

} // namespace

ParameterValues spmWiderDispersion(const ParameterValues &values) {
    ParameterValues wider = values;
    const GammaTerm term = spmDispersionStep({valueOf(values, Parameter::ResponseDelay),
                                              valueOf(values, Parameter::ResponseDispersion)});
    wider[parameterIndex(Parameter::ResponseDelay)] = term.delay;
    wider[parameterIndex(Parameter::ResponseDispersion)] = term.dispersion;
    return wider;
}

KernelBuild buildKernel(const ParameterValues &values, KernelKind kind, HrfScale scale) {
    const double length = valueOf(values, Parameter::KernelLength);
    switch (kind) {
    case KernelKind::Hrf: return hrfKernel(values, length, scale);
    case KernelKind::TimeDerivative: return timeDerivativeKernel(values, length, scale);
    case KernelKind::DispersionDerivative: return dispersionDerivativeKernel(values, length, scale);
    }
    return {std::nullopt, "unknown kernel"};
}
