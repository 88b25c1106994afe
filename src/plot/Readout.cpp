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

std::optional<std::size_t> nearestOrderedSample(std::span<const ResponseSample> samples, const ScaleMap &timeMap,
                                                float pointerX) {
    if (samples.empty()) return std::nullopt;
    // With finite ends in order, every time between is finite and in order,
    // and a finite map with a scale other than 0 keeps the drawn x in order
    // too (each step of transform() rounds monotonically and none gives NaN).
    const float firstTime = samples.front().time, lastTime = samples.back().time;
    if (!(std::isfinite(firstTime) && std::isfinite(lastTime) && std::isfinite(timeMap.dataOrigin) &&
          std::isfinite(timeMap.viewOrigin) && std::isfinite(timeMap.scale) && timeMap.scale != 0.0f &&
          std::isfinite(pointerX)))
        return nearestSample(samples, timeMap, pointerX);
    auto offset = [&](std::size_t i) { return timeMap.transform(samples[i].time) - pointerX; };
    const bool rising = offset(0) <= offset(samples.size() - 1);
    // The distance falls to its least and then grows again: it falls while
    // the offset truncates to the far side of 0 and grows from the first
    // sample whose offset truncates to 0 or to the pointer's near side.
    auto pastPointer = [&](std::size_t i) { return rising ? offset(i) > -1.0f : offset(i) < 1.0f; };
    // The first index before end where a predicate that turns true once along [0, end) holds; end if none.
    auto firstWhere = [](std::size_t end, auto &&predicate) {
        std::size_t low = 0, high = end;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (predicate(middle)) high = middle;
            else low = middle + 1;
        }
        return low;
    };
    const std::size_t turn = firstWhere(samples.size(), pastPointer);
    auto distance = [&](std::size_t i) { return wholePointDistance(offset(i)); };
    if (turn == 0) return 0;
    // Before the turn the least distance is its last sample's; the earliest
    // sample at that distance wins, and over one at the turn on a tie.
    const float before = distance(turn - 1);
    if (turn < samples.size() && distance(turn) < before) return turn;
    return firstWhere(turn, [&](std::size_t i) { return distance(i) <= before; });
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
