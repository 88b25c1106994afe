#pragma once

#include <cstddef>
#include <span>

// Least squares of scale × m(x) against values y with the scale projected
// out (variable projection): at each x the scale is the best one,
// c = m·y ÷ m·m, and the residuals are f = c·m − y.

// c for the model's values m: 0 when m·m is 0 or c is not finite.
double projectedScale(std::span<const double> model, std::span<const double> values);

// Turns the model's derivatives ∂m_i/∂x_j (row-major, model.size() rows of
// `parameters`) in place into the projected residuals' Jacobian ∂f_i/∂x_j,
// for c the projected scale at that x (not 0):
//     ∂f/∂x_j = c·∂m + m·(∂m·y − 2c·m·∂m) ÷ m·m.
// Returns false when an entry is not finite.
bool projectJacobian(std::span<const double> model, std::span<const double> values, double scale,
                     std::size_t parameters, std::span<double> jacobian);
