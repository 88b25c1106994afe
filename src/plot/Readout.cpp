#include "plot/Readout.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

constexpr float kTwoTo31 = 2147483648.0f;

// |trunc(difference)| as a float, or +inf where the difference cannot be
// truncated to 32 bits (non-finite parameters): such a sample is never nearer
// than another.
float wholePointDistance(float difference) {
    if (!(std::fabs(difference) < kTwoTo31)) return std::numeric_limits<float>::infinity();
    const std::int64_t whole = static_cast<std::int32_t>(difference);
    return static_cast<float>(whole < 0 ? -whole : whole);
}

std::string formatted(const char *pattern, float value) {
    // The C library prints a NaN's sign bit ("-nan"), which arithmetic sets
    // at random (0 * inf, inf - inf) and which means nothing: shown as "nan",
    // as the parameter fields show it.
    if (std::isnan(value)) value = std::fabs(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<double>(value));
    return buffer;
}

} // namespace

namespace Readout {

std::optional<std::size_t> nearestSample(std::span<const ResponseSample> samples, const ScaleMap &timeMap,
                                         float pointerX) {
    if (samples.empty()) return std::nullopt;
    float smallest = 0.0f;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float drawnX = timeMap.transform(samples[i].time);
        const float distance = wholePointDistance(drawnX - pointerX);
        if (i == 0 || smallest > distance) {
            smallest = distance;
            chosen = i;
        }
    }
    return chosen;
}

std::string timeText(float time) { return formatted("Time: %2.2f", time); }

std::string responseText(float response) {
    return formatted(response > 0.0f ? "Res:  %0.3f" : "Res: %0.3f", response);
}

std::string undershootText(float undershoot) {
    // The format follows the stored value; the value shown is negated.
    return formatted(undershoot > 0.0f ? "Und: %0.3f" : "Und:%0.3f", -undershoot);
}

std::string hrfText(float hrf) { return formatted(hrf > 0.0f ? "HRF:  %0.3f" : "HRF: %0.3f", hrf); }

} // namespace Readout
