#include "fit/ShapeProblem.h"

#include "fit/GammaSlopes.h"
#include "fit/VariableProjection.h"
#include "model/ContinuousHrf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double value(const ParameterValues &values, Parameter parameter) { return values[parameterIndex(parameter)]; }

} // namespace

ShapeProblem::ShapeProblem(std::span<const double> times, std::span<const double> values,
                           const HeldParameters &held, const ShapeVector &heldAt)
    : times_(times), values_(values), heldAt_(heldAt), model_(times.size()), samples_(times.size()) {
    for (std::size_t j = 0; j < held.size(); ++j)
        if (!held[j]) free_.push_back(j);
}

ShapeVector ShapeProblem::expanded(std::span<const double> x) const {
    ShapeVector point = heldAt_;
    for (std::size_t k = 0; k < free_.size(); ++k) point[free_[k]] = x[k];
    return point;
}

std::vector<double> ShapeProblem::reduced(const ShapeVector &point) const {
    std::vector<double> x;
    for (std::size_t j : free_) x.push_back(point[j]);
    return x;
}

ShapeVector ShapeProblem::toShape(const ParameterValues &values) {
    ShapeVector x{};
    for (std::size_t j = 0; j < x.size(); ++j) {
        const double v = value(values, kFittedParameters[j].id);
        x[j] = kFittedParameters[j].logarithmic ? std::log(v) : v;
    }
    return x;
}

ParameterValues ShapeProblem::toValues(std::span<const double> x) {
    ParameterValues values;
    values.fill(kNaN);
    for (std::size_t j = 0; j < kFittedParameters.size(); ++j)
        values[parameterIndex(kFittedParameters[j].id)] = kFittedParameters[j].logarithmic ? std::exp(x[j]) : x[j];
    return values;
}

bool ShapeProblem::withinSearchRegion(const ParameterValues &values) {
    const auto within = [](double v, const Range &range) { return v >= range.low && v <= range.high; };
    // Each term's shape (delay ÷ dispersion) and the time from the onset to its
    // peak, (shape − 1) ÷ dispersion.
    const double responseDispersion = value(values, Parameter::ResponseDispersion);
    const double undershootDispersion = value(values, Parameter::UndershootDispersion);
    const double responseShape = value(values, Parameter::ResponseDelay) / responseDispersion;
    const double undershootShape = value(values, Parameter::UndershootDelay) / undershootDispersion;
    return within(value(values, Parameter::Ratio), kRatioRange) && within(responseShape, kShapeRange) &&
           within(undershootShape, kShapeRange) &&
           (undershootShape - 1.0) / undershootDispersion >= (responseShape - 1.0) / responseDispersion;
}

double ShapeProblem::projectedScale(std::span<const double> x) const {
    // The same bits, so that the model kept is the one this point gives.
    if (!modelAt_.empty() && modelAt_.size() == x.size() &&
        std::memcmp(modelAt_.data(), x.data(), x.size() * sizeof(double)) == 0)
        return modelScale_;
    modelAt_.assign(x.begin(), x.end());
    modelScale_ = modelScaleAt(x);
    return modelScale_;
}

double ShapeProblem::modelScaleAt(std::span<const double> x) const {
    const ParameterValues values = toValues(expanded(x));
    if (!withinSearchRegion(values)) return 0.0;
    const ContinuousHrf curve(values);
    for (std::size_t i = 0; i < size(); ++i) {
        samples_[i] = curve.at(times_[i]);
        model_[i] = samples_[i].hrf;
    }
    return scaleFor(model_);
}

double ShapeProblem::scaleFor(std::span<const double> model) const {
    double highest = 0.0, lowest = 0.0;
    for (const double value : model) {
        highest = std::max(highest, value);
        lowest = std::min(lowest, value);
    }
    const double scale = ::projectedScale(model, values_);
    // Upside down, the response's dip must stay the largest swing: an
    // undershoot that outweighs it would turn into a rise, and a step or a
    // ramp would pass for an inverted HRF.
    if (scale < 0.0 && highest < -lowest) return 0.0;
    return scale;
}

double ShapeProblem::costFor(double scale, std::span<const double> model) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < size(); ++i) {
        const double f = scale == 0.0 ? -values_[i] : scale * model[i] - values_[i];
        sum += f * f;
    }
    return sum;
}

double ShapeProblem::scale(std::span<const double> x) const { return projectedScale(x); }

void ShapeProblem::residuals(std::span<const double> x, std::span<double> f) const {
    const double scale = projectedScale(x);
    for (std::size_t i = 0; i < size(); ++i) f[i] = scale == 0.0 ? -values_[i] : scale * model_[i] - values_[i];
}

double ShapeProblem::cost(std::span<const double> x) const {
    const double scale = projectedScale(x);
    return costFor(scale, model_);
}

bool ShapeProblem::jacobian(std::span<const double> x, std::span<double> jacobian) const {
    const double scale = projectedScale(x);
    if (scale == 0.0) return false;
    const ParameterValues values = toValues(expanded(x));
    const ContinuousHrf curve(values);
    const GammaSlopes response(curve.responseDensity());
    const GammaSlopes undershoot(curve.undershootDensity());
    const double ratio = value(values, Parameter::Ratio);
    const std::size_t p = freeCount();

    // ∂m/∂x_j into the rows, then projected.
    for (std::size_t i = 0; i < size(); ++i) {
        const std::span<double> row = jacobian.subspan(i * p, p);
        const double sinceOnset = times_[i] - curve.onset();
        if (!(sinceOnset > 0.0)) {
            std::fill(row.begin(), row.end(), 0.0);
            continue;
        }
        const double logX = std::log(sinceOnset);
        const ContinuousSample &sample = samples_[i];
        // m = g₁ − g₂ ÷ ratio, where sample.undershoot is already g₂ ÷ ratio.
        ParameterValues derivative{};
        derivative[parameterIndex(Parameter::Onset)] = -(sample.response * response.variateSlope(sinceOnset) -
                                                         sample.undershoot * undershoot.variateSlope(sinceOnset));
        derivative[parameterIndex(Parameter::ResponseDelay)] = sample.response * response.delaySlope(logX);
        derivative[parameterIndex(Parameter::ResponseDispersion)] =
            sample.response * response.dispersionSlope(sinceOnset, logX);
        derivative[parameterIndex(Parameter::UndershootDelay)] = -sample.undershoot * undershoot.delaySlope(logX);
        derivative[parameterIndex(Parameter::UndershootDispersion)] =
            -sample.undershoot * undershoot.dispersionSlope(sinceOnset, logX);
        derivative[parameterIndex(Parameter::Ratio)] = sample.undershoot / ratio;
        for (std::size_t j = 0; j < p; ++j) {
            const FittedParameter &fitted = kFittedParameters[free_[j]];
            // ∂m/∂log v = v · ∂m/∂v.
            row[j] = derivative[parameterIndex(fitted.id)] * (fitted.logarithmic ? value(values, fitted.id) : 1.0);
        }
    }
    return projectJacobian(model_, values_, scale, p, jacobian);
}

std::vector<ShapeProblem::Start> ShapeProblem::screen(std::span<const ParameterValues> guesses) const {
    // The held parameters' values, which replace the guesses' own.
    const ParameterValues heldValues = toValues(heldAt_);
    const bool ratioHeld = !isFree(kFittedParameters.size() - 1);
    double yy = 0.0;
    for (std::size_t i = 0; i < size(); ++i) yy += values_[i] * values_[i];

    // A grid's guesses share their gamma terms (a few onsets and shapes, each
    // met with many of the others), so each term's densities at the times are
    // worked out once: the same numbers ContinuousHrf gives, keyed by the bits
    // they are computed from.
    std::map<std::array<std::uint64_t, 3>, std::vector<double>> terms;
    const auto term = [&](double onset, const GammaDensity &density) -> const std::vector<double> & {
        const std::array<std::uint64_t, 3> key{std::bit_cast<std::uint64_t>(onset),
                                               std::bit_cast<std::uint64_t>(density.shape()),
                                               std::bit_cast<std::uint64_t>(density.rate())};
        const auto [found, added] = terms.try_emplace(key);
        if (added) {
            found->second.resize(size());
            for (std::size_t i = 0; i < size(); ++i) found->second[i] = density(times_[i] - onset);
        }
        return found->second;
    };

    std::vector<Start> starts;
    starts.reserve(guesses.size());
    std::vector<double> model(size());
    for (ParameterValues guess : guesses) {
        for (std::size_t j = 0; j < kFittedParameters.size(); ++j)
            if (!isFree(j))
                guess[parameterIndex(kFittedParameters[j].id)] = heldValues[parameterIndex(kFittedParameters[j].id)];
        ParameterValues unitRatio = guess;
        unitRatio[parameterIndex(Parameter::Ratio)] = 1.0;
        const ContinuousHrf curve(unitRatio);
        const std::vector<double> &g1 = term(curve.onset(), curve.responseDensity());
        const std::vector<double> &g2 = term(curve.onset(), curve.undershootDensity());
        // Least squares for y ≈ a·g₁ − b·g₂ by the normal equations.
        double g1g1 = 0.0, g2g2 = 0.0, g1g2 = 0.0, g1y = 0.0, g2y = 0.0;
        for (std::size_t i = 0; i < size(); ++i) {
            g1g1 += g1[i] * g1[i];
            g2g2 += g2[i] * g2[i];
            g1g2 += g1[i] * g2[i];
            g1y += g1[i] * values_[i];
            g2y += g2[i] * values_[i];
        }
        const double determinant = g1g1 * g2g2 - g1g2 * g1g2;
        const double a = (g1y * g2g2 - g1g2 * g2y) / determinant;
        const double b = (g1g2 * g1y - g1g1 * g2y) / determinant;
        ParameterValues start = guess;
        // Amplitudes of one sign: an HRF, upright or inverted as a whole.
        const bool bothTerms = ((a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0)) && a / b < kNoUndershootRatio;
        if (!ratioHeld) start[parameterIndex(Parameter::Ratio)] = bothTerms ? a / b : kNoUndershootRatio;
        const ShapeVector x = toShape(start);
        if (!withinSearchRegion(start)) {
            starts.push_back({x, yy});
        } else if (!bothTerms || ratioHeld) {
            // Without an undershoot of the response's sign, or with the ratio held, the
            // two-amplitude fit is not the start's: cost the start itself, as
            // cost() would, at the parameters its point stands for.
            const ParameterValues values = toValues(expanded(reduced(x)));
            if (!withinSearchRegion(values)) {
                starts.push_back({x, costFor(0.0, {})});
                continue;
            }
            const ContinuousHrf startCurve(values);
            const std::vector<double> &response = term(startCurve.onset(), startCurve.responseDensity());
            const std::vector<double> &undershoot = term(startCurve.onset(), startCurve.undershootDensity());
            const double ratio = value(values, Parameter::Ratio);
            for (std::size_t i = 0; i < size(); ++i) model[i] = response[i] - undershoot[i] / ratio;
            starts.push_back({x, costFor(scaleFor(model), model)});
        } else {
            // At the solution the residual is orthogonal to both terms: its square is y·y − (a·g₁·y − b·g₂·y).
            const double twoAmplitudeCost = yy - (a * g1y - b * g2y);
            starts.push_back({x, std::isfinite(twoAmplitudeCost) ? twoAmplitudeCost : yy});
        }
    }
    return starts;
}

LeastSquaresProblem ShapeProblem::leastSquares() const {
    LeastSquaresProblem problem;
    problem.residualCount = size();
    problem.parameterCount = freeCount();
    problem.residuals = [this](std::span<const double> x, std::span<double> f) { residuals(x, f); };
    problem.jacobian = [this](std::span<const double> x, std::span<double> j) { return jacobian(x, j); };
    return problem;
}
