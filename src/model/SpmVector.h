#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

class HRF;

// The parameter vector p = [p1 … p7] of SPM's spm_hrf, which writes each gamma
// term with shape p1 ÷ p3 (p2 ÷ p4) and scale p3 (p4), where this model uses
// shape delay ÷ dispersion and rate dispersion. The same density therefore has
//
//     p1 = response delay ÷ response dispersion²     p5 = ratio
//     p2 = undershoot delay ÷ undershoot dispersion²  p6 = onset
//     p3 = 1 ÷ response dispersion                     p7 = kernel length
//     p4 = 1 ÷ undershoot dispersion
//
// and at the defaults both read 6, 16, 1, 1, 6, 0, 32. The repetition time is
// not part of the vector (spm_hrf takes it separately). Index 0 holds p1.
using SpmVector = std::array<double, 7>;

// The model's parameters in SPM's convention, in double precision. A zero
// dispersion gives an infinite p, a NaN parameter a NaN.
SpmVector toSpm(const HRF &model);

// Sets the seven parameters p describes (the repetition time stays), each
// rounded to single precision. Returns an error message, and leaves the
// model untouched, when a parameter would not be a finite single-precision
// number (p3 or p4 of 0, a delay or dispersion beyond 3.4e38) or an item is
// not finite. A vector made by toSpm() gives back the very same parameters.
[[nodiscard]] std::optional<std::string> applySpm(const SpmVector &p, HRF &model);

// The outcome of parsing a pasted vector: the vector, or why it was refused.
struct SpmParseResult {
    std::optional<SpmVector> vector;
    std::string error;
};

// Reads a vector as SPM users paste it: "[6 16 1 1 6 0 32]". The brackets are
// optional (but come in pairs), items are separated by white space, a comma or
// both, and white space around everything is free. Exactly seven numbers,
// each finite, with p3 and p4 not 0; numbers as readDouble reads them
// (NumberText.h). Anything else is refused with a message saying what is
// wrong: how many numbers there are, which item is not a number or not
// finite, or that p3 or p4 is 0.
SpmParseResult parseSpmVector(std::string_view text);

// "[6 16 1 1 6 0 32]": each item in the shortest form that reads back as the
// same double (formatNumber), "inf" or "nan" where an item is not finite.
std::string formatSpmVector(const SpmVector &p);
