#include "conventions/PackageText.h"
#include "conventions/DecimalText.h"
#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/Parameter.h"
#include "support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using P = Parameter;

// Parameter sets where a rate and a scale differ (dispersions other than 1),
// with onsets of both signs, and the defaults.
std::vector<HRF> parameterSets() {
    return {
        HRF(),
        modelWith({{P::Tr, 0.8f}, {P::KernelLength, 30}, {P::Onset, 1.3f}, {P::ResponseDelay, 5.2f},
                   {P::ResponseDispersion, 0.8f}, {P::UndershootDelay, 14.7f}, {P::UndershootDispersion, 1.3f},
                   {P::Ratio, 4.5f}}),
        modelWith({{P::Tr, 1.5f}, {P::Onset, -1}, {P::ResponseDelay, 7}, {P::ResponseDispersion, 1.25f},
                   {P::UndershootDelay, 12}, {P::UndershootDispersion, 0.9f}, {P::Ratio, 10}}),
        modelWith({{P::Tr, 0.7f}, {P::KernelLength, 27.3f}, {P::Onset, 0.35f}, {P::ResponseDelay, 4.1f},
                   {P::ResponseDispersion, 0.63f}, {P::UndershootDelay, 11.9f}, {P::UndershootDispersion, 0.71f},
                   {P::Ratio, 3.7f}}),
    };
}

// A model that differs from m in every parameter but the repetition time, so
// a reading that leaves a parameter alone shows.
HRF otherThan(const HRF &m) {
    HRF other = modelWith({{P::KernelLength, 21}, {P::Onset, 7}, {P::ResponseDelay, 3}, {P::ResponseDispersion, 3},
                           {P::UndershootDelay, 33}, {P::UndershootDispersion, 3}, {P::Ratio, 2}});
    other.set(P::Tr, m.tr());
    return other;
}

std::vector<double> numbersIn(const std::string &text) {
    static const std::regex number(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");
    std::vector<double> out;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), number); m != std::sregex_iterator(); ++m)
        out.push_back(std::stod(m->str()));
    return out;
}

std::string between(const std::string &text, const std::string &open, const std::string &close) {
    const std::size_t from = text.find(open);
    EXPECT_NE(from, std::string::npos) << text;
    const std::size_t start = from + open.size();
    return text.substr(start, text.find(close, start) - start);
}

// Densities as each package writes them, evaluated here from scratch.
double gammaWithScale(double x, double shape, double scale) {
    return x <= 0 ? 0.0 : std::exp((shape - 1) * std::log(x) - x / scale - shape * std::log(scale) - std::lgamma(shape));
}
double gammaWithRate(double x, double shape, double rate) { return gammaWithScale(x, shape, 1 / rate); }
// AFNI's GAM(p, q): peak 1 at t = p·q.
double afniGam(double t, double p, double q) { return t <= 0 ? 0.0 : std::pow(t / (p * q), p) * std::exp(p - t / q); }

// The largest |difference| on a grid over the kernel, relative to the curve's
// largest value, after each curve is divided by `normalise` of itself.
template <typename Curve>
double relativeDifference(const HRF &model, Curve package, double (*normalise)(const std::vector<double> &)) {
    const ContinuousHrf curve(model);
    std::vector<double> ours, theirs;
    for (double t = 0; t <= model.kernelLength(); t += 0.05) {
        ours.push_back(curve.hrf(t));
        theirs.push_back(package(t));
    }
    const double a = normalise(ours), b = normalise(theirs);
    double worst = 0, largest = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        worst = std::max(worst, std::abs(ours[i] / a - theirs[i] / b));
        largest = std::max(largest, std::abs(ours[i] / a));
    }
    return worst / largest;
}
double none(const std::vector<double> &) { return 1.0; }
double largestMagnitude(const std::vector<double> &v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::abs(x));
    return m;
}

// Every text reads back to the very parameters it was written from, from a
// model that differs in all of them; what a package does not carry (AFNI's
// TWOGAM: onset and kernel length; NeuroElf: the kernel length) stays.
TEST(PackageText, EveryTextReadsBackExactly) {
    for (const HRF &model : parameterSets()) {
        for (const PackageInfo &package : kPackages) {
            const PackageText written = packageText(package.id, model);
            const HRF start = otherThan(model);
            const PackageReading read = readPackageText(written.text, start);
            ASSERT_TRUE(read.model) << package.key << ": " << read.error << "\n" << written.text;
            for (const ParameterInfo &row : kParameters) {
                const bool carried = !(package.id == Package::Afni && written.text.find("TWOGAM") != std::string::npos &&
                                       (row.id == P::Onset || row.id == P::KernelLength)) &&
                                     !(package.id == Package::NeuroElf && row.id == P::KernelLength) &&
                                     row.id != P::Tr;
                EXPECT_EQ(read.model->get(row.id), (carried ? model : start).get(row.id))
                    << package.key << " " << row.key << "\n" << written.text;
            }
        }
    }
}

// Each text, evaluated with the package's own formula, is hrfplot's curve.
TEST(PackageText, EachPackageDrawsTheSameCurve) {
    for (const HRF &model : parameterSets()) {
        const double onset = model.onset();
        {   // SPM: spm_Gpdf with shape p1/p3 and scale p3, the undershoot divided by p5.
            const std::vector<double> p = numbersIn(between(packageText(Package::Spm, model).text, "[", "]"));
            ASSERT_EQ(p.size(), 7u);
            EXPECT_EQ(static_cast<float>(p[6]), model.kernelLength());
            auto spm = [&](double t) {
                return gammaWithScale(t - p[5], p[0] / p[2], p[2]) - gammaWithScale(t - p[5], p[1] / p[3], p[3]) / p[4];
            };
            EXPECT_LT(relativeDifference(model, spm, none), 1e-6) << "SPM";
        }
        {   // nilearn: scipy's gamma.pdf(t, delay/dispersion, scale=dispersion), ratio multiplying.
            const std::string text = packageText(Package::Nilearn, model).text;
            const std::string keywords = between(text, "dict(", ")");
            std::map<std::string, double> k;
            static const std::regex pair(R"((\w+)=([^,]+))");
            for (auto m = std::sregex_iterator(keywords.begin(), keywords.end(), pair); m != std::sregex_iterator(); ++m)
                k[(*m)[1].str()] = std::stod((*m)[2].str());
            ASSERT_EQ(k.size(), 7u) << text;
            const double delay = k["delay"], dispersion = k["dispersion"], undershoot = k["undershoot"];
            const double uDispersion = k["u_dispersion"], ratio = k["ratio"], shift = k["onset"];
            EXPECT_EQ(static_cast<float>(k["time_length"]), model.kernelLength());
            auto nilearn = [&](double t) {
                return gammaWithScale(t - shift, delay / dispersion, dispersion) -
                       ratio * gammaWithScale(t - shift, undershoot / uDispersion, uDispersion);
            };
            EXPECT_LT(relativeDifference(model, nilearn, none), 1e-6) << "nilearn\n" << text;
        }
        {   // NeuroElf: gammapdf(s, pttp + 1, pdsp) with pdsp a rate, the undershoot divided by pnr.
            const std::vector<double> v = numbersIn(between(packageText(Package::NeuroElf, model).text, "'twogamma', ", ")"));
            ASSERT_EQ(v.size(), 7u);
            auto neuroElf = [&](double t) {
                return gammaWithRate(t - v[4], v[1] + 1, v[5]) - gammaWithRate(t - v[4], v[2] + 1, v[6]) / v[3];
            };
            EXPECT_LT(relativeDifference(model, neuroElf, none), 1e-6) << "NeuroElf";
            EXPECT_EQ(static_cast<float>(v[0]), model.tr());
        }
        {   // fmrihrf: dgamma with a rate.
            const std::string text = packageText(Package::Fmrihrf, model).text;
            static const std::regex call(R"(hrf_gamma\(t[^,]*,([^)]*)\))");
            std::vector<double> v;
            for (auto m = std::sregex_iterator(text.begin(), text.end(), call); m != std::sregex_iterator(); ++m)
                for (double x : numbersIn((*m)[1].str())) v.push_back(x);
            ASSERT_EQ(v.size(), 4u) << text;
            const double ratio = numbersIn(between(text, ") / ", ","))[0];
            auto fmrihrf = [&](double t) {
                return gammaWithRate(t - onset, v[0], v[1]) - gammaWithRate(t - onset, v[2], v[3]) / ratio;
            };
            EXPECT_LT(relativeDifference(model, fmrihrf, none), 1e-6) << "fmrihrf\n" << text;
        }
        {   // AFNI TWOGAM: GAM(p1,q1) − r·GAM(p2,q2), scaled to a peak of 1; the onset goes into the times.
            const std::vector<double> g = numbersIn(between(packageText(Package::Afni, model).text, "TWOGAM(", ")"));
            ASSERT_EQ(g.size(), 5u);
            auto afni = [&](double t) { return afniGam(t - onset, g[0], g[1]) - g[2] * afniGam(t - onset, g[3], g[4]); };
            EXPECT_LT(relativeDifference(model, afni, largestMagnitude), 1e-6) << "AFNI";
        }
    }
}

// TWOGAM cannot draw a response delay below its dispersion (a shape below 1);
// the text then says why and gives the EXPR form, exact with onset and kernel.
TEST(PackageText, AfniFallsBackToExprAndSaysWhy) {
    const HRF model = modelWith({{P::Onset, -0.5f}, {P::ResponseDelay, 0.9f}, {P::ResponseDispersion, 1.2f},
                                 {P::UndershootDispersion, 0.8f}, {P::KernelLength, 20}});
    const PackageText afni = packageText(Package::Afni, model);
    EXPECT_NE(afni.text.find("EXPR(0,20) step(t+0.5)*("), std::string::npos) << afni.text;
    EXPECT_TRUE(afni.note.starts_with("TWOGAM needs response delay > response dispersion")) << afni.note;
    // step(t-o)*(exp(c1+m1*log(t-o)-r1*(t-o))-exp(c2+m2*log(t-o)-r2*(t-o))/ratio), evaluated here.
    const std::vector<double> n = numbersIn(between(afni.text, "*(", "'"));
    // Each (t+0.5) contributes its 0.5: c1, m1, 0.5, r1, 0.5, c2, m2, 0.5, r2, 0.5, ratio.
    ASSERT_EQ(n.size(), 11u) << afni.text;
    auto expr = [&](double t) {
        const double u = t + 0.5;
        if (u <= 0) return 0.0;
        // The minus before each rate is read with it: n[3] and n[8] are −rate.
        return std::exp(n[0] + n[1] * std::log(u) + n[3] * u) - std::exp(n[5] + n[6] * std::log(u) + n[8] * u) / n[10];
    };
    EXPECT_LT(relativeDifference(model, expr, none), 1e-6);
    const PackageReading read = readPackageText(afni.text, otherThan(model));
    ASSERT_TRUE(read.model) << read.error;
    for (const ParameterInfo &row : kParameters) EXPECT_EQ(read.model->get(row.id), model.get(row.id)) << row.key;
}

struct OneGammaResidual {
    double rmsPercent;
    double largestPercent;
};

// The HRF against the best multiple of a one-gamma curve, measured here from
// scratch every 0.01 s over the kernel: RMS and largest |difference|, in % of
// the HRF's peak.
template <typename Curve>
OneGammaResidual oneGammaResidual(const HRF &model, Curve gamma) {
    const ContinuousHrf hrf(model);
    std::vector<double> h, g;
    for (int i = 0; i * 0.01 <= model.kernelLength() + 1e-9; ++i) {
        h.push_back(hrf.hrf(i * 0.01));
        g.push_back(gamma(i * 0.01));
    }
    double gh = 0, gg = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        gh += g[i] * h[i];
        gg += g[i] * g[i];
    }
    double squares = 0, worst = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        squares += std::pow(gh / gg * g[i] - h[i], 2);
        worst = std::max(worst, std::abs(gh / gg * g[i] - h[i]));
    }
    const double peak = largestMagnitude(h);
    return {100 * std::sqrt(squares / h.size()) / peak, 100 * worst / peak};
}

// The residual a text states, and the RMS and largest difference measured
// here agree to the three digits it prints (and the grids' difference).
void expectStatedResidual(const std::string &text, const OneGammaResidual &measured) {
    const std::vector<double> stated = numbersIn(between(text, "RMS residual ", " %") + " " +
                                                 between(text, "largest difference ", " %"));
    ASSERT_EQ(stated.size(), 2u) << text;
    EXPECT_NEAR(stated[0], measured.rmsPercent, 0.01 * measured.rmsPercent) << text;
    EXPECT_NEAR(stated[1], measured.largestPercent, 0.02 * measured.largestPercent) << text;
}

// AFNI's GAM(p,q) and FEAT's "Gamma" draw one gamma only: each text gets the
// closest one beside the exact form, with its residual, which the package's
// own formula, evaluated here from the numbers printed, confirms. At the
// defaults it is 4.22 % of the peak (RMS) for GAM, which starts at the
// onset, and 4.08 % for FEAT's gamma, whose phase moves it (in 0.05 s steps).
TEST(PackageText, OneGammaFamiliesNameTheirClosestFit) {
    for (const HRF &model : parameterSets()) {
        const double onset = model.onset();
        const std::string afni = packageText(Package::Afni, model).note;
        const std::vector<double> pq = numbersIn(between(afni, "'GAM(", ")'"));
        ASSERT_EQ(pq.size(), 2u) << afni;
        EXPECT_EQ(afni.find(" added to every stimulus time") != std::string::npos, onset != 0) << afni;
        expectStatedResidual(afni, oneGammaResidual(model, [&](double t) { return afniGam(t - onset, pq[0], pq[1]); }));

        // FEAT's gammapdf(x, mean, variance): shape mean²/variance, rate mean/variance.
        const std::string fsl = packageText(Package::Fsl, model).text;
        const double phase = numbersIn(between(fsl, "#   set fmri(convolve_phase1) ", "\n"))[0];
        const double sigma = numbersIn(between(fsl, "#   set fmri(gammasigma1) ", "\n"))[0];
        const double mean = numbersIn(between(fsl, "#   set fmri(gammadelay1) ", "\n"))[0];
        EXPECT_NE(fsl.find("#   set fmri(convolve1) 2\n"), std::string::npos) << fsl;
        EXPECT_EQ(phase * 20, std::trunc(phase * 20)) << "FEAT truncates the phase to 0.05 s steps";
        const double variance = sigma * sigma;
        expectStatedResidual(fsl, oneGammaResidual(model, [&](double t) {
                                 return gammaWithRate(t + phase, mean * mean / variance, mean / variance);
                             }));
        // The exact lines come first and stay as they were; the fit is comment lines after them.
        EXPECT_LT(fsl.find("set fmri(basisorth1) 0\n"), fsl.find("# Closest one-gamma alternative, not exact ("));
    }
    EXPECT_NE(packageText(Package::Afni, HRF()).note.find("'GAM(5.504,0.9022)' (RMS residual 4.22 % of the peak"),
              std::string::npos);
    EXPECT_NE(packageText(Package::Fsl, HRF()).text.find("(RMS residual 4.08 % of the peak"), std::string::npos);
    // A curve the fit's grid cannot hold gets one line saying so instead of numbers.
    const HRF tooLong = modelWith({{P::KernelLength, 1e30f}});
    const std::string afni = packageText(Package::Afni, tooLong).note;
    EXPECT_NE(afni.find("No closest single gamma (GAM) to offer: the HRF shows on only"), std::string::npos) << afni;
    const std::string fsl = packageText(Package::Fsl, tooLong).text;
    EXPECT_TRUE(fsl.ends_with("set fmri(basisorth1) 0\n# No closest FEAT \"Gamma\" (one gamma) to offer: the HRF "
                              "shows on only 0 of the 1001 points a one-gamma fit compares over the 1e+30 s kernel\n"))
        << fsl;
}

// spm_hrf returns floor(p7/TR) + 1 samples and divides them by their sum; the
// line keeps hrfplot's count and divides again, which gives hrfplot's samples
// divided by their sum. Checked by running spm_hrf's sampling here.
TEST(PackageText, SpmLineGivesHrfplotsSamples) {
    for (const HRF &model : parameterSets()) {
        const PackageText spm = packageText(Package::Spm, model);
        const std::vector<double> p = numbersIn(between(spm.text, "[", "]"));
        const double tr = numbersIn(between(spm.text, "spm_hrf(", ","))[0];
        const int spmCount = static_cast<int>(std::floor(p[6] / tr)) + 1;
        std::vector<double> hrf;
        for (int k = 0; k < spmCount; ++k) {
            const double u = k * tr - p[5];
            hrf.push_back(gammaWithScale(u, p[0] / p[2], p[2]) - gammaWithScale(u, p[1] / p[3], p[3]) / p[4]);
        }
        const std::vector<ResponseSample> samples = model.calculateHRF();
        const std::string cut = "hrf(1:" + std::to_string(samples.size()) + ")";
        ASSERT_NE(spm.text.find("hrf = " + cut + " / sum(" + cut + ");"), std::string::npos) << spm.text;
        ASSERT_GE(hrf.size(), samples.size());
        hrf.resize(samples.size());
        double spmSum = 0, ourSum = 0;
        for (std::size_t i = 0; i < hrf.size(); ++i) spmSum += hrf[i], ourSum += samples[i].hrf;
        for (std::size_t i = 0; i < hrf.size(); ++i) EXPECT_NEAR(hrf[i] / spmSum, samples[i].hrf / ourSum, 1e-6) << i;
    }
    EXPECT_EQ(packageText(Package::Spm, HRF()).text,
              "hrf = spm_hrf(2, [6 16 1 1 6 0 32]); hrf = hrf(1:16) / sum(hrf(1:16));");
}

// Texts as users paste them from each package, with the parameters they mean.
TEST(PackageText, ReadsWhatPackagesPrint) {
    const HRF defaults;
    struct Case {
        const char *text;
        HRF expected;
        float tolerance; // relative; 0 for exact
    };
    const HRF caseA = modelWith({{P::ResponseDelay, 5.2f}, {P::ResponseDispersion, 0.8f}, {P::UndershootDelay, 14.7f},
                                 {P::UndershootDispersion, 1.3f}, {P::Ratio, 4.5f}});
    const Case cases[] = {
        {"[6 16 1 1 6 0 32]", defaults, 0},
        {"  p = [6, 16, 1, 1, 6, 0, 32];", defaults, 0},
        {"spm_get_defaults('stats.fmri.hrf', [6 16 1 1 6 0 32]);", defaults, 0},
        {"hrf = spm_hrf(2, [6 16 1 1 6 0 32]);", defaults, 0},
        {"hrf('twogamma', 1/16, 5, 15, 6, 0, 1, 1)", defaults, 0},
        {"-stim_times 1 stim.1D 'TWOGAM(5,1,0.0972981157,15,1)'", defaults, 1e-7f},
        {"TWOGAM(5.5,1.25,0.265646758,10.307692308,0.769230769)", caseA, 1e-7f},
        {"_gamma_difference_hrf(t_r=2.0, oversampling=50, time_length=32.0, onset=-0.04, delay=6.0, "
         "undershoot=16.0, dispersion=1.0, u_dispersion=1.0, ratio=1/6)",
         defaults, 0},
        {"hrf_gamma(t, 6, 1) - hrf_gamma(t, 16, 1)/6", defaults, 0},
        {"as_hrf(function(t) hrf_gamma(t, shape = 6, rate = 1) - hrf_gamma(t, shape = 16, rate = 1) / 6, span = 32)",
         defaults, 0},
        {"hrfplot --tr=2 --kernel-length=32 --onset=0 --response-delay=6 --response-dispersion=1 "
         "--undershoot-delay=16 --undershoot-dispersion=1 --ratio=6",
         defaults, 0},
    };
    for (const Case &c : cases) {
        const PackageReading read = readPackageText(c.text, otherThan(defaults));
        ASSERT_TRUE(read.model) << c.text << ": " << read.error;
        for (const ParameterInfo &row : kParameters) {
            if ((std::string(c.text).find("TWOGAM") != std::string::npos &&
                 (row.id == P::Onset || row.id == P::KernelLength)) ||
                (std::string(c.text).find("twogamma") != std::string::npos && row.id == P::KernelLength) ||
                (std::string(c.text).starts_with("hrf_gamma") && row.id == P::KernelLength))
                continue;
            const float want = c.expected.get(row.id);
            EXPECT_NEAR(read.model->get(row.id), want, c.tolerance * std::abs(want)) << c.text << " " << row.key;
        }
    }
    // nilearn's own call delays by one oversampled step: onset 0 there is hrfplot's t_r / 50.
    const PackageReading shifted = readPackageText("delay=6, undershoot=16, dispersion=1, u_dispersion=1, ratio=0.167",
                                                   defaults);
    ASSERT_TRUE(shifted.model);
    EXPECT_EQ(shifted.model->onset(), 0.04f);
    EXPECT_EQ(shifted.model->responseUndershootRatio(), static_cast<float>(1 / 0.167));
    // U+2212 minus, as copied from a web page.
    const PackageReading minus = readPackageText("[6 16 1 1 6 \u22121 32]", defaults);
    ASSERT_TRUE(minus.model) << minus.error;
    EXPECT_EQ(minus.model->onset(), -1.0f);
}

// A repetition time in any text, however the package writes it, is read but
// not applied: the current one stays, and the notice says so when the two
// differ (nothing to say when they agree, or when the text holds none).
TEST(PackageText, ARepetitionTimeInTheTextStaysUnapplied) {
    const HRF current = modelWith({{P::Tr, 2}});
    const struct {
        const char *text;
        const char *notice; // empty for none
    } cases[] = {
        {"hrf = spm_hrf(1.5, [6 16 1 1 6 0 32]);", "the text's repetition time, 1.5 s, is not applied: the repetition time stays 2 s"},
        {"hrf = spm_hrf(2, [6 16 1 1 6 0 32]);", ""},
        {"spm_get_defaults('stats.fmri.hrf', [6 16 1 1 6 0 32]);", ""},
        {"h = hrf('twogamma', 1/16 , 5, 15, 6, 0, 1, 1);", "the text's repetition time, 0.0625 s, is not applied"},
        {"_gamma_difference_hrf(t_r=0.8, oversampling=50, delay=6.0, onset=-0.016)", "the text's repetition time, 0.8 s"},
        {"hrfplot --tr=1.5 --kernel-length=30 --ratio=6", "the text's repetition time, 1.5 s, is not applied"},
        {"hrfplot --tr=1.5", "the text's repetition time, 1.5 s, is not applied"},
        {"TWOGAM(5,1,0.0972981157,15,1)", ""},
    };
    for (const auto &c : cases) {
        const PackageReading read = readPackageText(c.text, current);
        ASSERT_TRUE(read.model) << c.text << ": " << read.error;
        EXPECT_EQ(read.model->tr(), 2.0f) << c.text;
        EXPECT_TRUE(read.notice.starts_with(c.notice) && read.notice.empty() == (*c.notice == 0))
            << c.text << "\n  got: " << read.notice;
    }
    // nilearn's t_r still places its one-step onset: 0.8 / 50 after -0.016 is 0.
    EXPECT_EQ(readPackageText(cases[4].text, current).model->onset(), 0.0f);
    // The command line's other parameters are applied.
    EXPECT_EQ(readPackageText(cases[5].text, current).model->kernelLength(), 30.0f);
}

// A model whose curve is not finite has no text in any package (code that
// cannot run, a delay of inf or exp(-inf)): the text is empty and the note
// says why.
TEST(PackageText, AModelWithoutAFiniteCurveHasNoText) {
    const struct {
        HRF model;
        const char *reason;
    } cases[] = {
        {modelWith({{P::ResponseDispersion, 0}}), "the HRF is not a finite curve: the response dispersion is 0; a gamma "
                                                  "term needs a delay and a dispersion above 0"},
        {modelWith({{P::UndershootDelay, -2}}), "the HRF is not a finite curve: the undershoot delay is -2; a gamma"},
        {modelWith({{P::Ratio, 0}}), "the HRF is not a finite curve: the ratio is 0, and the undershoot divided by it "
                                     "is infinite"},
        {modelWith({{P::Onset, NAN}}), "the HRF is not a finite curve: the onset is nan, not a finite number"},
        {modelWith({{P::KernelLength, INFINITY}}), "the HRF is not a finite curve: the kernel is inf, not a finite"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(noFiniteCurve(c.model)) << c.reason;
        EXPECT_TRUE(noFiniteCurve(c.model)->starts_with(c.reason)) << *noFiniteCurve(c.model);
        for (const PackageInfo &package : kPackages) {
            const PackageText text = packageText(package.id, c.model);
            EXPECT_EQ(text.text, "") << package.key << ": " << c.reason;
            EXPECT_EQ(text.note, *noFiniteCurve(c.model)) << package.key;
        }
    }
    EXPECT_FALSE(noFiniteCurve(HRF()));
    // An infinite ratio leaves the response alone, a single gamma every package writes.
    const HRF single = modelWith({{P::Ratio, INFINITY}});
    EXPECT_FALSE(noFiniteCurve(single));
    for (const PackageInfo &package : kPackages) EXPECT_NE(packageText(package.id, single).text, "") << package.key;
}

// Each reader refuses what it cannot read with a message saying what it
// expected, and changes nothing.
TEST(PackageText, RefusalsSayWhatWasExpected) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"", "expected one of: an SPM p vector"},
        {"hello", "expected one of: an SPM p vector"},
        {"[6 16 1 1 6 0]", "SPM p vector: expected 7 numbers, found 6"},
        {"spm_hrf(2, [6 16 1 0 6 0 32])", "SPM p vector: p4 is 0"},
        {"TWOGAM(5,1,0.1,15)", "AFNI: expected TWOGAM(p1,q1,r,p2,q2)"},
        {"TWOGAM(5,1,0.1,15,1,2)", "AFNI: expected TWOGAM(p1,q1,r,p2,q2)"},
        {"TWOGAM(5,1,1.5,15,1)", "AFNI TWOGAM: r must lie in [−1, 1]"},
        {"TWOGAM(0,1,0.1,15,1)", "AFNI TWOGAM: p1, q1, p2 and q2 must be above 0"},
        {"EXPR(0,32) exp(-t)", "AFNI: expected EXPR(0,L) in the form hrfplot writes"},
        {"hrf('twogamma', 1/16, 5, 15, 6)", "NeuroElf: expected hrf('twogamma', sf, pttp, nttp, pnr, ons, pdsp, ndsp)"},
        {"hrf('twogamma', 1/16, 5, 15, 6, 0, 1e39, 1)", "Response dispersion (pdsp) would be 1e+39, beyond"},
        {"hrf_gamma(t, 6, 1)", "fmrihrf: expected hrf_gamma(t - onset, shape, rate) - hrf_gamma"},
        {"hrf_gamma(t - 1, 6, 1) - hrf_gamma(t, 16, 1) / 6", "fmrihrf: the two hrf_gamma terms must share one onset"},
        {"delay=six, dispersion=1", "nilearn keyword delay: \"six\" is not a number"},
        {"delay=6, dispersion=0", "Response dispersion (1 / dispersion) would not be a finite number"},
        {"hrfplot --tr=2 --onset=soon", "--onset: \"soon\" is not a finite number"},
        // A quoted value keeps its line breaks out of the message: U+0085, U+2028, a tab.
        {"--onset=1\u0085x", "--onset: \"1\\u0085x\" is not a finite number"},
        {"delay=6\u2028, dispersion=\t", "nilearn keyword delay: \"6\\u2028\" is not a number"},
        {"set fmri(convolve1) 7\nset fmri(bfcustom1) \"/x/hrf.txt\"", "FSL's .fsf lines name a basis file"},
    };
    for (const auto &c : cases) {
        const PackageReading read = readPackageText(c.text, HRF());
        EXPECT_FALSE(read.model) << c.text;
        EXPECT_TRUE(read.error.starts_with(c.message)) << c.text << "\n  got: " << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.text;
    }
}

// Numbers are written in the fewest digits that read back: the defaults as
// SPM prints them, and 1 ÷ 0.8f as 1.25, not 1.2499999813735487.
TEST(PackageText, NumbersAreShort) {
    EXPECT_EQ(shortestSpmVectorText(HRF()), "[6 16 1 1 6 0 32]");
    const HRF model = modelWith({{P::ResponseDispersion, 0.8f}, {P::ResponseDelay, 5.2f}});
    EXPECT_EQ(shortestSpmVectorText(model), "[8.125 16 1.25 1 6 0 32]");
    EXPECT_EQ(packageText(Package::NeuroElf, HRF()).text, "h = hrf('twogamma', 2, 5, 15, 6, 0, 1, 1);");
    EXPECT_EQ(packageText(Package::Afni, HRF()).text, "-stim_times 1 stim.1D 'TWOGAM(5,1,0.097298116,15,1)'");
    EXPECT_EQ(packageText(Package::Fmrihrf, HRF()).text,
              "hrf <- as_hrf(function(t) hrf_gamma(t, 6, 1) - hrf_gamma(t, 16, 1) / 6, name = \"hrfplot\", span = 32)");
    EXPECT_EQ(hrfplotCommandLine(HRF()), "hrfplot --tr=2 --kernel-length=32 --onset=0 --response-delay=6 "
                                         "--response-dispersion=1 --undershoot-delay=16 --undershoot-dispersion=1 "
                                         "--ratio=6");
}

} // namespace

// A package's number is read by the one number reader, less "inf", "nan" and
// white space, which never stand for a number in a package's text.
TEST(PackageText, DecimalsAreTheNumberReadersFiniteNumbersWithoutSpaces) {
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"6", 6.0},           {"-0.5", -0.5},        {"\u22122", -2.0},   {".5", 0.5},     {"5.", 5.0},
        {"1e\u22123", 1e-3},  {"+1E+3", 1000.0},     {"0.1", 0.1},        {"", std::nullopt},
        {" 6", std::nullopt}, {"6 ", std::nullopt},  {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e999", std::nullopt}, {"1e-999", std::nullopt}, {"0x10", std::nullopt}, {"1,5", std::nullopt},
        {"6)", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(readDecimal(c.text), c.value) << c.text;
}
