/*
 * Builds the model a command line asks for and turns a model into the text that a script reads.
 * requestedModel lays its sources over one another from weakest to strongest, while metricsText
 * and packagesText take a finished model. Errors and notes are handed back as strings, and nothing
 * is printed here.
 */
#include "front/RequestedModel.h"

#include "conventions/PackageReading.h"
#include "conventions/PackageText.h"
#include "model/MetricsJson.h"
#include "model/ShapeMetrics.h"
#include "model/SpmVector.h"

RequestedModel requestedModel(HRF start, const ModelRequest &request) {
    RequestedModel result;
    HRF parameters = start;
    if (const std::optional<float> tr = request.parameters[parameterIndex(Parameter::Tr)])
        parameters.set(Parameter::Tr, *tr);
    if (request.preset) parameters = presetModel(*request.preset, parameters);
    if (!request.fromText.empty()) {
        // The parameters so far go in as the base, and the model read replaces them whole.
        const PackageReading read = readPackageText(request.fromText, parameters);
        if (!read.model) {
            result.error = "--from: " + read.error;
            return result;
        }
        parameters = *read.model;
        if (!read.notice.empty()) result.notes.push_back("--from: " + read.notice);
    }
    // Options come last so that they win over the preset and the pasted text; a row without a
    // value keeps what those set.
    for (const ParameterInfo &row : kParameters)
        if (const std::optional<float> value = request.parameters[parameterIndex(row.id)])
            parameters.set(row.id, *value);
    result.model = parameters;
    return result;
}

std::string metricsText(const HRF &model) { return metricsJson(computeShapeMetrics(model), toSpm(model)) + '\n'; }

// One package's text alone is what a script pastes; all of them come under
// each package's name, with what each text does not carry.
PackagesText packagesText(std::span<const Package> packages, const HRF &model) {
    PackagesText result;
    // Checked once before the loop, so an error comes without any partial text.
    if (const std::optional<std::string> reason = noFiniteCurve(model)) {
        result.error = "--as: " + *reason + "; no package's text can draw it";
        return result;
    }
    std::string &text = result.text;
    for (const Package package : packages) {
        const PackageText written = packageText(package, model);
        if (packages.size() > 1) text += "== " + std::string(packageInfo(package).name) + " ==\n";
        text += written.text;
        if (!text.ends_with('\n')) text += '\n';
        if (packages.size() > 1) {
            if (!written.note.empty()) text += "(" + written.note + ")\n";
            text += '\n';
        }
    }
    return result;
}
