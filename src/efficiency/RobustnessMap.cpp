#include "efficiency/RobustnessMap.h"

#include "design/ConcatenatedDesign.h"
#include "design/ExactRegressor.h"
#include "design/HrfKernels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// kRobustnessSteps values from centre − span to centre + span.
std::vector<double> grid(double centre, double span) {
    std::vector<double> values(kRobustnessSteps);
    const double half = static_cast<double>(kRobustnessSteps - 1) / 2.0;
    for (std::size_t i = 0; i < kRobustnessSteps; ++i)
        values[i] = centre + span * (static_cast<double>(i) - half) / half;
    return values;
}

// The data under one HRF are the sum of every condition's main column, that
// is the regressor of all events together. Its kernel is a weighted sum of
// gamma terms, and across the grid only the response's term changes: each
// term's regressor (weight 1) is computed once and the cells add them with
// their own weights, which halves the work of the map.
class TermRegressors {
public:
    TermRegressors(std::vector<DesignEvent> events, std::vector<double> times, double length)
        : events_(std::move(events)), times_(std::move(times)), length_(length) {}

    // The regressor of the kernel, or nothing when a value is not finite.
    std::optional<std::vector<double>> regressor(const RegressorKernel &kernel) {
        std::vector<double> data(times_.size(), 0.0);
        for (const RegressorKernel::Term &term : kernel.terms()) {
            const std::vector<double> &unit = termRegressor(term);
            for (std::size_t i = 0; i < data.size(); ++i) data[i] += term.weight * unit[i];
        }
        if (!std::all_of(data.begin(), data.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
        return data;
    }

private:
    using Key = std::tuple<double, double, double>; // shape, rate, onset

    const std::vector<double> &termRegressor(const RegressorKernel::Term &term) {
        const Key key{term.density.shape(), term.density.rate(), term.onset};
        auto at = cache_.find(key);
        if (at == cache_.end()) {
            std::vector<double> unit(times_.size(), 0.0);
            const RegressorKernel kernel({{term.density, term.onset, 1.0}}, length_);
            addExactRegressor(kernel, events_, times_, unit);
            at = cache_.emplace(key, std::move(unit)).first;
        }
        return at->second;
    }

    std::vector<DesignEvent> events_;
    std::vector<double> times_;
    double length_;
    std::map<Key, std::vector<double>> cache_;
};

} // namespace

std::optional<double> RobustnessMap::ratio(std::size_t contrast, std::size_t row, std::size_t column) const {
    const std::optional<double> &estimate = estimates[contrast][row * delays.size() + column];
    if (!estimate || truths[contrast] == 0.0) return std::nullopt;
    return *estimate / truths[contrast];
}

namespace {

// One run's part of the data: its events and its volumes' times, both from
// its own start, and where its rows begin in the design.
struct DataPart {
    TermRegressors terms;
    std::size_t start = 0;
};

// The map of the model the estimators weigh, with the data under each grid
// HRF made part by part: one part for a run, one a run for a session, so
// that no run's response runs over into the next.
RobustnessResult mapOf(const ParameterValues &values, const DesignOptions &options, const EstimatorsResult &estimators,
                       std::vector<DataPart> &parts, std::size_t volumes, const std::function<bool()> &keepGoing) {
    RobustnessResult result;
    if (!estimators.ok()) {
        result.error = estimators.error;
        return result;
    }
    RobustnessMap &map = result.map;
    const double delay = values[parameterIndex(Parameter::ResponseDelay)];
    const double dispersion = values[parameterIndex(Parameter::ResponseDispersion)];
    map.delays = grid(delay, kRobustnessDelaySpan);
    map.dispersions = grid(dispersion, kRobustnessDispersionSpan * dispersion);
    for (const ContrastEstimator &estimator : estimators.estimators) {
        map.contrasts.push_back(estimator.name);
        map.truths.push_back(estimator.truth);
        map.estimates.emplace_back(map.delays.size() * map.dispersions.size());
    }
    std::vector<double> data(volumes);
    for (std::size_t row = 0; row < map.dispersions.size(); ++row)
        for (std::size_t column = 0; column < map.delays.size(); ++column) {
            if (keepGoing && !keepGoing()) {
                result.error = "stopped";
                return result;
            }
            ParameterValues truth = values;
            truth[parameterIndex(Parameter::ResponseDelay)] = map.delays[column];
            truth[parameterIndex(Parameter::ResponseDispersion)] = map.dispersions[row];
            const KernelBuild kernel = buildKernel(truth, KernelKind::Hrf, options.scale);
            if (!kernel.kernel) continue;
            bool finite = true;
            for (DataPart &part : parts) {
                const std::optional<std::vector<double>> piece = part.terms.regressor(*kernel.kernel);
                if (!piece) {
                    finite = false;
                    break;
                }
                std::copy(piece->begin(), piece->end(), data.begin() + static_cast<std::ptrdiff_t>(part.start));
            }
            if (!finite) continue;
            for (std::size_t k = 0; k < estimators.estimators.size(); ++k) {
                const std::vector<double> &weights = estimators.estimators[k].weights;
                double sum = 0.0;
                for (std::size_t i = 0; i < data.size(); ++i) sum += weights[i] * data[i];
                map.estimates[k][row * map.delays.size() + column] = sum;
            }
        }
    return result;
}

std::vector<DesignEvent> allEvents(std::span<const DesignCondition> conditions) {
    std::vector<DesignEvent> events;
    for (const DesignCondition &condition : conditions)
        events.insert(events.end(), condition.events.begin(), condition.events.end());
    return events;
}

} // namespace

RobustnessResult robustnessMap(const ParameterValues &values, std::span<const DesignCondition> conditions,
                               const DesignOptions &options, const DesignMatrix &design,
                               std::span<const Contrast> contrasts, const EfficiencyOptions &efficiency,
                               const std::function<bool()> &keepGoing) {
    std::vector<std::string> mains;
    for (const DesignCondition &condition : conditions) mains.push_back(condition.name);
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    const EstimatorsResult estimators = contrastEstimators(design, tr, mains, contrasts, efficiency);
    std::vector<DataPart> parts;
    parts.push_back({TermRegressors(allEvents(conditions), design.times, values[parameterIndex(Parameter::KernelLength)]), 0});
    return mapOf(values, options, estimators, parts, design.times.size(), keepGoing);
}

RobustnessResult sessionRobustnessMap(const ParameterValues &values, std::span<const SessionRunEvents> runs,
                                      const DesignOptions &options, const DesignMatrix &design,
                                      std::span<const Contrast> contrasts, const EfficiencyOptions &efficiency,
                                      const std::function<bool()> &keepGoing) {
    std::vector<std::string> mains;
    for (const DesignCondition &condition : sessionConditions(runs, 0.0)) mains.push_back(condition.name);
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    std::vector<std::size_t> lengths;
    for (const SessionRunEvents &run : runs) lengths.push_back(run.volumes);
    const EstimatorsResult estimators = contrastEstimators(design, tr, mains, contrasts, efficiency, lengths);
    std::vector<DataPart> parts;
    std::size_t start = 0;
    for (const SessionRunEvents &run : runs) {
        parts.push_back({TermRegressors(allEvents(run.conditions), volumeTimes(tr, run.volumes, options.sliceTimeReference),
                                        values[parameterIndex(Parameter::KernelLength)]),
                         start});
        start += run.volumes;
    }
    return mapOf(values, options, estimators, parts, design.times.size(), keepGoing);
}
