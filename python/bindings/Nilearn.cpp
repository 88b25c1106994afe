// The exact regressors behind hrfplot.nilearn: kernels given as sums of
// gamma densities in double precision (nilearn's HRFs and their finite
// differences, each part divided by its own area as nilearn divides each
// sampled kernel by its sum), or an hrfplot model's own kernel, convolved
// with the events exactly (ExactRegressor) at any ascending times.
#include "Core.h"

#include "design/DesignMatrix.h"
#include "design/ExactRegressor.h"
#include "design/HrfKernels.h"
#include "design/RegressorKernel.h"

#include <pybind11/stl.h>

#include <cmath>
#include <tuple>

namespace hrfplot_python {

namespace {

// One gamma term: shape, rate, onset, weight.
using TermSpec = std::tuple<double, double, double, double>;
// A part of a kernel: a factor and the terms it multiplies once they are
// divided by their area over [0, length].
using PartSpec = std::pair<double, std::vector<TermSpec>>;

RegressorKernel kernelOf(const std::vector<PartSpec> &parts, double length) {
    std::vector<RegressorKernel::Term> terms;
    for (const auto &[factor, specs] : parts) {
        std::vector<RegressorKernel::Term> part;
        for (const auto &[shape, rate, onset, weight] : specs) part.push_back({GammaDensity(shape, rate), onset, weight});
        const double area = RegressorKernel(part, length).integral(0.0, length);
        if (!std::isfinite(area) || !(area > 0.0)) throw py::value_error("a kernel's area is not a positive number");
        for (RegressorKernel::Term &term : part) {
            term.weight *= factor / area;
            terms.push_back(term);
        }
    }
    return RegressorKernel(std::move(terms), length);
}

// The events' regressors under each kernel at the times (ascending), an
// event of duration 0 weighted by `impulseArea` (nilearn's one grid step),
// orthogonalised in order when asked: an array of times × kernels.
py::array_t<double> regressors(const std::vector<RegressorKernel> &kernels, const std::vector<double> &onsets,
                               const std::vector<double> &durations, const std::vector<double> &amplitudes,
                               const std::vector<double> &times, double impulseArea, bool orthogonalise) {
    if (onsets.size() != durations.size() || onsets.size() != amplitudes.size())
        throw py::value_error("the onsets, durations and amplitudes differ in length");
    for (std::size_t i = 1; i < times.size(); ++i)
        if (!(times[i] > times[i - 1])) throw py::value_error("the frame times do not increase");
    std::vector<DesignEvent> events;
    for (std::size_t i = 0; i < onsets.size(); ++i)
        events.push_back({onsets[i], durations[i], durations[i] > 0.0 ? amplitudes[i] : amplitudes[i] * impulseArea});
    std::vector<std::vector<double>> columns(kernels.size(), std::vector<double>(times.size(), 0.0));
    {
        py::gil_scoped_release release;
        addExactRegressors(kernels, events, times, columns);
        if (orthogonalise) orthogonaliseColumns(columns);
    }
    std::vector<double> values;
    values.reserve(times.size() * kernels.size());
    for (const std::vector<double> &column : columns) values.insert(values.end(), column.begin(), column.end());
    return ownedArray<double, double>(std::move(values),
                                      {static_cast<py::ssize_t>(times.size()), static_cast<py::ssize_t>(kernels.size())},
                                      true);
}

py::array_t<double> gammaRegressors(const std::vector<std::vector<PartSpec>> &kernelSpecs, double length,
                                    const std::vector<double> &onsets, const std::vector<double> &durations,
                                    const std::vector<double> &amplitudes, const std::vector<double> &times,
                                    double impulseArea, bool orthogonalise) {
    std::vector<RegressorKernel> kernels;
    for (const std::vector<PartSpec> &parts : kernelSpecs) kernels.push_back(kernelOf(parts, length));
    return regressors(kernels, onsets, durations, amplitudes, times, impulseArea, orthogonalise);
}

// The model's own kernel divided by its area (what --export-design uses).
py::array_t<double> modelRegressor(const std::vector<double> &values, const std::vector<double> &onsets,
                                   const std::vector<double> &durations, const std::vector<double> &amplitudes,
                                   const std::vector<double> &times, double impulseArea) {
    KernelBuild kernel = buildKernel(parameterValues(modelOf(values)), KernelKind::Hrf, HrfScale::Area);
    if (!kernel.kernel) throw py::value_error(kernel.error);
    return regressors({std::move(*kernel.kernel)}, onsets, durations, amplitudes, times, impulseArea, false);
}

} // namespace

void bindNilearn(py::module_ &module) {
    module.def("gamma_regressors", &gammaRegressors, py::arg("kernels"), py::arg("length"), py::arg("onsets"),
               py::arg("durations"), py::arg("amplitudes"), py::arg("times"), py::arg("impulse_area"),
               py::arg("orthogonalise"),
               "Exact regressors for kernels given as [(factor, [(shape, rate, onset, weight), …]), …] parts, each "
               "part divided by its area over [0, length].");
    module.def("model_regressor", &modelRegressor, py::arg("values"), py::arg("onsets"), py::arg("durations"),
               py::arg("amplitudes"), py::arg("times"), py::arg("impulse_area"),
               "The exact regressor of the model's HRF divided by its area.");
}

} // namespace hrfplot_python
