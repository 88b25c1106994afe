#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "model/HRF.h"
#include "model/NumberText.h"

#include <array>
#include <map>
#include <algorithm>
#include <regex>

namespace {

// nilearn's keywords of _gamma_difference_hrf, in the order the text lists
// them. delay and undershoot are SPM's p1 and p2 (a term's mean), dispersion
// and u_dispersion SPM's p3 and p4 (a term's scale); its ratio multiplies the
// undershoot, where hrfplot's divides.
enum Keyword { TimeLength, Onset, Delay, Undershoot, Dispersion, UDispersion, Ratio, KeywordCount };
constexpr std::array<const char *, KeywordCount> kKeywords = {"time_length", "onset",        "delay", "undershoot",
                                                              "dispersion",  "u_dispersion", "ratio"};
// nilearn's defaults, for keywords a pasted call leaves out.
constexpr std::array<double, KeywordCount> kDefaults = {32.0, 0.0, 6.0, 16.0, 1.0, 1.0, 0.167};
constexpr double kDefaultOversampling = 50.0;

using Values = std::array<double, KeywordCount>;

PackageReading fromKeywords(const Values &v, const HRF &base) {
    return withParameters(base, {
                                    {Parameter::KernelLength, v[TimeLength], "time_length"},
                                    {Parameter::Onset, v[Onset], "onset"},
                                    {Parameter::ResponseDispersion, 1.0 / v[Dispersion], "1 / dispersion"},
                                    {Parameter::ResponseDelay, v[Delay] / (v[Dispersion] * v[Dispersion]),
                                     "delay / dispersion²"},
                                    {Parameter::UndershootDispersion, 1.0 / v[UDispersion], "1 / u_dispersion"},
                                    {Parameter::UndershootDelay, v[Undershoot] / (v[UDispersion] * v[UDispersion]),
                                     "undershoot / u_dispersion²"},
                                    {Parameter::Ratio, 1.0 / v[Ratio], "1 / ratio"},
                                });
}

} // namespace

// A function to pass as FirstLevelModel(hrf_model=…): nilearn calls it with
// t_r and oversampling and wants the kernel every t_r / oversampling seconds
// from 0. It is written with scipy's gamma.pdf rather than by calling
// _gamma_difference_hrf, whose grid is slightly compressed (linspace over the
// kernel) and which delays every curve by one oversampled step. nilearn
// convolves what a function returns as it is, while its own "spm" and
// "glover" models divide their samples by their sum on that grid: the
// function does the same, or its regressors would be the sum (20.8 at t_r 2,
// 52.1 at t_r 0.8 for the defaults) times too large and differ between TRs.
PackageText nilearnText(const HRF &model) {
    const double rdisp = model.responseDispersion(), udisp = model.undershootDispersion();
    Values exact{};
    exact[TimeLength] = model.kernelLength();
    exact[Onset] = model.onset();
    exact[Dispersion] = 1.0 / rdisp;
    exact[Delay] = model.responseDelay() / (rdisp * rdisp);
    exact[UDispersion] = 1.0 / udisp;
    exact[Undershoot] = model.undershootDelay() / (udisp * udisp);
    exact[Ratio] = 1.0 / static_cast<double>(model.responseUndershootRatio());
    // Scales are chosen before the means that are read through them.
    constexpr std::size_t order[] = {TimeLength, Onset, Dispersion, Delay, UDispersion, Undershoot, Ratio};
    const std::vector<std::string> text = package_text::shortestNumbers(exact, model, fromKeywords, order);

    std::string keywords;
    for (std::size_t k = 0; k < KeywordCount; ++k)
        keywords += std::string(k == 0 ? "" : ", ") + kKeywords[k] + "=" + text[k];
    const std::string code =
        "import numpy as np\n"
        "from scipy.stats import gamma\n\n"
        "def hrfplot_hrf(t_r, oversampling=50):\n"
        "    # hrfplot's HRF every t_r / oversampling s from 0, in nilearn's keywords\n"
        "    # (onset without _gamma_difference_hrf's one-step delay)\n"
        "    p = dict(" + keywords + ")\n"
        "    t = np.arange(0, p[\"time_length\"], t_r / oversampling) - p[\"onset\"]\n"
        "    h = (gamma.pdf(t, p[\"delay\"] / p[\"dispersion\"], scale=p[\"dispersion\"])\n"
        "         - p[\"ratio\"] * gamma.pdf(t, p[\"undershoot\"] / p[\"u_dispersion\"], scale=p[\"u_dispersion\"]))\n"
        "    # divided by its sum, as nilearn's own \"spm\" and \"glover\" kernels are\n"
        "    return h / h.sum()\n\n"
        "# model = FirstLevelModel(t_r=" + formatNumber(model.tr()) + ", hrf_model=hrfplot_hrf)\n";
    return {code, "nilearn convolves a function's kernel as it returns it; this one divides hrfplot's curve by "
                  "its sum on nilearn's grid, as nilearn's own \"spm\" and \"glover\" models do"};
}

// Keyword arguments name=value. In the function nilearnText() writes (it
// calls gamma.pdf) the onset is hrfplot's; in a call of nilearn's own
// _gamma_difference_hrf (or its bare keywords) every curve is delayed by one
// oversampled step, t_r / oversampling (t_r= and oversampling= when given,
// else the current repetition time and 50), and keywords left out take
// nilearn's defaults, as the call would.
std::optional<PackageReading> readNilearnText(std::string_view text, const HRF &current) {
    static const std::regex keyword(R"(\b([a-z_]+)\s*=\s*([^,;()=\s]+))");
    const std::string owned(text);
    std::map<std::string, std::string> found;
    for (auto m = std::sregex_iterator(owned.begin(), owned.end(), keyword); m != std::sregex_iterator(); ++m)
        found.emplace((*m)[1].str(), (*m)[2].str());
    bool any = false;
    Values v = kDefaults;
    for (std::size_t k = 0; k < KeywordCount; ++k) {
        const auto at = found.find(kKeywords[k]);
        if (at == found.end()) continue;
        any = true;
        const std::optional<double> value = package_text::number(at->second);
        if (!value)
            return PackageReading::refused(std::string("nilearn keyword ") + kKeywords[k] + ": \"" + at->second +
                                           "\" is not a number");
        v[k] = *value;
    }
    if (!any) return std::nullopt;
    if (owned.find("gamma.pdf") == std::string::npos) {
        auto given = [&](const char *name, double otherwise) -> std::optional<double> {
            const auto at = found.find(name);
            return at == found.end() ? std::optional<double>(otherwise) : package_text::number(at->second);
        };
        const std::optional<double> tr = given("t_r", current.tr());
        const std::optional<double> oversampling = given("oversampling", kDefaultOversampling);
        if (!tr || !oversampling)
            return PackageReading::refused("nilearn keywords t_r and oversampling must be numbers");
        v[Onset] += *tr / *oversampling;
    }
    PackageReading reading = fromKeywords(v, current);
    // t_r places the onset above but is not applied (PackageReading).
    if (const auto at = found.find("t_r"); reading.model && at != found.end())
        reading.textTr = package_text::number(at->second);
    return reading;
}
