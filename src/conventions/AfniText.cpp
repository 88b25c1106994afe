#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "model/HRF.h"
#include "model/NumberText.h"

#include <cmath>
#include <regex>

using package_text::logPeakDensity;

namespace {

// TWOGAM(p1,q1,r,p2,q2) = GAM(p1,q1) − r·GAM(p2,q2), each GAM(p,q) a gamma
// density of shape p + 1 and scale q scaled to a peak of 1 (then AFNI scales
// the whole to a peak of 1). So p = shape − 1, q = 1 ÷ rate, and r carries
// the ratio and the two peak heights.
struct Twogam {
    double p1, q1, r, p2, q2;
};

Twogam toTwogam(const HRF &m) {
    const double rdisp = m.responseDispersion(), udisp = m.undershootDispersion();
    const double a1 = m.responseDelay() / rdisp, a2 = m.undershootDelay() / udisp;
    const double r = std::exp(logPeakDensity(a2, udisp) - logPeakDensity(a1, rdisp)) / m.responseUndershootRatio();
    return {a1 - 1.0, 1.0 / rdisp, r, a2 - 1.0, 1.0 / udisp};
}

PackageReading fromTwogam(const Twogam &g, const HRF &base) {
    const double ratio = std::exp(logPeakDensity(g.p2 + 1.0, 1.0 / g.q2) - logPeakDensity(g.p1 + 1.0, 1.0 / g.q1)) / g.r;
    return withParameters(base, {
                                    {Parameter::ResponseDispersion, 1.0 / g.q1, "1 / q1"},
                                    {Parameter::ResponseDelay, (g.p1 + 1.0) / g.q1, "(p1 + 1) / q1"},
                                    {Parameter::UndershootDispersion, 1.0 / g.q2, "1 / q2"},
                                    {Parameter::UndershootDelay, (g.p2 + 1.0) / g.q2, "(p2 + 1) / q2"},
                                    {Parameter::Ratio, ratio, "the peaks' quotient / r"},
                                });
}

// Why TWOGAM cannot draw this curve, or nothing when it can.
std::optional<std::string> twogamRefusal(const HRF &m, const Twogam &g) {
    if (!(m.responseDispersion() > 0.0f && m.undershootDispersion() > 0.0f))
        return "TWOGAM needs positive dispersions";
    if (!(g.p1 > 0.0)) return "TWOGAM needs response delay > response dispersion";
    if (!(g.p2 > 0.0)) return "TWOGAM needs undershoot delay > undershoot dispersion";
    if (!(std::abs(g.r) <= 1.0)) return "TWOGAM needs an undershoot peak no higher than the response's (|r| ≤ 1)";
    if (!(std::isfinite(g.q1) && std::isfinite(g.q2))) return "TWOGAM needs finite parameters";
    return std::nullopt;
}

// EXPR(0,L): both densities in log form, exact with the onset and the kernel
// length; step() keeps the times before the onset at 0, where AFNI's log
// would return 0 rather than fail.
struct ExprTerms {
    double onset, c1, m1, rate1, c2, m2, rate2, ratio, length;
};

ExprTerms toExpr(const HRF &m) {
    const double rdisp = m.responseDispersion(), udisp = m.undershootDispersion();
    const double a1 = m.responseDelay() / rdisp, a2 = m.undershootDelay() / udisp;
    return {m.onset(),       a1 * std::log(rdisp) - std::lgamma(a1), a1 - 1.0, rdisp, a2 * std::log(udisp) - std::lgamma(a2),
            a2 - 1.0,        udisp,                                  static_cast<double>(m.responseUndershootRatio()),
            m.kernelLength()};
}

PackageReading fromExpr(const ExprTerms &e, const HRF &base) {
    return withParameters(base, {
                                    {Parameter::Onset, e.onset, "the onset in t-o"},
                                    {Parameter::KernelLength, e.length, "EXPR's end"},
                                    {Parameter::ResponseDispersion, e.rate1, "the first rate"},
                                    {Parameter::ResponseDelay, (e.m1 + 1.0) * e.rate1, "(power + 1) × rate"},
                                    {Parameter::UndershootDispersion, e.rate2, "the second rate"},
                                    {Parameter::UndershootDelay, (e.m2 + 1.0) * e.rate2, "(power + 1) × rate"},
                                    {Parameter::Ratio, e.ratio, "the divisor"},
                                });
}

std::string exprText(const HRF &m) {
    const ExprTerms e = toExpr(m);
    // The constants follow from the other numbers; full precision keeps the curve exact.
    const std::vector<double> exact = {e.onset, e.m1, e.rate1, e.m2, e.rate2, e.ratio, e.length};
    const std::vector<std::string> t = shortestDecimals(exact, [&](std::span<const double> v) {
        const PackageReading read = fromExpr({v[0], 0, v[1], v[2], 0, v[3], v[4], v[5], v[6]}, m);
        return read.model && sameParameters(*read.model, m);
    });
    const std::string since = "(" + package_text::timeSince(t[0], "") + ")";
    auto term = [&](double c, const std::string &power, const std::string &rate) {
        return "exp(" + formatNumber(c) + "+" + power + "*log" + since + "-" + rate + "*" + since + ")";
    };
    return "-stim_times 1 stim.1D 'EXPR(0," + t[6] + ") step" + since + "*(" + term(e.c1, t[1], t[2]) + "-" +
           term(e.c2, t[3], t[4]) + "/" + t[5] + ")'";
}

std::optional<double> at(const std::smatch &m, int index) { return package_text::number(m[index].str()); }

} // namespace

PackageText afniText(const HRF &model) {
    const Twogam g = toTwogam(model);
    const std::optional<std::string> refusal = twogamRefusal(model, g);
    if (refusal)
        return {exprText(model), *refusal + ", so this is the exact EXPR form (it includes the onset and the kernel "
                                              "length; AFNI does not normalise it). " + afniOneGammaNote(model)};
    const std::vector<std::string> t =
        shortestDecimals({g.q1, g.p1, g.q2, g.p2, g.r}, [&](std::span<const double> v) {
            const PackageReading read = fromTwogam({v[1], v[0], v[4], v[3], v[2]}, model);
            return read.model && sameParameters(*read.model, model);
        });
    const std::string text =
        "-stim_times 1 stim.1D 'TWOGAM(" + t[1] + "," + t[0] + "," + t[4] + "," + t[3] + "," + t[2] + ")'";
    std::string note = "AFNI scales TWOGAM to a peak of 1 and runs it to its own end (no kernel length)";
    if (model.onset() != 0.0f)
        note = "TWOGAM has no onset: add " + formatNumber(model.onset()) +
               " s to every stimulus time. " + note;
    return {text, note + ". " + afniOneGammaNote(model)};
}

std::optional<PackageReading> readAfniText(std::string_view text, const HRF &current) {
    const std::string owned(text);
    const std::string n = std::string("(") + package_text::kNumber + ")";
    const std::string gap = R"(\s*)";
    if (owned.find("TWOGAM") != std::string::npos) {
        static const std::regex twogam("TWOGAM\\(" + gap + n + gap + "," + gap + n + gap + "," + gap + n + gap + "," +
                                       gap + n + gap + "," + gap + n + gap + "\\)");
        std::smatch m;
        if (!std::regex_search(owned, m, twogam))
            return PackageReading::refused("AFNI: expected TWOGAM(p1,q1,r,p2,q2), five numbers (a duration as a "
                                           "sixth makes it a boxcar-convolved curve, not a double gamma)");
        const Twogam g{*at(m, 1), *at(m, 2), *at(m, 3), *at(m, 4), *at(m, 5)};
        if (!(g.p1 > 0 && g.q1 > 0 && g.p2 > 0 && g.q2 > 0))
            return PackageReading::refused("AFNI TWOGAM: p1, q1, p2 and q2 must be above 0");
        if (!(std::abs(g.r) <= 1.0) || g.r == 0.0)
            return PackageReading::refused("AFNI TWOGAM: r must lie in [−1, 1] and not be 0");
        return fromTwogam(g, current);
    }
    if (owned.find("EXPR") != std::string::npos) {
        const std::string since = R"(\(t(?:([-+])()" + std::string(package_text::kNumber) + R"())?\))";
        const std::string term = "exp\\(" + n + "\\+" + n + "\\*log" + since + "-" + n + "\\*" + since + "\\)";
        static const std::regex expr("EXPR\\(0," + n + "\\) step" + since + "\\*\\(" + term + "-" + term + "/" + n +
                                     "\\)");
        std::smatch m;
        if (!std::regex_search(owned, m, expr))
            return PackageReading::refused("AFNI: expected EXPR(0,L) in the form hrfplot writes: "
                                           "step(t-o)*(exp(c1+m1*log(t-o)-r1*(t-o))-exp(…)/ratio)");
        const double onset = m[3].matched ? (m[2].str() == "-" ? 1.0 : -1.0) * *at(m, 3) : 0.0;
        return fromExpr({onset, *at(m, 4), *at(m, 5), *at(m, 8), *at(m, 11), *at(m, 12), *at(m, 15), *at(m, 18),
                         *at(m, 1)},
                        current);
    }
    return std::nullopt;
}
