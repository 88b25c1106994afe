#include "model/SamplingNotice.h"

#include "model/NumberText.h"
#include "model/Parameter.h"

#include <algorithm>
#include <cmath>

namespace {

std::string noSamplesReason(const HRF &model) {
    const float tr = model.tr();
    const float kernel = model.kernelLength();
    if (std::isnan(tr) && std::isnan(kernel)) return "the kernel length and the repetition time are not numbers";
    if (std::isnan(tr)) return "the repetition time is not a number";
    if (std::isnan(kernel)) return "the kernel length is not a number";
    const float quotient = kernel / tr;
    if (std::isnan(quotient)) {
        return kernel == 0.0f ? "the kernel length and the repetition time are both 0"
                              : "the kernel length and the repetition time are both infinite";
    }
    // Either sign: a quotient of 0 by 0 is told above, and by any other
    // kernel length it is no reason a person would recognise.
    if (tr == 0.0f) return "the repetition time is 0";
    if (kernel == 0.0f) return "the kernel length is 0";
    if (quotient < 0.0f) return "the kernel length and the repetition time have opposite signs";
    if (quotient < 1.0f) return "the kernel is shorter than one repetition time";
    // A count of 1 or more that the model still refuses is too large for it.
    return "the kernel would need 2^31 samples or more";
}

bool hasNaN(const ResponseSample &s) {
    return std::isnan(s.time) || std::isnan(s.response) || std::isnan(s.undershoot) || std::isnan(s.hrf);
}

bool isZero(const ResponseSample &s) { return s.response == 0.0f && s.undershoot == 0.0f && s.hrf == 0.0f; }

// "a response dispersion of 0", "an onset of 20 s", "an onset of inf".
std::string describe(const ParameterInfo &row, float value) {
    std::string text = std::string("aeiou").find(row.shortName.front()) == std::string::npos ? "a " : "an ";
    text += row.shortName;
    text += " of ";
    text += formatNumber(value);
    if (std::isfinite(value) && !row.unit.empty()) {
        text += ' ';
        text += row.unit;
    }
    return text;
}

std::string notANumberReason(const HRF &model, std::int32_t index) {
    std::string named;
    for (const ParameterInfo &row : kParameters) {
        HRF atDefault = model;
        atDefault.set(row.id, row.defaultValue);
        if (hasNaN(atDefault.sample(index))) continue;
        named += named.empty() ? ": " : " or ";
        named += describe(row, model.get(row.id));
    }
    return "some values are not numbers" + named;
}

} // namespace

std::optional<std::string> samplingNotice(const HRF &model, std::span<const ResponseSample> samples) {
    if (model.sampleCount() == 0) return noSamplesReason(model);

    const auto firstNaN = std::find_if(samples.begin(), samples.end(), hasNaN);
    if (firstNaN != samples.end())
        return notANumberReason(model, static_cast<std::int32_t>(firstNaN - samples.begin()));

    if (!samples.empty() && std::all_of(samples.begin(), samples.end(), isZero)) {
        // The time since the onset grows or shrinks with the index, so the
        // first and the last sample tell whether any lies after the onset.
        const auto last = static_cast<std::int32_t>(samples.size() - 1);
        if (!model.isAfterOnset(0) && !model.isAfterOnset(last))
            return "every sample is zero: the onset is at or past the kernel's last sample";
        return "every sample is zero: the curves vanish at every sampled time";
    }
    return std::nullopt;
}
