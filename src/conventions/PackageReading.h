#pragma once

#include "model/HRF.h"
#include "model/Parameter.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

// What reading another package's text gave: the parameters, or a one-line
// message saying what was expected.
//
// A text's repetition time (spm_hrf's RT, NeuroElf's sf, nilearn's t_r, an
// hrfplot command line's --tr) is never applied: it is how often the package
// samples, which the user's own scans decide, and a paste or --from keeps
// the current one, as a preset does. A reader sets textTr to what the text
// says; readPackageText then sets `notice` when it differs from the current
// repetition time, for the status bar or the error stream.
struct PackageReading {
    std::optional<HRF> model;
    std::string error;
    std::optional<double> textTr;
    std::string notice;

    static PackageReading refused(std::string message) {
        PackageReading reading;
        reading.error = std::move(message);
        return reading;
    }
    static PackageReading read(const HRF &model) {
        PackageReading reading;
        reading.model = model;
        return reading;
    }
};

// The base model with these parameters set, each rounded to single
// precision; refused, naming the parameter and the formula it came from, when
// a value is not finite or beyond single precision.
struct DerivedValue {
    Parameter parameter;
    double value;
    const char *formula;
};
PackageReading withParameters(const HRF &base, std::initializer_list<DerivedValue> values);

// Whether two models hold the same bits in every parameter (any NaN matching
// any NaN).
bool sameParameters(const HRF &a, const HRF &b);
