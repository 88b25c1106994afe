#include "design/DesignGenerator.h"

#include "model/NumberText.h"

#include <cmath>
#include <random>

namespace {

bool isFinite(double x) { return std::isfinite(x); }

std::string countError(int count) {
    if (count < 1 || count > kMaxGeneratedEvents) return "the count must be from 1 to 10000";
    return {};
}

// The last event's end, which is the design's furthest time, within the
// bound every events file keeps to.
std::string reachError(const DesignCondition &condition) {
    const DesignEvent &last = condition.events.back();
    if (last.onset + last.duration <= kMaxEventMagnitude) return {};
    return "the design would reach " + formatNumber(last.onset + last.duration) + " s, beyond the 1e+15 s an events file may hold; use fewer or shorter blocks or intervals";
}

// A uniform number in [0, 1) from the top 53 bits: std::mt19937_64's output is
// the same everywhere, the standard distributions' are not.
double unitUniform(std::mt19937_64 &random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

} // namespace

GeneratedDesign blockDesign(double blockSeconds, double restSeconds, int count) {
    GeneratedDesign design{{"block", {}}, countError(count)};
    if (!(blockSeconds > 0.0 && isFinite(blockSeconds))) design.error = "the block length must be a positive number of seconds";
    else if (!(restSeconds >= 0.0 && isFinite(restSeconds))) design.error = "the rest length must be 0 or more seconds";
    if (!design.ok()) return design;
    for (int i = 0; i < count; ++i)
        design.condition.events.push_back({restSeconds + i * (blockSeconds + restSeconds), blockSeconds, 1.0});
    design.error = reachError(design.condition);
    if (!design.ok()) design.condition.events.clear();
    return design;
}

GeneratedDesign eventRelatedDesign(int count, double meanInterval, double jitter, double duration,
                                   std::uint64_t seed) {
    GeneratedDesign design{{"event", {}}, countError(count)};
    if (!(meanInterval > 0.0 && isFinite(meanInterval))) design.error = "the mean interval must be a positive number of seconds";
    else if (!(jitter >= 0.0 && jitter < meanInterval)) design.error = "the jitter must be 0 or more and less than the mean interval";
    else if (!(duration >= 0.0 && isFinite(duration))) design.error = "the duration must be 0 or more seconds";
    if (!design.ok()) return design;
    std::mt19937_64 random(seed);
    double onset = 0.0;
    for (int i = 0; i < count; ++i) {
        onset += meanInterval + jitter * (2.0 * unitUniform(random) - 1.0);
        design.condition.events.push_back({onset, duration, 1.0});
    }
    design.error = reachError(design.condition);
    if (!design.ok()) design.condition.events.clear();
    return design;
}
