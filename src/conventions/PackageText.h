#pragma once

#include "conventions/Package.h"
#include "conventions/PackageReading.h"

#include <optional>
#include <string>
#include <string_view>

class HRF;

// The current HRF written in another package's own terms, exactly: text a
// user pastes into that package (a MATLAB line for SPM and NeuroElf, a Python
// function for nilearn, a 3dDeconvolve basis for AFNI, .fsf lines for FSL, an
// R call for fmrihrf), with each number in the fewest digits that still read
// back to the very same single-precision parameters (readPackageText).
struct PackageText {
    std::string text;
    // What the text does not carry or where the package's curve differs from
    // hrfplot's samples (its normalisation, its own kernel length, an onset to
    // move into the stimulus times, why a simpler form could not be used);
    // empty when there is nothing to say.
    std::string note;
};

// Where FSL's .fsf lines say the custom basis file lies.
inline constexpr std::string_view kDefaultFslBasisPath = "/path/to/hrf.txt";

// A model whose curve is not finite (noFiniteCurve) has no text: the text is
// empty and the note says why, since code that cannot run (a delay of inf,
// exp(-inf)) is no translation.
PackageText packageText(Package package, const HRF &model, std::string_view fslBasisPath = kDefaultFslBasisPath);

// Why no package can draw the model, if none can: a parameter that is not a
// finite number (but for an infinite ratio: a single gamma), a delay or
// dispersion not above 0, a ratio of 0 (which makes the undershoot infinite).
std::optional<std::string> noFiniteCurve(const HRF &model);

// "[6 16 1 1 6 0 32]": SPM's p vector of the model, each item in the fewest
// digits with which the vector still reads back to the very same parameters.
std::string shortestSpmVectorText(const HRF &model);

// "hrfplot --tr=2 --kernel-length=32 … --ratio=6": a command line that draws
// these parameters, each value in its shortest round-trip form.
std::string hrfplotCommandLine(const HRF &model);

// Reads any text packageText() writes, and the forms users paste from those
// packages: an SPM p vector ("[6 16 1 1 6 0 32]", "p = […]", an spm_hrf or
// spm_get_defaults line), AFNI's TWOGAM(p1,q1,r,p2,q2) or the EXPR form
// written here, NeuroElf's hrf('twogamma', sf, pttp, nttp, pnr, ons, pdsp,
// ndsp), nilearn's keyword arguments (delay=…, dispersion=…, …), fmrihrf's
// hrf_gamma(t − onset, shape, rate) pair, or an hrfplot command line (which
// also carries FSL's text). Returns the current model with the parameters the
// text gives set (the others, the repetition time above all, stay), or a
// one-line message saying what was expected.
PackageReading readPackageText(std::string_view text, const HRF &current);
