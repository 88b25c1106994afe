#pragma once

#include "model/HRF.h"
#include "model/Parameter.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

// What reading another package's text gave: the parameters, or a one-line
// message saying what was expected.
struct PackageReading {
    std::optional<HRF> model;
    std::string error;

    static PackageReading refused(std::string message) { return {std::nullopt, std::move(message)}; }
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
