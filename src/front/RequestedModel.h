#pragma once

#include "conventions/Package.h"
#include "conventions/Presets.h"
#include "model/HRF.h"
#include "model/Parameter.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What a command line says of the parameters besides a parameter file: values
// given as options (by the parameter table's row), a preset (--preset) and
// another package's text (--from, empty for none).
struct ModelRequest {
    std::array<std::optional<float>, kParameterCount> parameters;
    std::optional<Preset> preset;
    std::string fromText;
};

// The model a command line asks for, or why there is none; `notes` are what
// --from's text holds but does not set (its repetition time), each a line
// for the error stream.
struct RequestedModel {
    std::optional<HRF> model;
    std::string error;
    std::vector<std::string> notes;
};

// `start` (the defaults, or a parameter file's), replaced by the preset and
// the pasted text, then by the values given as options. --tr is set before
// the preset and the text too, so that a nilearn onset of a step of TR
// follows the TR given.
RequestedModel requestedModel(HRF start, const ModelRequest &request);

// --metrics: the shape metrics and SPM's p vector as one JSON object, one line.
std::string metricsText(const HRF &model);

// --as: the texts of the packages in turn; with more than one, each under its
// package's name and with what it does not carry. An error (and no text) for
// a model that is not a finite curve.
struct PackagesText {
    std::string text;
    std::string error;
};
PackagesText packagesText(std::span<const Package> packages, const HRF &model);
