#pragma once

#include "model/HRF.h"
#include "model/Parameter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// --fit's work once the curve file's text is read, shared by the program
// that loads no Qt library and the command line's Qt program, so that both
// print the same JSON, the same messages and end with the same status.

// What the command line chose for the fit.
struct FitChoices {
    std::string path;                  // --fit, as given: messages name it
    std::optional<std::string> column; // --fit-column
    std::optional<double> interval;    // --fit-dt, read by readCurveIntervalText
    std::vector<Parameter> held;       // --fit-hold
};

// What the fit prints, in order.
struct FitAnswer {
    // A curve or a hold refused before anything was fitted (too few points,
    // say): this message, no JSON, and kExitUsage.
    std::optional<std::string> refusal;
    // Said on the error stream before the JSON: the spacing a file of one
    // value a line was given, since a wrong one fits as well as the right
    // one with other parameters.
    std::vector<std::string> notes;
    // The fit's JSON and its newline, printed whether or not it matched: a
    // script reads the numbers of the closest fit found.
    std::string json;
    // Said after the JSON when the fit found no match, which ends in
    // kExitFitFailed.
    std::optional<std::string> failure;

    int status() const;
};

// Fits the model to the curve in `text`, the content of the file at
// choices.path, starting from (and holding parameters at) `start`. A file of
// one value a line is spaced by --fit-dt or else the repetition time; a file
// with times has its own spacing, and --fit-dt there is refused.
FitAnswer fitCurveText(const FitChoices &choices, const HRF &start, std::string_view text);
