#pragma once

#include "conventions/DecimalText.h"
#include "conventions/PackageReading.h"
#include "conventions/PackageText.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

// Each package's writer and reader (one source file each). A reader returns
// nothing when the text is not in its package's form at all, so that the
// next can try; otherwise the parameters or why they cannot be read.

PackageText spmText(const HRF &model);
std::optional<PackageReading> readSpmText(std::string_view text, const HRF &current);

PackageText nilearnText(const HRF &model);
std::optional<PackageReading> readNilearnText(std::string_view text, const HRF &current);

PackageText afniText(const HRF &model);
std::optional<PackageReading> readAfniText(std::string_view text, const HRF &current);

PackageText fslText(const HRF &model, std::string_view basisPath);
std::optional<PackageReading> readCommandLineText(std::string_view text, const HRF &current);

PackageText neuroElfText(const HRF &model);
std::optional<PackageReading> readNeuroElfText(std::string_view text, const HRF &current);

PackageText fmrihrfText(const HRF &model);
std::optional<PackageReading> readFmrihrfText(std::string_view text, const HRF &current);

// The closest that the one-gamma forms come (OneGammaFit), with the residual
// of the numbers as written, or one line on why there is none: a sentence
// for AFNI's note (GAM(p,q)), and .fsf comment lines for FSL (FEAT's
// "Gamma" convolution: phase, standard deviation and mean lag).
std::string afniOneGammaNote(const HRF &model);
std::string fslOneGammaLines(const HRF &model);

// Shared by the writers and readers.
namespace package_text {

// A number as the readers' patterns match it (sign, digits, point, exponent).
inline constexpr const char *kNumber = R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)";

// The model's samples as calculateHRF() gives them: how many.
int sampleCount(const HRF &model);

// "t", "t - 1.3" or "t + 1.3": the time since an onset, as R and Python
// write it (the sign folded in, so no "t - -1.3").
std::string timeSince(const std::string &onsetText, std::string_view separator = " ");

// Reads a matched number, or a quotient "1/6" where allowed.
std::optional<double> number(std::string_view text);

// A package's numbers (exact doubles, in its own order) in the fewest digits
// with which read(numbers, model) gives back the model's very parameters;
// `order` says which to shorten first (see shortestDecimals).
template <typename Numbers, typename Read>
std::vector<std::string> shortestNumbers(const Numbers &exact, const HRF &model, Read read,
                                         std::span<const std::size_t> order) {
    return shortestDecimals(
        {exact.begin(), exact.end()},
        [&](std::span<const double> values) {
            Numbers numbers{};
            std::copy(values.begin(), values.end(), numbers.begin());
            const PackageReading reading = read(numbers, model);
            return reading.model && sameParameters(*reading.model, model);
        },
        order);
}

// log of the largest value of a gamma density with this shape (> 1) and rate.
double logPeakDensity(double shape, double rate);

} // namespace package_text
