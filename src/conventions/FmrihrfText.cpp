#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "model/HRF.h"
#include "model/NumberText.h"

#include <algorithm>
#include <regex>

namespace {

// fmrihrf's hrf_gamma(t, shape, rate) is R's dgamma with a rate, as this
// model's terms are: shape = delay ÷ dispersion, rate = dispersion.
enum Item { Onset, Shape1, Rate1, Shape2, Rate2, Ratio, Span, ItemCount };
using Items = std::array<double, ItemCount>;

PackageReading fromItems(const Items &v, const HRF &base) {
    return withParameters(base, {
                                    {Parameter::Onset, v[Onset], "the onset in t - onset"},
                                    {Parameter::ResponseDispersion, v[Rate1], "the first rate"},
                                    {Parameter::ResponseDelay, v[Shape1] * v[Rate1], "shape × rate"},
                                    {Parameter::UndershootDispersion, v[Rate2], "the second rate"},
                                    {Parameter::UndershootDelay, v[Shape2] * v[Rate2], "shape × rate"},
                                    {Parameter::Ratio, v[Ratio], "the divisor"},
                                    {Parameter::KernelLength, v[Span], "span"},
                                });
}

} // namespace

PackageText fmrihrfText(const HRF &model) {
    const double rdisp = model.responseDispersion(), udisp = model.undershootDispersion();
    const Items exact = {model.onset(), model.responseDelay() / rdisp, rdisp, model.undershootDelay() / udisp, udisp,
                         model.responseUndershootRatio(), model.kernelLength()};
    constexpr std::size_t order[] = {Onset, Rate1, Shape1, Rate2, Shape2, Ratio, Span};
    const std::vector<std::string> t = package_text::shortestNumbers(exact, model, fromItems, order);
    const std::string since = package_text::timeSince(t[Onset]);
    const std::string text = "hrf <- as_hrf(function(t) hrf_gamma(" + since + ", " + t[Shape1] + ", " + t[Rate1] +
                             ") - hrf_gamma(" + since + ", " + t[Shape2] + ", " + t[Rate2] + ") / " + t[Ratio] +
                             ", name = \"hrfplot\", span = " + t[Span] + ")";
    return {text, {}};
}

std::optional<PackageReading> readFmrihrfText(std::string_view text, const HRF &current) {
    const std::string owned(text);
    if (owned.find("hrf_gamma") == std::string::npos) return std::nullopt;
    const std::string n = std::string("(") + package_text::kNumber + ")";
    const std::string term = R"(hrf_gamma\(\s*t\s*(?:([-+])\s*)" + n + R"()?\s*,\s*(?:shape\s*=\s*)?)" + n +
                             R"(\s*,\s*(?:rate\s*=\s*)?)" + n + R"(\s*\))";
    static const std::regex pair(term + R"(\s*-\s*)" + term + R"(\s*/\s*)" + n);
    static const std::regex span(R"(span\s*=\s*)" + n);
    std::smatch m, s;
    if (!std::regex_search(owned, m, pair))
        return PackageReading::refused("fmrihrf: expected hrf_gamma(t - onset, shape, rate) - hrf_gamma(t - onset, "
                                       "shape, rate) / ratio");
    const bool hasSpan = std::regex_search(owned, s, span);
    auto onsetOf = [&](int sign, int value) {
        if (!m[value].matched) return 0.0;
        return (m[sign].str() == "-" ? 1.0 : -1.0) * *package_text::number(m[value].str());
    };
    const double onset = onsetOf(1, 2);
    if (onsetOf(5, 6) != onset)
        return PackageReading::refused("fmrihrf: the two hrf_gamma terms must share one onset");
    auto num = [&](int i) { return *package_text::number(m[i].str()); };
    const Items v = {onset, num(3), num(4), num(7), num(8), num(9),
                     hasSpan ? *package_text::number(s[1].str()) : double(current.kernelLength())};
    return fromItems(v, current);
}
