#include "fit/VariableProjection.h"

#include <cmath>
#include <vector>

double projectedScale(std::span<const double> model, std::span<const double> values) {
    double modelSquared = 0.0;
    double modelTimesValues = 0.0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        modelSquared += model[i] * model[i];
        modelTimesValues += model[i] * values[i];
    }
    const double scale = modelTimesValues / modelSquared;
    return modelSquared > 0.0 && std::isfinite(scale) ? scale : 0.0;
}

bool projectJacobian(std::span<const double> model, std::span<const double> values, double scale,
                     std::size_t parameters, std::span<double> jacobian) {
    const std::size_t p = parameters;
    std::vector<double> derivativeTimesValues(p), derivativeTimesModel(p);
    double modelSquared = 0.0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        modelSquared += model[i] * model[i];
        for (std::size_t j = 0; j < p; ++j) {
            derivativeTimesValues[j] += jacobian[i * p + j] * values[i];
            derivativeTimesModel[j] += jacobian[i * p + j] * model[i];
        }
    }
    bool finite = true;
    for (std::size_t i = 0; i < model.size(); ++i) {
        for (std::size_t j = 0; j < p; ++j) {
            double &entry = jacobian[i * p + j];
            entry = scale * entry +
                    model[i] * (derivativeTimesValues[j] - 2.0 * scale * derivativeTimesModel[j]) / modelSquared;
            finite = finite && std::isfinite(entry);
        }
    }
    return finite;
}
