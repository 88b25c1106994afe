#pragma once

#include "fit/ShapeProblem.h"

#include <span>

// The standard errors of a least-squares solution's free parameters, in the
// problem's own coordinates (kFittedParameters' order, the free ones only):
// √diag(s² · (JᵀJ)⁻¹) with s² = cost ÷ degreesOfFreedom, J the problem's
// Jacobian at x. NaN where J is not finite or does not determine a
// parameter (GSL's rank-revealing inverse), or when there are no degrees of
// freedom.
std::vector<double> standardErrors(const ShapeProblem &problem, std::span<const double> x, double cost,
                                   int degreesOfFreedom);
