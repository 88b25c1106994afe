#include "front/OptionHelp.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kIndent = 2;
// Between the widest option and its help.
constexpr std::size_t kGap = 2;

constexpr std::string_view kFileTerm = "FILE";
constexpr std::string_view kFileHelp = "A parameter file (.hrf.json) to start from; options override its values.";

// The characters of UTF-8 text: its bytes but for continuation bytes.
std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// text broken at spaces into lines of at most width characters (a longer word
// stands alone on its line).
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t lineWidth = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        const std::size_t wordWidth = characters(word);
        if (!line.empty() && lineWidth + 1 + wordWidth > width) {
            lines.push_back(std::move(line));
            line.clear();
            lineWidth = 0;
        }
        if (!line.empty()) {
            line += ' ';
            ++lineWidth;
        }
        line += word;
        lineWidth += wordWidth;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// One entry: the term two spaces in, its help from column on, wrapped.
std::string entry(const std::string &term, std::string_view help, std::size_t column) {
    std::string text(kIndent, ' ');
    text += term;
    text.append(column - kIndent - std::min(characters(term), column - kIndent), ' ');
    const std::vector<std::string> lines = wrapped(help, kHelpWidth - column);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n' + std::string(column, ' ');
        text += lines[i];
    }
    return text + '\n';
}

} // namespace

std::string optionTerm(const OptionRow &row) {
    std::string term = "--" + std::string(row.name);
    if (!row.isFlag()) term += "=" + std::string(row.valueName);
    if (row.shortName) term = std::string{'-', row.shortName} + ", " + term;
    return term;
}

std::string optionHelp(std::span<const OptionRow> rows) {
    std::size_t widest = characters(kFileTerm);
    for (const OptionRow &row : rows) widest = std::max(widest, characters(optionTerm(row)));
    const std::size_t column = kIndent + widest + kGap;

    std::string help;
    for (const OptionCategoryInfo &category : kOptionCategories) {
        std::string section;
        for (const OptionRow &row : rows)
            if (row.category == category.id) section += entry(optionTerm(row), row.description, column);
        if (!section.empty()) help += std::string(category.heading) + ":\n" + section + '\n';
    }
    return help + "Arguments:\n" + entry(std::string(kFileTerm), kFileHelp, column);
}

std::string commandLineHelp(std::string_view program) {
    return "Usage: " + std::string(program) +
           " [options] [FILE]\n"
           "Plots the double-gamma haemodynamic response function, or writes its samples to a file.\n\n" +
           optionHelp(optionRows()) +
           "\nExamples:\n"
           "  hrfplot --tr=1.5 --onset=-2           open the window with these values\n"
           "  hrfplot saved.hrf.json --ratio=8      a saved file, one value changed\n"
           "  hrfplot --tr=2 --export=hrf.1D        AFNI: one HRF value per TR\n"
           "  hrfplot --export=basis.txt            FSL custom basis, every 0.05 s\n"
           "  hrfplot --tr=0.8 --export=hrf.csv     time,response,undershoot,hrf per TR\n"
           "  hrfplot --export=- --format=tsv       the same as TSV on the standard output\n"
           "  hrfplot --derivatives --export=d.csv  with the time and dispersion derivatives\n"
           "  hrfplot --export=hrf.1D --normalise=peak   AFNI's scaling: a peak of 1\n"
           "  hrfplot --export-plot=hrf.svg --size=1200x800   the plot as SVG\n"
           "  hrfplot --response-delay=5 --metrics  peak, width, undershoot ... as JSON\n"
           "  hrfplot --fit=canonical.csv           the parameters that draw a curve, as JSON\n"
           "  hrfplot --fit=hrf.1D --fit-dt=0.5     the same for one value every 0.5 s\n"
           "  hrfplot --fit=hrf.csv --fit-hold=onset   a fit with the onset kept at 0\n"
           "  hrfplot --tr=0.8 --events=run_events.tsv --export-design=design.tsv   a BIDS run's regressors\n"
           "  hrfplot --preset=glover --as=spm      Glover's HRF as an spm_hrf line\n"
           "  hrfplot --from='[6 16 1 1 6 0 32]' --as=afni   SPM's p vector in AFNI's terms\n"
           "\nNumbers are read as in the window's fields: 1e-3, -2 (or with the minus sign\n"
           "U+2212), inf and nan.\n"
           "\nExit status: 0 done, 1 a file or the standard output could not be written or\n"
           "the curve does not fit the model (the fit's JSON is printed all the same), 2 a\n"
           "wrong command line, a parameter file, curve file or events file that cannot be\n"
           "used, or an export with no samples or with samples that are not finite numbers.\n";
}

std::string versionText() { return "hrfplot " HRFPLOT_VERSION; }
