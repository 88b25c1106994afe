#pragma once

// What the binding files share: parameters read as the command line reads
// them, arrays over vectors without copies, and the command line's messages
// raised as Python exceptions.
#include "model/HRF.h"
#include "model/Parameter.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace hrfplot_python {

namespace py = pybind11;

// The model holding the eight parameters (Python floats), each read as the
// command line reads the same number typed as text; ValueError otherwise.
HRF modelOf(const std::vector<double> &values);
std::vector<double> valuesOf(const HRF &model);

inline std::string utf8(const QString &text) { return text.toStdString(); }

// An array over a vector that it owns, without a copy; strides in C order
// unless `columnMajor` (a matrix stored column after column).
template <typename Item, typename Scalar>
py::array_t<Scalar> ownedArray(std::vector<Item> items, std::vector<py::ssize_t> shape, bool columnMajor = false) {
    auto held = std::make_unique<std::vector<Item>>(std::move(items));
    // The capsule owns the vector from here on and deletes it with the array.
    py::capsule owner(held.get(), [](void *p) { delete static_cast<std::vector<Item> *>(p); });
    const std::vector<Item> &data = *held.release();
    std::vector<py::ssize_t> strides(shape.size());
    py::ssize_t stride = sizeof(Scalar);
    if (columnMajor) {
        for (std::size_t i = 0; i < shape.size(); ++i) {
            strides[i] = stride;
            stride *= shape[i];
        }
    } else {
        for (std::size_t i = shape.size(); i-- > 0;) {
            strides[i] = stride;
            stride *= shape[i];
        }
    }
    return py::array_t<Scalar>(shape, strides, reinterpret_cast<const Scalar *>(data.data()), owner);
}

// A one-dimensional array of doubles as a vector (any numeric dtype is
// converted; NaN and the like are the caller's to refuse).
std::vector<double> doubles(const py::array_t<double, py::array::c_style | py::array::forcecast> &array);

void bindConventions(py::module_ &module);
void bindDesign(py::module_ &module);
void bindFit(py::module_ &module);
void bindNilearn(py::module_ &module);

} // namespace hrfplot_python
