#include "conventions/PackageText.h"

#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "model/HRF.h"
#include "model/NumberText.h"
#include "model/OneLineText.h"

#include <algorithm>
#include <cmath>

namespace package_text {

int sampleCount(const HRF &model) { return std::min(model.sampleCount(), HRF::kMaxSamples); }

std::string timeSince(const std::string &onsetText, std::string_view separator) {
    const std::string gap(separator);
    if (onsetText == "0" || onsetText == "-0") return "t";
    if (onsetText.starts_with('-')) return "t" + gap + "+" + gap + onsetText.substr(1);
    return "t" + gap + "-" + gap + onsetText;
}

std::optional<double> number(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return readDecimal(text);
    const std::optional<double> numerator = readDecimal(text.substr(0, slash));
    const std::optional<double> denominator = readDecimal(text.substr(slash + 1));
    if (!numerator || !denominator) return std::nullopt;
    return *numerator / *denominator;
}

double logPeakDensity(double shape, double rate) {
    const double m = shape - 1.0;
    return std::log(rate) + m * std::log(m) - m - std::lgamma(shape);
}

} // namespace package_text

namespace {

constexpr std::string_view kMinusSign = "\u2212";

// Text copied from papers and web pages writes minus as U+2212.
std::string withPlainMinus(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i).starts_with(kMinusSign)) {
            plain += '-';
            i += kMinusSign.size();
        } else {
            plain += text[i++];
        }
    }
    return plain;
}

constexpr std::string_view kExpected =
    "expected one of: an SPM p vector such as [6 16 1 1 6 0 32] or an spm_hrf line, AFNI TWOGAM(p1,q1,r,p2,q2) "
    "or EXPR(…), NeuroElf hrf('twogamma', …), nilearn keyword arguments (delay=6, dispersion=1, …), "
    "fmrihrf hrf_gamma(…) terms, or an hrfplot command line";

} // namespace

std::optional<std::string> noFiniteCurve(const HRF &model) {
    std::string reason;
    for (const ParameterInfo &row : kParameters) {
        const float value = model.get(row.id);
        const std::string is = "the " + std::string(row.shortName) + " is " + formatNumber(value);
        // An infinite ratio is a single gamma (the undershoot divided away),
        // which every package's text writes and runs.
        if (row.id == Parameter::Ratio && std::isinf(value)) continue;
        if (!std::isfinite(value)) reason = is + ", not a finite number";
        else if ((row.id == Parameter::ResponseDelay || row.id == Parameter::UndershootDelay ||
                  row.id == Parameter::ResponseDispersion || row.id == Parameter::UndershootDispersion) &&
                 !(value > 0.0f))
            reason = is + "; a gamma term needs a delay and a dispersion above 0";
        else if (row.id == Parameter::Ratio && value == 0.0f)
            reason = is + ", and the undershoot divided by it is infinite";
        if (!reason.empty()) return "the HRF is not a finite curve: " + reason;
    }
    return std::nullopt;
}

PackageText packageText(Package package, const HRF &model, std::string_view fslBasisPath) {
    if (std::optional<std::string> reason = noFiniteCurve(model)) return {{}, std::move(*reason)};
    switch (package) {
    case Package::Spm: return spmText(model);
    case Package::Nilearn: return nilearnText(model);
    case Package::Afni: return afniText(model);
    case Package::Fsl: return fslText(model, fslBasisPath);
    case Package::NeuroElf: return neuroElfText(model);
    case Package::Fmrihrf: return fmrihrfText(model);
    }
    return {};
}

PackageReading readPackageText(std::string_view pasted, const HRF &current) {
    const std::string text = withPlainMinus(pasted);
    using Reader = std::optional<PackageReading> (*)(std::string_view, const HRF &);
    // Most specific first: an FSL text carries an hrfplot command line, a
    // nilearn function holds numbers in brackets.
    constexpr Reader readers[] = {readCommandLineText, readAfniText,    readNeuroElfText,
                                  readFmrihrfText,     readNilearnText, readSpmText};
    for (Reader reader : readers)
        if (std::optional<PackageReading> reading = reader(text, current)) {
            // A refusal quotes the pasted text, which may hold line breaks of any kind.
            if (!reading->model) reading->error = oneLineText(reading->error);
            else if (reading->textTr && static_cast<float>(*reading->textTr) != current.tr())
                reading->notice = "the text's repetition time, " + formatNumber(*reading->textTr) +
                                  " s, is not applied: the repetition time stays " + formatNumber(current.tr()) + " s";
            return *reading;
        }
    if (text.find("set fmri(") != std::string::npos)
        return PackageReading::refused("FSL's .fsf lines name a basis file and hold no parameters: overlay and fit "
                                       "that file, or paste the hrfplot command line that wrote it");
    return PackageReading::refused(std::string(kExpected));
}
