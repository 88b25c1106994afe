// The model alone, fast: decodes the eight parameters and checks the sample
// count, the truncation flag and, for lists short enough to check quickly,
// every bit of every sample against the reference reading of the arithmetic.
//
// Input: eight little-endian floats in the parameter table's order, then x, k
// and theta for one direct call of the gamma density. Missing bytes read as 0.
#include "support/FloatBits.h"
#include "FuzzInput.h"
#include "model/HRF.h"
#include "model/Parameter.h"
#include "support/ReferenceModel.h"
#include "Require.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Longer lists only have their count checked: a list of 2^16 samples already
// takes milliseconds against the reference, and the fuzzer must stay fast.
constexpr std::int64_t kMaxCheckedSamples = 1 << 16;

bool sameSample(const ResponseSample &a, const ResponseSample &b) {
    return sameOrBothNaN(a.time, b.time) && sameOrBothNaN(a.response, b.response) &&
           sameOrBothNaN(a.undershoot, b.undershoot) && sameOrBothNaN(a.hrf, b.hrf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    HRF model;
    std::array<float, kParameterCount> values{};
    for (std::size_t row = 0; row < kParameterCount; ++row) {
        values[row] = input.take<float>();
        model.set(kParameters[row].id, values[row]);
    }
    for (std::size_t row = 0; row < kParameterCount; ++row) {
        const ParameterInfo &info = kParameters[row];
        require(sameBits(model.get(info.id), values[row]) && sameBits((model.*info.get)(), values[row]),
                "a parameter reads back as written");
    }

    const float x = input.take<float>();
    const float k = input.take<float>();
    const float theta = input.take<float>();
    require(sameOrBothNaN(HRF::gammaPDF(x, k, theta), ReferenceModel::gammaPDF(x, k, theta)), "gamma density");

    const std::int64_t count = ReferenceModel::sampleCount(values[parameterIndex(Parameter::KernelLength)],
                                                           values[parameterIndex(Parameter::Tr)]);
    require(model.sampleCount() == count, "sample count");
    require(model.isTruncated() == (count > HRF::kMaxSamples), "truncation flag");
    if (count > kMaxCheckedSamples) return 0;

    const std::vector<ResponseSample> samples = model.calculateHRF();
    require(samples.size() == static_cast<std::size_t>(count), "list length");
    for (std::size_t i = 0; i < samples.size(); ++i)
        require(sameSample(samples[i], ReferenceModel::sample(model, static_cast<std::int64_t>(i))),
                "sample matches the reference bit for bit");
    return 0;
}
