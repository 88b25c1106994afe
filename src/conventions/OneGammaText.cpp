#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "fit/OneGammaFit.h"
#include "model/HRF.h"
#include "model/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

// The packages whose own HRF is one gamma cannot draw a double gamma; what
// they can come closest with is a note beside the exact text, never part of
// it. The numbers are written to kFitDigits significant digits, and the
// residual is that of the numbers as written (OneGammaMatch), so what a
// user types in is what was measured.

namespace {

constexpr int kFitDigits = 4;
constexpr int kResidualDigits = 3;
// FEAT moves a convolution by whole steps of its 0.05 s model resolution.
constexpr double kFeatPhaseStepsPerSecond = 20.0;

// A number to so many significant digits: "5.504", "0.9022", "1.2e-07".
std::string significant(double value, int digits) {
    std::array<char, kNumberTextCapacity> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, digits);
    return std::string(buffer.data(), written.ptr);
}

// The number a text stands for, read as every package number is.
double readBack(const std::string &text) { return readDecimal(text).value_or(std::nan("")); }

std::string residualText(const OneGammaMatch &match) {
    return "RMS residual " + significant(match.rmsPercent, kResidualDigits) +
           " % of the peak over the kernel, largest difference " +
           significant(match.largestPercent, kResidualDigits) + " %";
}

} // namespace

// GAM(p,q) = (t/(p·q))^p · e^(p − t/q): a gamma of shape p + 1 and scale q,
// started at 0, so at the model's onset once the onset is in the stimulus
// times, as for TWOGAM.
std::string afniOneGammaNote(const HRF &model) {
    const OneGammaFit fit = closestOneGamma(model, {});
    if (!fit.error.empty()) return "No closest single gamma (GAM) to offer: " + fit.error + ".";
    const std::string p = significant(fit.gamma.shape - 1.0, kFitDigits);
    const std::string q = significant(1.0 / fit.gamma.rate, kFitDigits);
    // A shape of 1 is an exponential, which GAM, needing p > 0, does not draw.
    if (!(readBack(p) > 0.0)) return "No closest single gamma (GAM) to offer: the closest gamma is an exponential (p 0).";
    const OneGammaMatch match = oneGammaMatch(model, {readBack(p) + 1.0, 1.0 / readBack(q), fit.gamma.start});
    if (!match.error.empty()) return "No closest single gamma (GAM) to offer: " + match.error + ".";
    const std::string shift =
        model.onset() != 0.0f ? " with " + formatNumber(model.onset()) + " s added to every stimulus time" : "";
    return "Closest single gamma, not exact: 'GAM(" + p + "," + q + ")'" + shift + " (" + residualText(match) + ").";
}

// FEAT's "Gamma" convolution (convolve 2) is a gamma of mean lag μ and
// standard deviation σ: shape (μ/σ)² and rate μ/σ². Its phase moves the
// convolved series earlier by that many seconds, so phase = −start.
std::string fslOneGammaLines(const HRF &model) {
    const OneGammaFit fit = closestOneGamma(model, {true, kFeatPhaseStepsPerSecond});
    if (!fit.error.empty()) return "# No closest FEAT \"Gamma\" (one gamma) to offer: " + fit.error + "\n";
    const std::string mean = significant(fit.gamma.shape / fit.gamma.rate, kFitDigits);
    const std::string sigma = significant(std::sqrt(fit.gamma.shape) / fit.gamma.rate, kFitDigits);
    const std::string phase = formatNumber(-fit.gamma.start + 0.0);
    const double m = readBack(mean), s = readBack(sigma);
    const OneGammaMatch match = oneGammaMatch(model, {m * m / (s * s), m / (s * s), fit.gamma.start});
    if (!match.error.empty()) return "# No closest FEAT \"Gamma\" (one gamma) to offer: " + match.error + "\n";
    return "# Closest one-gamma alternative, not exact (" + residualText(match) + "):\n"
           "#   set fmri(convolve1) 2\n"
           "#   set fmri(convolve_phase1) " + phase + "\n"
           "#   set fmri(gammasigma1) " + sigma + "\n"
           "#   set fmri(gammadelay1) " + mean + "\n";
}
