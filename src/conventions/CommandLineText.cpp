#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "model/HRF.h"
#include "model/NumberText.h"
#include "model/Parameter.h"

#include <regex>

namespace {

std::string parameterOptions(const HRF &model) {
    std::string words;
    for (const ParameterInfo &row : kParameters) {
        if (!words.empty()) words += ' ';
        words += "--" + std::string(row.key) + "=" + formatNumber(model.get(row.id));
    }
    return words;
}

} // namespace

std::string hrfplotCommandLine(const HRF &model) { return "hrfplot " + parameterOptions(model); }

PackageText fslText(const HRF &model, std::string_view basisPath) {
    const std::string path(basisPath);
    std::string text = "# FEAT custom basis function (one value every 0.05 s from 0), written by\n"
                       "#   " + hrfplotCommandLine(model) + " --export=" + path + "\n";
    text += "set fmri(convolve1) 7\n"
            "set fmri(convolve_phase1) 0\n"
            "set fmri(basisfnum1) 1\n"
            "set fmri(bfcustom1) \"" + path + "\"\n"
            "set fmri(basisorth1) 0\n";
    text += fslOneGammaLines(model);
    return {text, "FEAT convolves with the exported file as it is, without normalising it; the lines are for "
                  "the first EV (change the 1 in convolve1 … basisorth1 for another)"};
}

// The options "--key=value" of the parameter table, wherever they stand: the
// rest of a command line (an export, the program's name) is not a parameter.
// --tr is read but not applied (PackageReading).
std::optional<PackageReading> readCommandLineText(std::string_view text, const HRF &current) {
    static const std::regex option(R"(--([a-z-]+)=(\S*))");
    HRF model = current;
    bool any = false;
    std::optional<double> tr;
    const std::string owned(text);
    for (auto match = std::sregex_iterator(owned.begin(), owned.end(), option); match != std::sregex_iterator();
         ++match) {
        const std::optional<Parameter> parameter = parameterForKey((*match)[1].str());
        if (!parameter) continue;
        any = true;
        const std::string value = (*match)[2].str();
        const std::optional<double> read = readDecimal(value);
        if (!read)
            return PackageReading::refused("--" + (*match)[1].str() + ": \"" + value + "\" is not a finite number");
        if (*parameter == Parameter::Tr) {
            tr = *read;
            continue;
        }
        PackageReading one = withParameters(model, {{*parameter, *read, "as given"}});
        if (!one.model) return one;
        model = *one.model;
    }
    if (!any) return std::nullopt;
    PackageReading reading = PackageReading::read(model);
    reading.textTr = tr;
    return reading;
}
