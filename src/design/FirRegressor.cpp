#include "design/FirRegressor.h"

#include <algorithm>
#include <cstddef>

void addFirRegressor(std::span<const DesignEvent> events, std::span<const double> times, double tr, int delay,
                     double height, std::span<double> out) {
    const double shift = static_cast<double>(delay) * tr;
    for (const DesignEvent &event : events) {
        const double end = event.onset + event.duration;
        // The window [t − shift, t − shift + TR) meets a box when
        // onset − TR + shift < t < end + shift, and holds an impulse when
        // onset + shift − TR < t ≤ onset + shift.
        const auto first = std::upper_bound(times.begin(), times.end(), event.onset + shift - tr);
        const auto last = event.duration > 0.0 ? std::lower_bound(first, times.end(), end + shift)
                                               : std::upper_bound(first, times.end(), event.onset + shift);
        for (auto time = first; time != last; ++time) {
            const double start = *time - shift;
            const double weight =
                event.duration > 0.0 ? std::max(0.0, std::min(end, start + tr) - std::max(event.onset, start)) : 1.0;
            out[static_cast<std::size_t>(time - times.begin())] += event.amplitude * height * weight;
        }
    }
}
