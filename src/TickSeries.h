#pragma once

#include <cmath>
#include <vector>

// The levels at which the axes get ticks and labels. Counters are single
// precision; value counters step in double and round back, so accumulated
// rounding decides whether a level near the bound is included.
//
// A series also ends where its bound is not finite or where a step no longer
// changes its counter (the time counter stops growing at 2^24, a value counter
// near 2^18): those bounds could never be reached.
namespace TickSeries {

// first, first + step, ... while bound >= t, all in single precision.
template <typename Visit>
void forEachTime(float first, float step, float bound, Visit &&visit) {
    if (!std::isfinite(bound)) return;
    for (float t = first; bound >= t;) {
        visit(t);
        const float next = t + step;
        if (next == t) return;
        t = next;
    }
}

// first, first + step, ... while the counter widened to double stays on the
// bound's side: at or below it for a positive step, at or above it for a negative one.
template <typename Visit>
void forEachValue(float first, double step, double bound, Visit &&visit) {
    if (!std::isfinite(bound)) return;
    const bool upwards = step > 0.0;
    for (float v = first; upwards ? static_cast<double>(v) <= bound : static_cast<double>(v) >= bound;) {
        visit(v);
        const float next = static_cast<float>(static_cast<double>(v) + step);
        if (next == v) return;
        v = next;
    }
}

std::vector<float> times(float first, float step, float bound);
std::vector<float> values(float first, double step, double bound);

} // namespace TickSeries
