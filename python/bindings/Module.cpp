// hrfplot._core: the Python face of the layers the command line uses. Every
// function calls the same code as the command line and returns what it
// prints or writes, as numbers or arrays; the pure-Python package (hrfplot/)
// shapes them into the API. The model's functions are here, the other
// layers' in the files beside this one (Conventions, Design, Fit, Nilearn). Parameters arrive as Python floats (doubles) and
// are read as the command line reads the same number typed as text, so that
// HRF(tr=0.8) is bit for bit --tr=0.8.
#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/MetricsJson.h"
#include "model/NumberText.h"
#include "model/Parameter.h"
#include "model/ShapeMetrics.h"
#include "model/SpmVector.h"

#include "Core.h"

#include <pybind11/stl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hrfplot_python {

namespace {

// A parameter as the command line reads it: the double's shortest text, read
// in single precision.
float parameterValue(const ParameterInfo &row, double value) {
    const std::string text = formatNumber(value);
    const NumberRead<float> read = readFloat(text);
    if (!read.ok())
        throw py::value_error(std::string(row.key) + ": " + text + " " + std::string(refusalReason(read.status)));
    return read.value;
}

} // namespace

HRF modelOf(const std::vector<double> &values) {
    if (values.size() != kParameterCount)
        throw py::value_error("expected " + std::to_string(kParameterCount) + " parameters");
    HRF model;
    for (const ParameterInfo &row : kParameters) (model.*row.set)(parameterValue(row, values[parameterIndex(row.id)]));
    return model;
}

std::vector<double> valuesOf(const HRF &model) {
    std::vector<double> read;
    for (const ParameterInfo &row : kParameters) read.push_back(static_cast<double>((model.*row.get)()));
    return read;
}

std::vector<double> doubles(const py::array_t<double, py::array::c_style | py::array::forcecast> &array) {
    if (array.ndim() != 1) throw py::value_error("expected a one-dimensional array");
    const double *data = array.data();
    return {data, data + array.size()};
}

namespace {

py::list parameterTable() {
    py::list rows;
    for (const ParameterInfo &row : kParameters) {
        py::dict item;
        item["key"] = std::string(row.key);
        item["name"] = std::string(row.name);
        item["unit"] = std::string(row.unit);
        item["default"] = static_cast<double>(row.defaultValue);
        rows.append(item);
    }
    return rows;
}

std::vector<double> readParameters(const std::vector<double> &values) { return valuesOf(modelOf(values)); }

py::tuple samples(const std::vector<double> &values) {
    const HRF model = modelOf(values);
    std::vector<ResponseSample> list;
    {
        py::gil_scoped_release release;
        list = model.calculateHRF();
    }
    static_assert(sizeof(ResponseSample) == 4 * sizeof(float), "a sample is four packed floats");
    const auto rows = static_cast<py::ssize_t>(list.size());
    return py::make_tuple(ownedArray<ResponseSample, float>(std::move(list), {rows, 4}),
                          static_cast<long long>(model.sampleCount()));
}

std::string metrics(const std::vector<double> &values) {
    const HRF model = modelOf(values);
    py::gil_scoped_release release;
    return metricsJson(computeShapeMetrics(model), toSpm(model));
}

py::array_t<double> evaluate(const std::vector<double> &values, py::array_t<double, py::array::c_style | py::array::forcecast> times) {
    const ContinuousHrf curve(modelOf(values));
    const py::buffer_info in = times.request();
    std::vector<double> out(static_cast<std::size_t>(in.size));
    {
        const double *t = static_cast<const double *>(in.ptr);
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = curve.hrf(t[i]);
    }
    std::vector<py::ssize_t> shape(in.shape.begin(), in.shape.end());
    return ownedArray<double, double>(std::move(out), shape);
}

std::vector<double> spmVector(const std::vector<double> &values) {
    const SpmVector p = toSpm(modelOf(values));
    return {p.begin(), p.end()};
}

} // namespace

} // namespace hrfplot_python

PYBIND11_MODULE(_core, module) {
    using namespace hrfplot_python;
    module.doc() = "hrfplot's core: the model, the conventions, events, designs, fits and exact regressors, as the "
                   "command line computes them.";
    module.def("parameter_table", &parameterTable,
               "The eight parameters in order: key (the command line's option), name, unit and default.");
    module.def("read_parameters", &readParameters, py::arg("values"),
               "The eight parameters as the model holds them (single precision, read as the command line reads "
               "the same numbers), as Python floats.");
    module.def("samples", &samples, py::arg("values"),
               "The samples (time, response, undershoot, hrf) as a float32 array of shape (n, 4), at most 2**20 "
               "rows, and the number of samples the kernel holds (more than n when cut).");
    module.def("metrics_json", &metrics, py::arg("values"), "What --metrics prints, as JSON text.");
    module.def("evaluate", &evaluate, py::arg("values"), py::arg("times"),
               "The continuous HRF in double precision at each time (seconds).");
    module.def(
        "number_text", [](double value) { return formatNumber(static_cast<float>(value)); }, py::arg("value"),
        "A parameter's value as the program writes it: the shortest text that reads back as the same "
        "single-precision number.");
    module.def("spm_p", &spmVector, py::arg("values"), "SPM's parameter vector p (seven numbers).");
    bindConventions(module);
    bindDesign(module);
    bindFit(module);
    bindNilearn(module);
}
