#include "conventions/Presets.h"

#include "conventions/PackageFormats.h"
#include "model/Parameter.h"

#include <cmath>

namespace {

constexpr double kNilearnOversampling = 50.0;
constexpr double kAfniSpmg1Length = 25.0;

struct Shape {
    double onset, length, responseDelay, responseDispersion, undershootDelay, undershootDispersion, ratio;
};

// A double gamma written with each term scaled to a peak of 1,
// t^n1 e^(−t/t1) − a2 · t^n2 e^(−t/t2) (normalised), in this model's terms:
// shape n + 1 and rate 1 ÷ t for each term, and the ratio that puts the
// undershoot's peak at a2 times the response's.
Shape peakScaledDoubleGamma(double n1, double t1, double n2, double t2, double a2) {
    const double shape1 = n1 + 1.0, rate1 = 1.0 / t1, shape2 = n2 + 1.0, rate2 = 1.0 / t2;
    const double ratio =
        std::exp(package_text::logPeakDensity(shape2, rate2) - package_text::logPeakDensity(shape1, rate1)) / a2;
    return {0.0, 32.0, shape1 * rate1, rate1, shape2 * rate2, rate2, ratio};
}

// A gamma density given by its mean and standard deviation, as FSL writes it:
// shape = mean² ÷ variance, rate = mean ÷ variance, so delay = mean³ ÷ variance².
std::pair<double, double> meanAndDeviation(double mean, double deviation) {
    const double variance = deviation * deviation;
    return {mean * mean * mean / (variance * variance), mean / variance};
}

// nilearn's delay and dispersion are SPM's p1 (the mean) and p3 (the scale).
std::pair<double, double> nilearnTerm(double delay, double dispersion) {
    return {delay / (dispersion * dispersion), 1.0 / dispersion};
}

Shape shapeOf(Preset preset, double tr) {
    const double nilearnOnset = tr / kNilearnOversampling;
    switch (preset) {
    case Preset::SpmCanonical: return {0, 32, 6, 1, 16, 1, 6};
    case Preset::Glover1999: return peakScaledDoubleGamma(6, 0.9, 12, 0.9, 0.35);
    case Preset::FslDoubleGamma: {
        const auto [rd, rdisp] = meanAndDeviation(6, 2.449);
        const auto [ud, udisp] = meanAndDeviation(16, 4);
        return {0, 16 + 4 * 5, rd, rdisp, ud, udisp, 6};
    }
    case Preset::AfniSpmg1: return {0, kAfniSpmg1Length, 6, 1, 16, 1, 6};
    case Preset::NilearnSpm: return {nilearnOnset, 32, 6, 1, 16, 1, 1 / 0.167};
    case Preset::NilearnGlover: {
        const auto [rd, rdisp] = nilearnTerm(6, 0.9);
        const auto [ud, udisp] = nilearnTerm(12, 0.9);
        return {nilearnOnset, 32, rd, rdisp, ud, udisp, 1 / 0.48};
    }
    }
    return {};
}

} // namespace

HRF presetModel(Preset preset, const HRF &current) {
    const Shape s = shapeOf(preset, current.tr());
    HRF model = current;
    model.set(Parameter::Onset, static_cast<float>(s.onset));
    model.set(Parameter::KernelLength, static_cast<float>(s.length));
    model.set(Parameter::ResponseDelay, static_cast<float>(s.responseDelay));
    model.set(Parameter::ResponseDispersion, static_cast<float>(s.responseDispersion));
    model.set(Parameter::UndershootDelay, static_cast<float>(s.undershootDelay));
    model.set(Parameter::UndershootDispersion, static_cast<float>(s.undershootDispersion));
    model.set(Parameter::Ratio, static_cast<float>(s.ratio));
    return model;
}
