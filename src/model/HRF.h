#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class Parameter;

// One sample of the response function. Shown to users under the names
// "time", "response", "undershoot" and "HRF".
struct ResponseSample {
    float time = 0.0f;
    float response = 0.0f;
    float undershoot = 0.0f;
    float hrf = 0.0f;
};

// The double-gamma haemodynamic response model: eight parameters and their
// sampling once per repetition time. Every float is accepted as it is.
class HRF {
public:
    // A kernel that would need more samples than this gives its first
    // kMaxSamples samples; a list of 2^31 samples would take tens of gigabytes.
    static constexpr std::int32_t kMaxSamples = 1 << 20;

    // A model holding every parameter's default (see Parameter.h).
    HRF();

    // Any parameter by its row in the parameter table; the same values the
    // named getters and setters below read and write.
    float get(Parameter parameter) const;
    void set(Parameter parameter, float value);

    float tr() const { return tr_; }
    void setTr(float value) { tr_ = value; }
    float onset() const { return onset_; }
    void setOnset(float value) { onset_ = value; }
    float kernelLength() const { return kernelLength_; }
    void setKernelLength(float value) { kernelLength_ = value; }
    float responseDelay() const { return responseDelay_; }
    void setResponseDelay(float value) { responseDelay_ = value; }
    float responseDispersion() const { return responseDispersion_; }
    void setResponseDispersion(float value) { responseDispersion_ = value; }
    float undershootDelay() const { return undershootDelay_; }
    void setUndershootDelay(float value) { undershootDelay_ = value; }
    float undershootDispersion() const { return undershootDispersion_; }
    void setUndershootDispersion(float value) { undershootDispersion_ = value; }
    float responseUndershootRatio() const { return responseUndershootRatio_; }
    void setResponseUndershootRatio(float value) { responseUndershootRatio_ = value; }

    // How many samples the parameters ask for: kernelLength / tr in single
    // precision, truncated; 0 for a quotient below 1, NaN, or 2^31 and beyond.
    std::int32_t sampleCount() const;
    // True when calculateHRF() gives fewer samples than sampleCount().
    bool isTruncated() const { return sampleCount() > kMaxSamples; }
    // How many samples calculateHRF() gives: sampleCount(), at most kMaxSamples.
    std::size_t listSize() const { return static_cast<std::size_t>(std::min(sampleCount(), kMaxSamples)); }

    // A new sample list, one sample per repetition time from time 0, at most
    // kMaxSamples long.
    std::vector<ResponseSample> calculateHRF() const;
    // The samples calculateHRF() gives from index first on, bit for bit, as
    // many as out holds (any indices, also beyond the list), so that parts
    // of a long list can be computed on several threads.
    void calculateSamples(std::int32_t first, std::span<ResponseSample> out) const;
    // The samples calculateHRF() gives, bit for bit, a block of at most
    // kSampleBlock at a time: visit(index of the block's first sample, block).
    // Work that reads each sample once holds no list of up to 16 MB this way.
    static constexpr std::size_t kSampleBlock = 4096;
    template <typename Visit>
    void visitSamples(Visit &&visit) const {
        const std::size_t count = listSize();
        std::vector<ResponseSample> block(std::min(count, kSampleBlock));
        for (std::size_t first = 0; first < count; first += block.size()) {
            const std::span<ResponseSample> part(block.data(), std::min(block.size(), count - first));
            calculateSamples(static_cast<std::int32_t>(first), part);
            visit(first, std::span<const ResponseSample>(part));
        }
    }
    // The sample calculateHRF() gives at this index, bit for bit, computed
    // alone; any index, also one beyond the list.
    ResponseSample sample(std::int32_t index) const;
    // Whether the sample at this index lies after the onset; only such a
    // sample has values other than 0.
    bool isAfterOnset(std::int32_t index) const;

    // Gamma density with rate scaleParam: scaleParam^k x^(k-1) e^(-scaleParam x) / Gamma(k).
    static float gammaPDF(float x, float shapeParam, float scaleParam);

private:
    float tr_ = 0.0f;
    float onset_ = 0.0f;
    float kernelLength_ = 0.0f;
    float responseDelay_ = 0.0f;
    float responseDispersion_ = 0.0f;
    float undershootDelay_ = 0.0f;
    float undershootDispersion_ = 0.0f;
    float responseUndershootRatio_ = 0.0f;
};
