#include "conventions/DecimalText.h"
#include "conventions/PackageFormats.h"
#include "model/HRF.h"
#include "model/NumberText.h"
#include "model/SpmVector.h"

#include <algorithm>
#include <regex>

namespace {

// SpmVector's items, each in the fewest digits with which the vector still
// gives back the model's very parameters.
std::vector<std::string> shortestSpmItems(const HRF &model) {
    const SpmVector exact = toSpm(model);
    // The scales p3 and p4 first: p1 and p2 are read through them.
    constexpr std::size_t order[] = {2, 3, 0, 1, 4, 5, 6};
    return shortestDecimals(
        {exact.begin(), exact.end()},
        [&](std::span<const double> values) {
            SpmVector p{};
            std::copy(values.begin(), values.end(), p.begin());
            HRF read = model;
            return !applySpm(p, read) && sameParameters(read, model);
        },
        order);
}

std::string joined(const std::vector<std::string> &items) {
    std::string text;
    for (const std::string &item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

} // namespace

std::string shortestSpmVectorText(const HRF &model) { return "[" + joined(shortestSpmItems(model)) + "]"; }

// spm_hrf(TR, p) samples t = 0, TR, … up to p7 (floor(p7 ÷ TR) + 1 samples,
// one more than hrfplot's when the kernel is a whole number of TRs) and
// divides them by their sum. Keeping hrfplot's count and dividing again gives
// hrfplot's samples divided by their sum, while p keeps the true kernel length,
// which a model built with spm_get_defaults('stats.fmri.hrf', p) uses.
PackageText spmText(const HRF &model) {
    const std::string p = shortestSpmVectorText(model);
    const int count = package_text::sampleCount(model);
    std::string text = "hrf = spm_hrf(" + formatNumber(model.tr()) + ", " + p + ");";
    if (count > 0) {
        const std::string first = "hrf(1:" + std::to_string(count) + ")";
        text += " hrf = " + first + " / sum(" + first + ");";
    }
    std::string note = "SPM divides the samples by their sum; spm_hrf returns floor(p7 / TR) + 1 samples, up to "
                       "t = p7, so the line keeps hrfplot's " + std::to_string(count) +
                       ". For a first-level model: spm_get_defaults('stats.fmri.hrf', " + p + ")";
    if (count == 0) note = "hrfplot draws no samples at these parameters. " + note;
    return {text, note};
}

// A bare vector, "p = […]", or any line that holds the vector in brackets
// (spm_hrf(2, […]), spm_get_defaults('stats.fmri.hrf', […])).
std::optional<PackageReading> readSpmText(std::string_view text, const HRF &current) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const char lead = text[first];
    const bool vectorLike = lead == '[' || lead == '+' || lead == '-' || lead == '.' || (lead >= '0' && lead <= '9');
    const std::size_t open = text.find('[');
    const bool inLine = open != std::string_view::npos &&
                        (text.find("spm_") != std::string_view::npos || text.substr(first).starts_with("p"));
    if (!vectorLike && !inLine) return std::nullopt;

    std::string_view vector = text;
    if (inLine) {
        const std::size_t close = text.find(']', open);
        vector = text.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
    }
    const SpmParseResult parsed = parseSpmVector(vector);
    if (!parsed.vector) return PackageReading::refused("SPM p vector: " + parsed.error);
    HRF model = current;
    if (std::optional<std::string> error = applySpm(*parsed.vector, model)) return PackageReading::refused(*error);
    PackageReading reading = PackageReading::read(model);
    // spm_hrf(RT, p): RT is read, not applied (PackageReading).
    static const std::regex call(std::string(R"(spm_hrf\(\s*()") + package_text::kNumber + R"()\s*,)");
    const std::string owned(text);
    if (std::smatch m; std::regex_search(owned, m, call)) reading.textTr = package_text::number(m[1].str());
    return reading;
}
