#include "efficiency/RobustnessMap.h"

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

RobustnessResult robustnessMap(const ParameterValues &values, std::span<const DesignCondition> conditions,
                               const DesignOptions &options, const DesignMatrix &design,
                               std::span<const Contrast> contrasts, const EfficiencyOptions &efficiency,
                               const std::function<bool()> &keepGoing) {
    RobustnessResult result;
    std::vector<std::string> mains;
    for (const DesignCondition &condition : conditions) mains.push_back(condition.name);
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    const EstimatorsResult estimators = contrastEstimators(design, tr, mains, contrasts, efficiency);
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
    std::vector<DesignEvent> events;
    for (const DesignCondition &condition : conditions)
        events.insert(events.end(), condition.events.begin(), condition.events.end());
    TermRegressors terms(std::move(events), design.times, values[parameterIndex(Parameter::KernelLength)]);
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
            const std::optional<std::vector<double>> data = terms.regressor(*kernel.kernel);
            if (!data) continue;
            for (std::size_t k = 0; k < estimators.estimators.size(); ++k) {
                const std::vector<double> &weights = estimators.estimators[k].weights;
                double sum = 0.0;
                for (std::size_t i = 0; i < data->size(); ++i) sum += weights[i] * (*data)[i];
                map.estimates[k][row * map.delays.size() + column] = sum;
            }
        }
    return result;
}
