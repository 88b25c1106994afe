#include "fit/FitErrors.h"

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Columns of J whose relative norm falls below this are taken as undetermined.
constexpr double kRankTolerance = 1e-12;

struct MatrixFree {
    void operator()(gsl_matrix *matrix) const { gsl_matrix_free(matrix); }
};
using Matrix = std::unique_ptr<gsl_matrix, MatrixFree>;

} // namespace

std::vector<double> standardErrors(const ShapeProblem &problem, std::span<const double> x, double cost,
                                   int degreesOfFreedom) {
    const std::size_t n = problem.size(), p = problem.freeCount();
    std::vector<double> errors(p, std::numeric_limits<double>::quiet_NaN());
    if (p == 0 || degreesOfFreedom <= 0) return errors;
    Matrix jacobian(gsl_matrix_alloc(n, p));
    Matrix covariance(gsl_matrix_alloc(p, p));
    if (!jacobian || !covariance) return errors;
    // A matrix GSL allocates has rows of exactly p doubles.
    if (!problem.jacobian(x, std::span<double>(jacobian->data, n * p))) return errors;
    if (gsl_multifit_nlinear_covar(jacobian.get(), kRankTolerance, covariance.get()) != 0) return errors;
    const double variance = cost / degreesOfFreedom;
    for (std::size_t j = 0; j < p; ++j) {
        const double diagonal = gsl_matrix_get(covariance.get(), j, j);
        // GSL leaves a column it finds dependent at 0 in the inverse.
        if (diagonal > 0.0) errors[j] = std::sqrt(variance * diagonal);
    }
    return errors;
}
