#include "TickSeries.h"

namespace TickSeries {

std::vector<float> times(float first, float step, float bound) {
    std::vector<float> levels;
    forEachTime(first, step, bound, [&](float t) { levels.push_back(t); });
    return levels;
}

std::vector<float> values(float first, double step, double bound) {
    std::vector<float> levels;
    forEachValue(first, step, bound, [&](float v) { levels.push_back(v); });
    return levels;
}

} // namespace TickSeries
