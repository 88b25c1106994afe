#include "model/Parameter.h"
#include "model/HrfDerivatives.h"
#include "model/SinglePrecision.h"

#include <algorithm>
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
    const HRF shiftedModel = timeShiftedModel(model);
    const HRF widerModel = widerDispersionModel(model);
    // The copies keep the repetition time and kernel length, so the lists are
    // equally long. They are sampled a block at a time, side by side: three
    // whole lists would take 48 MB at the longest.
    const std::size_t count = model.listSize();
    SampledDerivatives derivatives;
    derivatives.time.resize(count);
    derivatives.dispersion.resize(count);
    std::vector<ResponseSample> shifted(std::min(count, HRF::kSampleBlock));
    std::vector<ResponseSample> wider(shifted.size());
    model.visitSamples([&](std::size_t first, std::span<const ResponseSample> samples) {
        const auto at = static_cast<std::int32_t>(first);
        shiftedModel.calculateSamples(at, std::span(shifted.data(), samples.size()));
        widerModel.calculateSamples(at, std::span(wider.data(), samples.size()));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            derivatives.time[first + i] = (samples[i].hrf - shifted[i].hrf) / kSingleTimeShift;
            derivatives.dispersion[first + i] = (samples[i].hrf - wider[i].hrf) / kSingleDispersionStep;
        }
    });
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
