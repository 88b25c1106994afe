#include "fit/CurveFit.h"

#include "fit/FitErrors.h"
#include "fit/LevenbergMarquardt.h"
#include "fit/ShapeProblem.h"
#include "fit/Thinning.h"
#include "model/ContinuousHrf.h"
#include "model/NumberText.h"
#include "model/SampledCurveMetrics.h"
#include "model/SinglePrecision.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The grid of starts. Onsets are taken from the curve's first time on. For each
// onset, the response's rate puts its mode at the curve's peak for each of a
// few shapes, from 2.5 (a quick rise) to 20; the undershoot's mode is put at
// the curve's lowest point after the peak and at a few lags after the peak
// (the undershoot term can peak soon after the response, where it shows as a
// narrower peak rather than as a trough), for shapes from 4 to 32.
constexpr double kOnsetOffsets[] = {-1.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
constexpr double kResponseShapes[] = {2.5, 4.0, 6.0, 9.0, 14.0, 20.0};
constexpr double kUndershootShapes[] = {4.0, 8.0, 16.0, 32.0};
constexpr double kUndershootLags[] = {2.0, 5.0, 10.0, 15.0};
// An onset must come at least this long before the peak to be tried.
constexpr double kShortestRise = 0.5;
// The search works on at most this many of the curve's points (every k-th, and
// the last), which is all a smooth curve's shape needs, and then polishes its
// best results on all of them.
constexpr std::size_t kCoarsePoints = 96;
// It ranks the grid by a two-amplitude fit at each point and explores from the
// best kExploredStarts with a few iterations each: where a start leads shows
// after a few steps far better than at the start (ranked by that, the runs that
// reach the curve come first). It probes the best kRefinedStarts of those
// further; when even the best stays above kHopelessRmse the curve is no HRF and
// the search ends there. Otherwise it continues them to convergence and
// polishes the best kPolishedStarts on all the points.
constexpr std::size_t kExploredStarts = 64;
constexpr std::size_t kExploreIterations = 10;
constexpr std::size_t kRefinedStarts = 3;
constexpr std::size_t kProbeIterations = 40;
constexpr double kHopelessRmse = 2.0 * kMaxRelativeRmse;
constexpr std::size_t kPolishedStarts = 2;
// A stage of more starts than this shares those after the first with a
// second thread (a single run cannot be shared).
constexpr std::size_t kThreadedStarts = 2;
// A run that matches the curve this closely (relative RMS) has found the
// curve itself, as closely as its values hold it; no other start can do
// better. Values in double precision hold a curve to far closer than
// kExactRelativeRmse. Most programs export their curves in single precision
// (hrfplot among them), which rounds each value by up to 2^-24 of itself: the
// curve's own model then leaves a residual of up to that of the peak (2e-8
// for the canonical HRF 0.05 s apart), which the bound for doubles would not
// see as a match, and every start would be tried.
constexpr double kExactRelativeRmse = 1e-10;
constexpr double kSinglePrecisionExactRelativeRmse = 0x1p-24;
// Significant digits enough to write any float so that it reads back: a
// float's shortest text has no more.
constexpr int kFloatDigits = 9;

std::string ordinal(std::size_t index) { return std::to_string(index + 1); }

// Why the curve cannot be fitted, if it cannot.
std::optional<std::string> curveError(std::span<const double> times, std::span<const double> values) {
    if (times.size() != values.size())
        return "the curve has " + std::to_string(times.size()) + " times but " + std::to_string(values.size()) +
               " values";
    if (times.size() < kMinFitPoints)
        return "the curve has " + std::to_string(times.size()) + " points; a fit needs at least " +
               std::to_string(kMinFitPoints) + " to determine six shape parameters and a scale";
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!std::isfinite(times[i])) return "time " + ordinal(i) + " is not a finite number";
        if (!std::isfinite(values[i])) return "value " + ordinal(i) + " is not a finite number";
        if (i > 0 && !(times[i] > times[i - 1]))
            return "the times must increase, but time " + ordinal(i) + " (" + formatNumber(times[i]) +
                   ") does not come after time " + ordinal(i - 1) + " (" + formatNumber(times[i - 1]) + ")";
    }
    if (!(times.back() > 0.0))
        return "the curve ends at " + formatNumber(times.back()) +
               " s; the model's kernel runs from 0 s to the curve's last time, which must come after 0 s";
    // The kernel must reach the last time, so the largest float is the limit.
    if (!(times.back() <= std::numeric_limits<float>::max()))
        return "the curve's last time, " + formatNumber(times.back()) + " s, is beyond single precision";
    if (std::all_of(values.begin(), values.end(), [](double value) { return value == 0.0; }))
        return std::string("every value is 0; there is no curve to fit");
    return std::nullopt;
}

// The smallest float not below `time`, which is within the float range.
float kernelLengthFor(double time) {
    float length = static_cast<float>(time);
    if (length < time) length = std::nextafter(length, std::numeric_limits<float>::infinity());
    return length;
}

// A percentage with one decimal, the same in every locale: "23.4".
std::string percent(double fraction) {
    std::array<char, 32> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction * 100.0, std::chars_format::fixed, 1);
    return std::string(buffer.data(), result.ptr);
}

FitResult refused(FitResult::Refusal what, std::string message) {
    FitResult result;
    result.error = std::move(message);
    result.refused = what;
    result.values = parameterValues(result.model);
    for (const FittedParameter &fitted : kFittedParameters) {
        result.values[parameterIndex(fitted.id)] = kNaN;
        result.model.set(fitted.id, std::numeric_limits<float>::quiet_NaN());
    }
    result.scale = result.rmse = kNaN;
    result.errors.fill(kNaN);
    return result;
}

// Whether the values hold the curve no closer than single precision: each
// is a float, or reads back from a text of a float's digits (a float's
// shortest text, read as a double, is not the float itself). A double
// computed in double precision almost never does.
bool singlePrecision(std::span<const double> values) {
    return std::all_of(values.begin(), values.end(), [](double value) {
        if (single_precision::hasFiniteFloat(value) && static_cast<double>(static_cast<float>(value)) == value)
            return true;
        std::array<char, kNumberTextCapacity> text{};
        const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::general, kFloatDigits);
        const NumberRead<double> read = readDouble(std::string_view(text.data(), written.ptr));
        return read.ok() && read.value == value;
    });
}

// The guesses to start from: the defaults and the grid.
std::vector<ParameterValues> guesses(std::span<const double> times, std::span<const double> values) {
    const ParameterValues defaults = parameterValues(HRF());
    std::vector<ParameterValues> guesses{defaults};

    // An HRF upside down is measured the right way up: its peak is the dip.
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    std::vector<double> upright(values.begin(), values.end());
    if (-*lowest > *highest)
        for (double &value : upright) value = -value;
    const SampledCurveMetrics metrics = measureSampledCurve(times, upright);
    if (!metrics.peak) return guesses;
    const double peak = metrics.peak->time;
    std::vector<double> troughs;
    if (metrics.undershoot) troughs.push_back(metrics.undershoot->time);
    for (const double lag : kUndershootLags) troughs.push_back(peak + lag);

    for (const double offset : kOnsetOffsets) {
        const double onset = times.front() + offset;
        if (!(peak - onset >= kShortestRise)) continue;
        for (const double responseShape : kResponseShapes) {
            for (const double undershootShape : kUndershootShapes) {
                for (const double trough : troughs) {
                    // A gamma density of shape k and rate λ peaks (k − 1) ÷ λ after the
                    // onset; the model's delay is k · λ and its dispersion λ.
                    const double responseRate = (responseShape - 1.0) / (peak - onset);
                    const double undershootRate = (undershootShape - 1.0) / (trough - onset);
                    ParameterValues guess = defaults;
                    guess[parameterIndex(Parameter::Onset)] = onset;
                    guess[parameterIndex(Parameter::ResponseDelay)] = responseShape * responseRate;
                    guess[parameterIndex(Parameter::ResponseDispersion)] = responseRate;
                    guess[parameterIndex(Parameter::UndershootDelay)] = undershootShape * undershootRate;
                    guess[parameterIndex(Parameter::UndershootDispersion)] = undershootRate;
                    guesses.push_back(guess);
                }
            }
        }
    }
    return guesses;
}

// Runs the minimiser on `problem` from each start (the x of a run, whose
// iterations count on), until one matches the curve exactly, to
// exactRelativeRmse (converged or not: the next stage confirms it in an
// iteration); the runs sorted by cost, best first.
//
// The runs share nothing but the curve, so a second core takes every other
// start: each thread has its own copy of the problem (which keeps scratch
// space) and its own minimiser, and takes the next start in order, and the
// stage keeps the runs up to the first that matched exactly in the order of
// the starts, as one thread would. A run is the same computation on either
// thread, so the result does not depend on the threads' timing. The first
// start, the best ranked, often leads to the curve at once: it runs alone,
// and the second thread starts only if it did not.
std::vector<MinimiserRun> runFrom(const ShapeProblem &problem, std::span<const MinimiserRun> starts,
                                  std::size_t maxIterations, double exactRelativeRmse) {
    const double exactCost = exactRelativeRmse * exactRelativeRmse * static_cast<double>(problem.size());
    std::vector<MinimiserRun> runs(starts.size());
    std::atomic<std::size_t> next{0};
    // The first start whose run matched exactly; no later start is taken.
    std::atomic<std::size_t> firstExact{starts.size()};
    const auto run = [&](LevenbergMarquardt &minimiser, std::size_t i) {
        runs[i] = minimiser.run(starts[i].x, maxIterations);
        runs[i].iterations += starts[i].iterations;
        if (runs[i].cost > exactCost) return;
        std::size_t earliest = firstExact;
        while (i < earliest && !firstExact.compare_exchange_weak(earliest, i)) {
        }
    };
    const auto work = [&](LevenbergMarquardt &minimiser) {
        for (std::size_t i = next++; i < starts.size() && i < firstExact; i = next++) run(minimiser, i);
    };
    const LeastSquaresProblem leastSquares = problem.leastSquares();
    LevenbergMarquardt minimiser(leastSquares);
    if (!starts.empty()) run(minimiser, next++);
    if (firstExact > 0 && starts.size() > kThreadedStarts && std::thread::hardware_concurrency() > 1) {
        std::exception_ptr failure;
        {
            const ShapeProblem copy = problem;
            const std::jthread helper([&] {
                try {
                    const LeastSquaresProblem own = copy.leastSquares();
                    LevenbergMarquardt helperMinimiser(own);
                    work(helperMinimiser);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
            work(minimiser);
        }
        if (failure) std::rethrow_exception(failure);
    } else {
        work(minimiser);
    }
    // Every start before the first exact match was taken, so ran, before it.
    if (firstExact < starts.size()) runs.resize(firstExact + 1);
    std::sort(runs.begin(), runs.end(), [](const MinimiserRun &a, const MinimiserRun &b) { return a.cost < b.cost; });
    return runs;
}

// The first `count` runs at most.
std::span<const MinimiserRun> best(const std::vector<MinimiserRun> &runs, std::size_t count) {
    return std::span<const MinimiserRun>(runs).first(std::min(count, runs.size()));
}

// "response delay" in the middle of a sentence.
std::string lowerName(Parameter parameter) { return std::string(parameterInfo(parameter).shortName); }

// A fitted number as the model holds it: a float, in its shortest form.
std::string floatText(double value) { return formatNumber(static_cast<float>(value)); }

// Why the curve does not determine the fit's parameters, if it does not
// (see kMaxTermCancellation); `scale` is that of the curve scaled to a peak of 1.
std::optional<std::string> undeterminedReason(const ShapeProblem &problem, const ParameterValues &fitted,
                                              const ParameterValues &errors, int degreesOfFreedom,
                                              double scale, std::span<const double> times) {
    std::vector<std::string> reasons;
    const ContinuousHrf curve(fitted);
    double largestTerm = 0.0;
    for (const double time : times) largestTerm = std::max(largestTerm, std::abs(scale * curve.at(time).response));
    if (!(largestTerm <= kMaxTermCancellation))
        reasons.push_back("its two gamma terms nearly cancel (ratio " +
                          floatText(fitted[parameterIndex(Parameter::Ratio)]) + "): each reaches " +
                          floatText(largestTerm) + " times the curve's peak");
    // Without residual degrees of freedom there are no standard errors to judge by.
    const double span = times.back() - times.front();
    for (std::size_t j = 0; j < kFittedParameters.size() && degreesOfFreedom > 0; ++j) {
        if (!problem.isFree(j)) continue;
        const Parameter id = kFittedParameters[j].id;
        const double value = fitted[parameterIndex(id)], error = errors[parameterIndex(id)];
        const double bound = kFittedParameters[j].logarithmic ? std::abs(value) : span;
        if (error <= bound) continue;
        if (std::isnan(error))
            reasons.push_back("the curve does not determine the " + lowerName(id));
        else
            reasons.push_back("the " + lowerName(id) + " " + floatText(value) + " has a standard error of " +
                              floatText(error) + ", larger than " +
                              (kFittedParameters[j].logarithmic ? std::string("its value")
                                                                : "the curve's span, " + floatText(span) + " s"));
    }
    if (reasons.empty()) return std::nullopt;
    std::string joined;
    for (const std::string &reason : reasons) joined += (joined.empty() ? "" : "; ") + reason;
    return joined;
}

// Fills the values, the model and the error from the best run.
void describe(const ShapeProblem &problem, const MinimiserRun &best, double peak, std::span<const double> times,
              FitResult &result) {
    const double lastTime = times.back();
    result.values = parameterValues(result.model);
    const ParameterValues fitted = ShapeProblem::toValues(problem.expanded(best.x));
    for (const FittedParameter &parameter : kFittedParameters) {
        const std::size_t index = parameterIndex(parameter.id);
        result.values[index] = fitted[index];
        // Every run stays in the search region, far inside the float range; tested all the same,
        // since a double beyond that range has no float to become.
        const bool representable = single_precision::hasFiniteFloat(fitted[index]);
        result.model.set(parameter.id, representable ? single_precision::nearest(fitted[index])
                                                     : std::numeric_limits<float>::quiet_NaN());
    }
    const float kernelLength = kernelLengthFor(lastTime);
    result.model.setKernelLength(kernelLength);
    result.values[parameterIndex(Parameter::KernelLength)] = kernelLength;

    result.scale = problem.scale(best.x) * peak;
    result.rmse = std::sqrt(best.cost / static_cast<double>(problem.size()));
    result.iterations = best.iterations;
    result.converged = best.converged;
    result.degreesOfFreedom = static_cast<int>(problem.size()) - static_cast<int>(problem.freeCount()) - 1;
    // The errors of x, in the fit's coordinates, then in the parameters' own units:
    // for v fitted as log v, the error of v is v times that of log v.
    const std::vector<double> errors = standardErrors(problem, best.x, best.cost, result.degreesOfFreedom);
    result.errors.fill(kNaN);
    std::size_t k = 0;
    for (std::size_t j = 0; j < kFittedParameters.size(); ++j) {
        if (!problem.isFree(j)) continue;
        const std::size_t index = parameterIndex(kFittedParameters[j].id);
        result.errors[index] = kFittedParameters[j].logarithmic ? fitted[index] * errors[k] : errors[k];
        ++k;
    }
    if (!(result.rmse <= kMaxRelativeRmse)) {
        result.error = "the closest fit found leaves an RMS residual of " + percent(result.rmse) +
                       " % of the curve's peak (more than " + percent(kMaxRelativeRmse) +
                       " %): the curve is not a double-gamma HRF";
    } else if (!best.converged) {
        result.error =
            "the fit did not converge within " + std::to_string(LevenbergMarquardt::kMaxIterations) + " iterations";
    } else if (const std::optional<std::string> reason =
                   undeterminedReason(problem, result.values, result.errors, result.degreesOfFreedom,
                                      problem.scale(best.x), times)) {
        result.undetermined = true;
        result.error = "the closest fit found comes within an RMS residual of " + percent(result.rmse) +
                       " % of its peak, but the curve does not determine its parameters: " + *reason +
                       "; other parameters would do as well, so this is no match";
    }
}



// Why these holds cannot be used, if they cannot: a parameter the fit never
// moves, or a value no HRF of the search takes.
std::optional<std::string> holdError(const FitOptions &options, HeldParameters &held) {
    for (const Parameter parameter : options.held) {
        const auto fitted = std::find_if(kFittedParameters.begin(), kFittedParameters.end(),
                                         [&](const FittedParameter &f) { return f.id == parameter; });
        const std::string name(parameterInfo(parameter).name);
        if (fitted == kFittedParameters.end()) return name + " is not fitted, so it cannot be held";
        const double value = options.heldAt.get(parameter);
        if (!std::isfinite(value) || (fitted->logarithmic && !(value > 0.0)))
            return "a held " + name + " must be a " + (fitted->logarithmic ? "positive" : "finite") +
                   " number, not " + formatNumber(value);
        if (parameter == Parameter::Ratio &&
            !(value >= ShapeProblem::kRatioRange.low && value <= ShapeProblem::kRatioRange.high))
            return "a held ratio must lie from " + formatNumber(ShapeProblem::kRatioRange.low) + " to " +
                   formatNumber(ShapeProblem::kRatioRange.high);
        held[static_cast<std::size_t>(fitted - kFittedParameters.begin())] = true;
    }
    return std::nullopt;
}

} // namespace

FitResult fitCurve(std::span<const double> times, std::span<const double> values, const FitOptions &options) {
    if (auto error = curveError(times, values)) return refused(FitResult::Refusal::Curve, std::move(*error));
    HeldParameters held{};
    if (auto error = holdError(options, held)) return refused(FitResult::Refusal::Holds, std::move(*error));
    const ShapeVector heldAt = ShapeProblem::toShape(parameterValues(options.heldAt));

    // Fitted as a curve of peak 1, so that the tolerances mean the same for any amplitude.
    double peak = 0.0;
    for (const double value : values) peak = std::max(peak, std::abs(value));
    std::vector<double> normalised(values.size());
    std::transform(values.begin(), values.end(), normalised.begin(), [peak](double v) { return v / peak; });

    const ShapeProblem problem(times, normalised, held, heldAt);
    if (problem.freeCount() == 0) {
        const MinimiserRun all{{}, problem.cost({}), 0, true};
        FitResult result;
        describe(problem, all, peak, times, result);
        return result;
    }

    // The search, on the coarse curve: rank the grid, explore from its best
    // points, probe the best explorations and, unless even they stay far from
    // the curve, refine them to convergence and polish them on every point.
    const std::size_t stride = (times.size() + kCoarsePoints - 1) / kCoarsePoints;
    const std::vector<double> coarseTimes = thinned(times, stride);
    const std::vector<double> coarseValues = thinned(normalised, stride);
    const ShapeProblem coarse(coarseTimes, coarseValues, held, heldAt);
    std::vector<ShapeProblem::Start> screened = coarse.screen(guesses(coarseTimes, coarseValues));
    const std::size_t explored = std::min(kExploredStarts, screened.size());
    std::partial_sort(screened.begin(), screened.begin() + static_cast<std::ptrdiff_t>(explored), screened.end(),
                      [](const ShapeProblem::Start &a, const ShapeProblem::Start &b) { return a.cost < b.cost; });
    std::vector<MinimiserRun> runs;
    for (std::size_t i = 0; i < explored; ++i) runs.push_back({coarse.reduced(screened[i].x)});
    const double exact = singlePrecision(values) ? kSinglePrecisionExactRelativeRmse : kExactRelativeRmse;
    runs = runFrom(coarse, runs, kExploreIterations, exact);
    runs = runFrom(coarse, best(runs, kRefinedStarts), kProbeIterations, exact);
    const double hopelessCost = kHopelessRmse * kHopelessRmse * static_cast<double>(coarse.size());
    if (runs.front().cost <= hopelessCost) {
        runs = runFrom(coarse, best(runs, kRefinedStarts), LevenbergMarquardt::kMaxIterations, exact);
        if (stride > 1)
            runs = runFrom(problem, best(runs, kPolishedStarts), LevenbergMarquardt::kMaxIterations, exact);
    } else if (stride > 1) {
        runs.front().cost = problem.cost(runs.front().x);
    }
    const MinimiserRun &best = runs.front();
    FitResult result;
    describe(problem, best, peak, times, result);
    return result;
}
