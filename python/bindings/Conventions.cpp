// The HRF in other packages' terms: what --from reads, the presets and what
// --as prints, over the same conventions layer.
#include "Core.h"

#include "conventions/Package.h"
#include "conventions/PackageText.h"
#include "conventions/Presets.h"

#include <pybind11/stl.h>

namespace hrfplot_python {

namespace {

// The parameters the text gives over the current ones, and the notice on a
// repetition time the text says but does not apply; ValueError with --from's
// message.
py::tuple fromText(const std::string &text, const std::vector<double> &current) {
    const PackageReading read = readPackageText(text, modelOf(current));
    if (!read.model) throw py::value_error(read.error);
    return py::make_tuple(valuesOf(*read.model), read.notice);
}

std::vector<double> preset(const std::string &key, const std::vector<double> &current) {
    const std::optional<Preset> id = presetForKey(key);
    if (!id) throw py::value_error("unknown preset '" + key + "'");
    return valuesOf(presetModel(*id, modelOf(current)));
}

// The text and its note; ValueError, as --as refuses it, for a model no
// package's text can draw.
py::tuple asText(const std::string &key, const std::vector<double> &values) {
    const std::optional<Package> package = packageForKey(key);
    if (!package) throw py::value_error("unknown package '" + key + "'");
    const HRF model = modelOf(values);
    if (const std::optional<std::string> reason = noFiniteCurve(model))
        throw py::value_error(*reason + "; no package's text can draw it");
    const PackageText written = packageText(*package, model);
    return py::make_tuple(written.text, written.note);
}

template <typename Rows>
std::vector<std::string> keys(const Rows &rows) {
    std::vector<std::string> list;
    for (const auto &row : rows) list.emplace_back(row.key);
    return list;
}

} // namespace

void bindConventions(py::module_ &module) {
    module.def("from_text", &fromText, py::arg("text"), py::arg("current"),
               "The parameters another package's text gives, over the current ones (what --from reads), and the "
               "notice on a repetition time the text names but does not set.");
    module.def("preset", &preset, py::arg("key"), py::arg("current"),
               "The current parameters with a preset's (the repetition time stays).");
    module.def("as_text", &asText, py::arg("package"), py::arg("values"),
               "What --as=PACKAGE prints for the parameters, and its note.");
    module.def("preset_keys", [] { return keys(kPresets); }, "The presets' names, as --preset takes them.");
    module.def("package_keys", [] { return keys(kPackages); }, "The packages' names, as --as takes them.");
}

} // namespace hrfplot_python
