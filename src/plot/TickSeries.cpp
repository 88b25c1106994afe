#include "plot/TickSeries.h"

namespace TickSeries {

double stallingPoint(float first, double step) {
    // Powers of two are where the spacing of floats doubles, so the first one
    // at which a step is lost is where the counter stops.
    const double magnitude = std::fabs(step);
    for (float p = 1.0f; std::isfinite(p); p *= 2.0f) {
        if (p < std::fabs(first)) continue;
        if (static_cast<float>(static_cast<double>(p) + magnitude) == p) return p;
    }
    return HUGE_VAL;
}

std::vector<float> times(float first, float step, float bound, const Thinning &thinning) {
    std::vector<float> levels;
    forEachTime(first, step, bound, thinning, [&](float t) { levels.push_back(t); });
    return levels;
}

std::vector<float> values(float first, double step, double bound, const Thinning &thinning) {
    std::vector<float> levels;
    forEachValue(first, step, bound, thinning, [&](float v) { levels.push_back(v); });
    return levels;
}

} // namespace TickSeries
