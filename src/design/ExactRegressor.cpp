#include "design/ExactRegressor.h"

#include <algorithm>
#include <cstddef>

void addExactRegressor(const RegressorKernel &kernel, std::span<const DesignEvent> events,
                       std::span<const double> times, std::span<double> out) {
    const double length = kernel.length();
    for (const DesignEvent &event : events) {
        const double onset = event.onset;
        const double duration = event.duration;
        // An impulse reaches h(0) at its own onset; a box starts from 0 there.
        const auto first = duration > 0.0 ? std::upper_bound(times.begin(), times.end(), onset)
                                           : std::lower_bound(times.begin(), times.end(), onset);
        const auto last = std::upper_bound(first, times.end(), onset + duration + length);
        for (auto time = first; time != last; ++time) {
            const double since = *time - onset;
            const double value = duration > 0.0 ? kernel.integral(since - duration, since) : kernel.value(since);
            out[static_cast<std::size_t>(time - times.begin())] += event.amplitude * value;
        }
    }
}
