// A fit of the model to a curve, as --fit does it.
#include "Core.h"

#include "fit/CurveFit.h"
#include "fit/FitJson.h"
#include "fit/ShapeProblem.h"

#include <pybind11/stl.h>

#include <algorithm>

namespace hrfplot_python {

namespace {

std::string shapeKeys() {
    std::string keys;
    for (const FittedParameter &row : kFittedParameters) {
        if (!keys.empty()) keys += ", ";
        keys += parameterInfo(row.id).key;
    }
    return keys;
}

// The held parameters as --fit-hold names them, with its messages.
std::vector<Parameter> heldParameters(const std::vector<std::string> &names) {
    std::vector<Parameter> held;
    for (const std::string &name : names) {
        const std::optional<Parameter> parameter = parameterForKey(name);
        const bool shape = parameter && std::any_of(kFittedParameters.begin(), kFittedParameters.end(),
                                                    [&](const FittedParameter &row) { return row.id == *parameter; });
        if (!shape) throw py::value_error("'" + name + "' is not a shape parameter; use " + shapeKeys());
        if (std::find(held.begin(), held.end(), *parameter) != held.end())
            throw py::value_error("'" + name + "' is named twice");
        held.push_back(*parameter);
    }
    return held;
}

// The fit as a dict: the fitted model's parameters, scale, rmse, standard
// errors (NaN where there is none), degrees of freedom, --fit's JSON and the
// error (empty on success). A curve or holds refused before any fit raise
// ValueError with --fit's message.
py::dict fit(const std::vector<double> &times, const std::vector<double> &values, const std::vector<double> &heldAt,
             const std::vector<std::string> &hold) {
    if (times.size() != values.size())
        throw py::value_error("the times (" + std::to_string(times.size()) + ") and values (" +
                              std::to_string(values.size()) + ") differ in length");
    const FitOptions options{heldParameters(hold), modelOf(heldAt)};
    std::optional<FitResult> result;
    {
        py::gil_scoped_release release;
        result.emplace(fitCurve(times, values, options));
    }
    if (result->refused != FitResult::Refusal::None) throw py::value_error(result->error);
    py::dict out;
    out["parameters"] = valuesOf(result->model);
    out["scale"] = result->scale;
    out["rmse"] = result->rmse;
    out["errors"] = std::vector<double>(result->errors.begin(), result->errors.end());
    out["degrees_of_freedom"] = result->degreesOfFreedom;
    out["iterations"] = result->iterations;
    out["converged"] = result->converged;
    out["undetermined"] = result->undetermined;
    out["error"] = result->error;
    out["json"] = fitJson(*result);
    return out;
}

} // namespace

void bindFit(py::module_ &module) {
    module.def("fit", &fit, py::arg("times"), py::arg("values"), py::arg("held_at"), py::arg("hold"),
               "What --fit finds for the curve, holding the named shape parameters at held_at's values.");
}

} // namespace hrfplot_python
