#include "model/Parameter.h"
#include "model/HrfDerivatives.h"
#include "model/SinglePrecision.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

constexpr float kSingleTimeShift = static_cast<float>(kTimeDerivativeShift);
constexpr float kSingleDispersionStep = static_cast<float>(kDispersionDerivativeStep);

float toSingle(double value) { return single_precision::nearest(value); }

} // namespace

GammaTerm spmDispersionStep(GammaTerm term, double step) {
    const double mean = term.delay / (term.dispersion * term.dispersion);
    const double dispersion = 1.0 / (1.0 / term.dispersion + step);
    return {mean * dispersion * dispersion, dispersion};
}

HRF timeShiftedModel(const HRF &model) {
    HRF shifted = model;
    shifted.set(Parameter::Onset, model.onset() + kSingleTimeShift);
    return shifted;
}

ParameterValues widerDispersionValues(const HRF &model) {
    const GammaTerm widened = spmDispersionStep({model.responseDelay(), model.responseDispersion()});
    ParameterValues values = parameterValues(model);
    values[parameterIndex(Parameter::ResponseDelay)] = widened.delay;
    values[parameterIndex(Parameter::ResponseDispersion)] = widened.dispersion;
    return values;
}

HRF widerDispersionModel(const HRF &model) {
    const GammaTerm widened = spmDispersionStep({model.responseDelay(), model.responseDispersion()});
    HRF wider = model;
    wider.set(Parameter::ResponseDelay, toSingle(widened.delay));
    wider.set(Parameter::ResponseDispersion, toSingle(widened.dispersion));
    return wider;
}

SampledDerivatives sampledDerivatives(const HRF &model) {
    const std::vector<ResponseSample> samples = model.calculateHRF();
    const std::vector<ResponseSample> shifted = timeShiftedModel(model).calculateHRF();
    const std::vector<ResponseSample> wider = widerDispersionModel(model).calculateHRF();
    SampledDerivatives derivatives;
    derivatives.time.reserve(samples.size());
    derivatives.dispersion.reserve(samples.size());
    // The copies keep the repetition time and kernel length, so the lists are equally long.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        derivatives.time.push_back((samples[i].hrf - shifted[i].hrf) / kSingleTimeShift);
        derivatives.dispersion.push_back((samples[i].hrf - wider[i].hrf) / kSingleDispersionStep);
    }
    return derivatives;
}

ContinuousDerivatives::ContinuousDerivatives(const HRF &model)
    : model_(model), shifted_(timeShiftedModel(model)), wider_(widerDispersionValues(model)) {}

ContinuousDerivativeSample ContinuousDerivatives::at(double time) const {
    const double hrf = model_.hrf(time);
    return {time, (hrf - shifted_.hrf(time)) / kTimeDerivativeShift,
            (hrf - wider_.hrf(time)) / kDispersionDerivativeStep};
}

void ContinuousDerivatives::evaluate(double firstTime, double step, std::span<ContinuousDerivativeSample> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = at(firstTime + static_cast<double>(i) * step);
}
