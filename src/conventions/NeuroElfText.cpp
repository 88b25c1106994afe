#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "model/HRF.h"
#include "model/NumberText.h"

#include <algorithm>
#include <regex>

namespace {

// NeuroElf's hrf('twogamma', sf, pttp, nttp, pnr, ons, pdsp, ndsp) is
// gammapdf(s, pttp + 1, pdsp) − gammapdf(s, nttp + 1, ndsp) ÷ pnr at
// s = (0:sf:ons + 2·(nttp + 1)) − ons, its gammapdf taking a rate: so
// pttp = delay ÷ dispersion − 1 and pdsp is the dispersion itself.
enum Item { Pttp, Nttp, Pnr, Ons, Pdsp, Ndsp, ItemCount };
using Items = std::array<double, ItemCount>;

PackageReading fromItems(const Items &v, const HRF &base) {
    return withParameters(base, {
                                    {Parameter::ResponseDispersion, v[Pdsp], "pdsp"},
                                    {Parameter::ResponseDelay, (v[Pttp] + 1.0) * v[Pdsp], "(pttp + 1) × pdsp"},
                                    {Parameter::UndershootDispersion, v[Ndsp], "ndsp"},
                                    {Parameter::UndershootDelay, (v[Nttp] + 1.0) * v[Ndsp], "(nttp + 1) × ndsp"},
                                    {Parameter::Ratio, v[Pnr], "pnr"},
                                    {Parameter::Onset, v[Ons], "ons"},
                                });
}

} // namespace

PackageText neuroElfText(const HRF &model) {
    const double rdisp = model.responseDispersion(), udisp = model.undershootDispersion();
    const Items exact = {model.responseDelay() / rdisp - 1.0, model.undershootDelay() / udisp - 1.0,
                         model.responseUndershootRatio(), model.onset(), rdisp, udisp};
    // The rates first: the times to peak are read through them.
    constexpr std::size_t order[] = {Pdsp, Ndsp, Pttp, Nttp, Pnr, Ons};
    const std::vector<std::string> t = package_text::shortestNumbers(exact, model, fromItems, order);
    const std::string text = "h = hrf('twogamma', " + formatNumber(model.tr()) + ", " + t[Pttp] + ", " + t[Nttp] +
                             ", " + t[Pnr] + ", " + t[Ons] + ", " + t[Pdsp] + ", " + t[Ndsp] + ");";
    const double end = exact[Ons] + 2.0 * (exact[Nttp] + 1.0);
    std::string note = "NeuroElf samples from 0 to ons + 2·(nttp + 1) = " + formatNumber(end) + " s";
    if (static_cast<float>(end) != model.kernelLength())
        note += " (hrfplot's kernel length is " + formatNumber(model.kernelLength()) + " s)";
    note += " and divides by the sum; arguments it finds out of range it silently replaces by its defaults";
    return {text, note};
}

std::optional<PackageReading> readNeuroElfText(std::string_view text, const HRF &current) {
    const std::string owned(text);
    if (owned.find("twogamma") == std::string::npos) return std::nullopt;
    const std::string n = std::string(R"(\s*,\s*()") + package_text::kNumber + ")";
    static const std::regex call(R"(hrf\(\s*'twogamma'\s*,\s*([^,]+))" + n + n + n + n + n + n + R"(\s*[,)])");
    std::smatch m;
    if (!std::regex_search(owned, m, call))
        return PackageReading::refused(
            "NeuroElf: expected hrf('twogamma', sf, pttp, nttp, pnr, ons, pdsp, ndsp), all seven numbers given");
    Items v{};
    for (int i = 0; i < ItemCount; ++i) v[i] = *package_text::number(m[i + 2].str());
    PackageReading reading = fromItems(v, current);
    // sf, the seconds between NeuroElf's samples, is read, not applied (PackageReading).
    if (reading.model) {
        std::string sf = m[1].str();
        sf.erase(sf.find_last_not_of(" \t\r\n") + 1);
        reading.textTr = package_text::number(sf);
    }
    return reading;
}
