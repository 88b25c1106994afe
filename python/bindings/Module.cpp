// hrfplot._core: the Python face of the layers the command line uses. Every
// function here calls the same code as the command line and returns what it
// prints or writes, as numbers or arrays; the pure-Python package (hrfplot/)
// shapes them into the API. Parameters arrive as Python floats (doubles) and
// are read as the command line reads the same number typed as text, so that
// HRF(tr=0.8) is bit for bit --tr=0.8.
#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/MetricsJson.h"
#include "model/NumberText.h"
#include "model/Parameter.h"
#include "model/ShapeMetrics.h"
#include "model/SpmVector.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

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

HRF modelOf(const std::vector<double> &values) {
    if (values.size() != kParameterCount)
        throw py::value_error("expected " + std::to_string(kParameterCount) + " parameters");
    HRF model;
    for (const ParameterInfo &row : kParameters) (model.*row.set)(parameterValue(row, values[parameterIndex(row.id)]));
    return model;
}

// An array over a vector that it owns, without a copy.
template <typename Item, typename Scalar>
py::array_t<Scalar> ownedArray(std::vector<Item> items, std::vector<py::ssize_t> shape) {
    auto held = std::make_unique<std::vector<Item>>(std::move(items));
    // The capsule owns the vector from here on and deletes it with the array.
    py::capsule owner(held.get(), [](void *p) { delete static_cast<std::vector<Item> *>(p); });
    const std::vector<Item> &data = *held.release();
    std::vector<py::ssize_t> strides(shape.size());
    py::ssize_t stride = sizeof(Scalar);
    for (std::size_t i = shape.size(); i-- > 0;) {
        strides[i] = stride;
        stride *= shape[i];
    }
    return py::array_t<Scalar>(shape, strides, reinterpret_cast<const Scalar *>(data.data()), owner);
}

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

std::vector<double> readParameters(const std::vector<double> &values) {
    const HRF model = modelOf(values);
    std::vector<double> read;
    for (const ParameterInfo &row : kParameters) read.push_back(static_cast<double>((model.*row.get)()));
    return read;
}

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

PYBIND11_MODULE(_core, module) {
    module.doc() = "hrfplot's core: the model, its samples and metrics, as the command line computes them.";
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
}
