#include "design/ExactRegressor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The distinct gamma terms of several kernels, and each kernel's weight of
// each (0 where it has none).
struct SharedTerms {
    std::vector<RegressorKernel::Term> terms; // weights unused
    std::vector<std::vector<double>> weights; // [kernel][term]
};

bool sameTerm(const RegressorKernel::Term &a, const RegressorKernel::Term &b) {
    return a.density.shape() == b.density.shape() && a.density.rate() == b.density.rate() && a.onset == b.onset;
}

SharedTerms shareTerms(std::span<const RegressorKernel> kernels) {
    SharedTerms shared;
    for (const RegressorKernel &kernel : kernels)
        for (const RegressorKernel::Term &term : kernel.terms())
            if (std::none_of(shared.terms.begin(), shared.terms.end(),
                             [&](const RegressorKernel::Term &t) { return sameTerm(t, term); }))
                shared.terms.push_back(term);
    for (const RegressorKernel &kernel : kernels) {
        std::vector<double> &weights = shared.weights.emplace_back(shared.terms.size(), 0.0);
        for (const RegressorKernel::Term &term : kernel.terms())
            for (std::size_t j = 0; j < shared.terms.size(); ++j)
                if (sameTerm(shared.terms[j], term)) weights[j] += term.weight;
    }
    return shared;
}

// Each shared term's integral over [from, to] ∩ [0, length] of a box, or its
// value at tau for an impulse.
void termValues(const SharedTerms &shared, double length, double since, double duration, std::vector<double> &out) {
    if (duration > 0.0) {
        const double lower = std::max(since - duration, 0.0);
        const double upper = std::min(since, length);
        for (std::size_t j = 0; j < shared.terms.size(); ++j) {
            const RegressorKernel::Term &term = shared.terms[j];
            out[j] = upper > lower ? term.density.massBetween(lower - term.onset, upper - term.onset) : 0.0;
        }
        return;
    }
    const bool inside = since >= 0.0 && since <= length;
    for (std::size_t j = 0; j < shared.terms.size(); ++j) {
        const double x = since - shared.terms[j].onset;
        out[j] = inside && x > 0.0 ? shared.terms[j].density.atLog(x, std::log(x)) : 0.0;
    }
}

// Calls visit(event, row, time − onset) for every time an event reaches:
// o < t ≤ o + d + length for a box; an impulse reaches h(0) at its own onset.
template <typename Visit>
void forEachReach(std::span<const DesignEvent> events, std::span<const double> times, double length, Visit visit) {
    for (const DesignEvent &event : events) {
        const auto first = event.duration > 0.0 ? std::upper_bound(times.begin(), times.end(), event.onset)
                                                 : std::lower_bound(times.begin(), times.end(), event.onset);
        const auto last = std::upper_bound(first, times.end(), event.onset + event.duration + length);
        for (auto time = first; time != last; ++time)
            visit(event, static_cast<std::size_t>(time - times.begin()), *time - event.onset);
    }
}

} // namespace

void addExactRegressor(const RegressorKernel &kernel, std::span<const DesignEvent> events,
                       std::span<const double> times, std::span<double> out) {
    forEachReach(events, times, kernel.length(), [&](const DesignEvent &event, std::size_t row, double since) {
        const double value =
            event.duration > 0.0 ? kernel.integral(since - event.duration, since) : kernel.value(since);
        out[row] += event.amplitude * value;
    });
}

void addExactRegressors(std::span<const RegressorKernel> kernels, std::span<const DesignEvent> events,
                        std::span<const double> times, std::span<std::vector<double>> out) {
    if (kernels.empty()) return;
    const double length = kernels.front().length();
    const SharedTerms shared = shareTerms(kernels);
    std::vector<double> values(shared.terms.size());
    forEachReach(events, times, length, [&](const DesignEvent &event, std::size_t row, double since) {
        termValues(shared, length, since, event.duration, values);
        for (std::size_t k = 0; k < kernels.size(); ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < values.size(); ++j) sum += shared.weights[k][j] * values[j];
            out[k][row] += event.amplitude * sum;
        }
    });
}
