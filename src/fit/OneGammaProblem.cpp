#include "fit/OneGammaProblem.h"

#include "fit/GammaSlopes.h"
#include "fit/VariableProjection.h"
#include "model/GammaDensity.h"

#include <algorithm>
#include <cmath>

OneGammaProblem::OneGammaProblem(std::span<const double> times, std::span<const double> values, bool freeStart,
                                 double fixedStart)
    : times_(times), values_(values), freeStart_(freeStart), fixedStart_(fixedStart), model_(times.size()) {}

std::vector<double> OneGammaProblem::toX(const SingleGamma &gamma) const {
    std::vector<double> x{std::log(gamma.shape), std::log(gamma.rate)};
    if (freeStart_) x.push_back(gamma.start);
    return x;
}

SingleGamma OneGammaProblem::toGamma(std::span<const double> x) const {
    return {std::exp(x[0]), std::exp(x[1]), freeStart_ ? x[2] : fixedStart_};
}

double OneGammaProblem::evaluate(std::span<const double> x) const {
    const SingleGamma gamma = toGamma(x);
    if (!(gamma.shape >= 1.0 && gamma.shape <= kMaxOneGammaShape)) return 0.0;
    const GammaDensity density(gamma.shape, gamma.rate);
    for (std::size_t i = 0; i < times_.size(); ++i) {
        model_[i] = density(times_[i] - gamma.start);
        if (!std::isfinite(model_[i])) return 0.0;
    }
    return projectedScale(model_, values_);
}

double OneGammaProblem::amplitude(std::span<const double> x) const { return evaluate(x); }

void OneGammaProblem::residuals(std::span<const double> x, std::span<double> f) const {
    const double amplitude = evaluate(x);
    for (std::size_t i = 0; i < times_.size(); ++i)
        f[i] = amplitude == 0.0 ? -values_[i] : amplitude * model_[i] - values_[i];
}

bool OneGammaProblem::jacobian(std::span<const double> x, std::span<double> jacobian) const {
    const double amplitude = evaluate(x);
    if (amplitude == 0.0) return false;
    const SingleGamma gamma = toGamma(x);
    const GammaSlopes slopes(GammaDensity(gamma.shape, gamma.rate));
    const std::size_t p = parameterCount();
    for (std::size_t i = 0; i < times_.size(); ++i) {
        const std::span<double> row = jacobian.subspan(i * p, p);
        const double sinceStart = times_[i] - gamma.start;
        if (!(sinceStart > 0.0)) {
            std::fill(row.begin(), row.end(), 0.0);
            continue;
        }
        const double g = model_[i];
        row[0] = g * slopes.logShapeSlope(std::log(sinceStart));
        row[1] = g * slopes.logRateSlope(sinceStart);
        if (freeStart_) row[2] = -g * slopes.variateSlope(sinceStart);
    }
    return projectJacobian(model_, values_, amplitude, p, jacobian);
}

LeastSquaresProblem OneGammaProblem::leastSquares() const {
    LeastSquaresProblem problem;
    problem.residualCount = times_.size();
    problem.parameterCount = parameterCount();
    problem.residuals = [this](std::span<const double> x, std::span<double> f) { residuals(x, f); };
    problem.jacobian = [this](std::span<const double> x, std::span<double> j) { return jacobian(x, j); };
    return problem;
}
