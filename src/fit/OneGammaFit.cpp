#include "fit/OneGammaFit.h"

#include "fit/LevenbergMarquardt.h"
#include "fit/OneGammaProblem.h"
#include "fit/Thinning.h"
#include "fit/VariableProjection.h"
#include "model/ContinuousHrf.h"
#include "model/GammaDensity.h"
#include "model/HRF.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The moments' start keeps clear of the search region's edges, where the
// minimiser could not step outwards.
constexpr double kLowestStartShape = 1.5;
// The search runs on the grid's points up to a quarter beyond the last where
// the HRF shows (a long kernel's tail of zeros tells it nothing), at most about
// kCoarsePoints of them (every k-th and the last) no more than kCoarseStep
// apart, which is all a smooth curve's shape needs; one run on every point
// polishes its result.
constexpr std::size_t kCoarsePoints = 128;
constexpr double kCoarseStep = 0.4;

// The model's HRF on the grid, or why there is nothing to fit.
struct KernelCurve {
    std::string error;
    std::vector<double> times;
    std::vector<double> values;
    double peak = 0.0;
    // One past the last point where the HRF shows.
    std::size_t shownUntil = 0;
};

KernelCurve kernelCurve(const HRF &model) {
    KernelCurve curve;
    const double length = model.kernelLength();
    if (!(length > 0.0 && std::isfinite(length))) {
        curve.error = "a kernel of " + formatNumber(model.kernelLength()) + " s holds no curve to fit";
        return curve;
    }
    const double wanted = std::ceil(length / OneGammaGrid::kStep) + 1.0;
    const int points = wanted < OneGammaGrid::kMaxPoints ? static_cast<int>(wanted) : OneGammaGrid::kMaxPoints;
    const double step = length / (points - 1);
    const ContinuousHrf hrf(model);
    for (int i = 0; i < points; ++i) {
        const double time = i == points - 1 ? length : i * step;
        const double value = hrf.hrf(time);
        if (!std::isfinite(value)) {
            curve.error = "the HRF is not a finite number at " + formatNumber(time) + " s";
            return curve;
        }
        curve.times.push_back(time);
        curve.values.push_back(value);
        curve.peak = std::max(curve.peak, std::abs(value));
    }
    // At the grid's own step a curve of 0 is 0; on a coarser grid it may lie between the points.
    if (curve.peak == 0.0 && points < OneGammaGrid::kMaxPoints) {
        curve.error = "the HRF is 0 over the whole kernel";
        return curve;
    }
    const auto shows = [&](double value) {
        return curve.peak > 0.0 && std::abs(value) >= OneGammaGrid::kVisibleFraction * curve.peak;
    };
    const auto visible = std::count_if(curve.values.begin(), curve.values.end(), shows);
    curve.shownUntil = static_cast<std::size_t>(std::find_if(curve.values.rbegin(), curve.values.rend(), shows).base() -
                                                curve.values.begin());
    if (visible < OneGammaGrid::kMinVisiblePoints)
        curve.error = "the HRF shows on only " + std::to_string(visible) + " of the " + std::to_string(points) +
                      " points a one-gamma fit compares over the " + formatNumber(model.kernelLength()) +
                      " s kernel";
    return curve;
}

OneGammaMatch unmeasured(std::string error) {
    return {std::move(error), kNaN, kNaN, kNaN};
}

OneGammaMatch matchOn(const KernelCurve &curve, const SingleGamma &gamma) {
    if (!(gamma.shape >= 1.0 && gamma.shape <= kMaxOneGammaShape && gamma.rate > 0.0 && std::isfinite(gamma.rate) &&
          std::isfinite(gamma.start)))
        return unmeasured("no gamma of shape 1 to " + formatNumber(kMaxOneGammaShape) + " and a finite rate and start");
    const GammaDensity density(gamma.shape, gamma.rate);
    std::vector<double> model(curve.times.size());
    for (std::size_t i = 0; i < model.size(); ++i) model[i] = density(curve.times[i] - gamma.start);
    const double amplitude = projectedScale(model, curve.values);
    if (amplitude == 0.0) return unmeasured("the gamma is 0 or not finite over the kernel");
    double squares = 0.0, largest = 0.0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        const double difference = amplitude * model[i] - curve.values[i];
        squares += difference * difference;
        largest = std::max(largest, std::abs(difference));
    }
    const double rms = std::sqrt(squares / static_cast<double>(model.size()));
    return {{}, amplitude, 100.0 * rms / curve.peak, 100.0 * largest / curve.peak};
}

// The gamma with the mean and variance of the HRF's main lobe (the values of
// its peak's sign) after `start`: a start near the answer for any curve.
std::optional<SingleGamma> momentsStart(const KernelCurve &curve, double start) {
    const double sign = *std::max_element(curve.values.begin(), curve.values.end()) >= curve.peak ? 1.0 : -1.0;
    double weight = 0.0, first = 0.0, second = 0.0;
    for (std::size_t i = 0; i < curve.times.size(); ++i) {
        const double since = curve.times[i] - start;
        const double w = std::max(sign * curve.values[i], 0.0);
        if (!(since > 0.0) || w == 0.0) continue;
        weight += w;
        first += w * since;
        second += w * since * since;
    }
    if (!(weight > 0.0)) return std::nullopt;
    const double mean = first / weight;
    const double variance = second / weight - mean * mean;
    if (!(mean > 0.0 && variance > 0.0)) return std::nullopt;
    const double shape = std::clamp(mean * mean / variance, kLowestStartShape, kMaxOneGammaShape / 2.0);
    return SingleGamma{shape, shape / mean, start};
}

// The model's response term, where it is a gamma the search may visit, and the moments' gamma.
std::vector<SingleGamma> startsFor(const HRF &model, const KernelCurve &curve) {
    std::vector<SingleGamma> starts;
    const SingleGamma response{static_cast<double>(model.responseDelay()) / model.responseDispersion(),
                               model.responseDispersion(), model.onset()};
    if (response.shape >= 1.0 && response.shape <= kMaxOneGammaShape && response.rate > 0.0 &&
        std::isfinite(response.rate))
        starts.push_back(response);
    if (const std::optional<SingleGamma> moments = momentsStart(curve, model.onset())) starts.push_back(*moments);
    return starts;
}

struct Run {
    MinimiserRun run;
    SingleGamma gamma;
};

// The best of the minimiser's runs from each start.
std::optional<Run> bestRun(const OneGammaProblem &problem, const std::vector<SingleGamma> &starts, int iterationsBefore) {
    const LeastSquaresProblem leastSquares = problem.leastSquares();
    LevenbergMarquardt minimiser(leastSquares);
    std::optional<Run> best;
    for (const SingleGamma &start : starts) {
        MinimiserRun run = minimiser.run(problem.toX(start), kMaxOneGammaIterations);
        if (!(run.cost < std::numeric_limits<double>::infinity())) continue;
        run.iterations += iterationsBefore;
        if (!best || run.cost < best->run.cost) best = Run{run, problem.toGamma(run.x)};
    }
    return best;
}

// The closest gamma started at the onset; with a free start, from there the
// closest anywhere, then, on a step, the closest with its start rounded to it.
std::optional<Run> search(const std::vector<double> &times, const std::vector<double> &values,
                          const std::vector<SingleGamma> &starts, double onset, const OneGammaOptions &options) {
    const OneGammaProblem atOnset(times, values, false, onset);
    std::optional<Run> best = bestRun(atOnset, starts, 0);
    if (!best || !options.freeStart) return best;
    const OneGammaProblem free(times, values, true, onset);
    best = bestRun(free, {best->gamma}, best->run.iterations);
    if (!best || !(options.startStepsPerSecond > 0.0)) return best;
    // Divided, not multiplied by a step, so that 189 ÷ 20 is 9.45 and not
    // 9.450000000000001; + 0.0: a start rounded up to −0 is 0.
    const double n = options.startStepsPerSecond;
    const double snapped = std::round(best->gamma.start * n) / n + 0.0;
    const OneGammaProblem onStep(times, values, false, snapped);
    return bestRun(onStep, {SingleGamma{best->gamma.shape, best->gamma.rate, snapped}}, best->run.iterations);
}

} // namespace

OneGammaFit closestOneGamma(const HRF &model, const OneGammaOptions &options) {
    OneGammaFit fit;
    const KernelCurve curve = kernelCurve(model);
    if (!curve.error.empty()) {
        fit.error = curve.error;
        fit.match = unmeasured(curve.error);
        return fit;
    }
    // Fitted as a curve of peak 1, so that the minimiser's tolerances mean the same for any amplitude.
    std::vector<double> values(curve.values);
    for (double &value : values) value /= curve.peak;

    const double onset = model.onset();
    const std::vector<SingleGamma> starts = startsFor(model, curve);

    // The search on a thinned curve, then one run on every point from its result.
    const double step = curve.times[1] - curve.times[0];
    const std::size_t searched = std::min(curve.times.size(), curve.shownUntil + curve.shownUntil / 4 + 1);
    const std::size_t stride = std::clamp<std::size_t>((searched + kCoarsePoints - 1) / kCoarsePoints, 1,
                                                       std::max(1.0, std::floor(kCoarseStep / step)));
    const std::vector<double> coarseTimes = thinned(std::span(curve.times).first(searched), stride);
    const std::vector<double> coarseValues = thinned(std::span(values).first(searched), stride);
    std::optional<Run> best = search(coarseTimes, coarseValues, starts, onset, options);
    if (best) {
        const bool freeToTheEnd = options.freeStart && !(options.startStepsPerSecond > 0.0);
        const OneGammaProblem polish(curve.times, values, freeToTheEnd, best->gamma.start);
        best = bestRun(polish, {best->gamma}, best->run.iterations);
    }
    if (!best) {
        fit.error = "no start for a one-gamma fit: the HRF has no lobe after its onset";
        fit.match = unmeasured(fit.error);
        return fit;
    }
    fit.gamma = best->gamma;
    fit.iterations = best->run.iterations;
    fit.match = matchOn(curve, fit.gamma);
    if (!best->run.converged)
        fit.error = "the one-gamma fit did not settle within " + std::to_string(kMaxOneGammaIterations) + " iterations";
    else if (!fit.match.error.empty())
        fit.error = fit.match.error;
    return fit;
}

OneGammaMatch oneGammaMatch(const HRF &model, const SingleGamma &gamma) {
    const KernelCurve curve = kernelCurve(model);
    if (!curve.error.empty()) return unmeasured(curve.error);
    return matchOn(curve, gamma);
}
