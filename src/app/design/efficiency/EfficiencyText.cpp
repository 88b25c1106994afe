/*
 * Writes the panel's figures in two precisions: shownFigure rounds one figure for reading, while
 * efficiencyTsv passes optional figures through full, which leaves their digits unrounded. Both
 * turn a missing figure into an empty string, so a TSV row keeps its tabs and its later columns
 * stay in place.
 */
#include "app/design/efficiency/EfficiencyText.h"

#include "model/NumberText.h"

#include <algorithm>

namespace {

constexpr int kShownDigits = 6;

std::string full(std::optional<double> value) { return value ? formatNumber(*value) : std::string(); }

} // namespace

std::string shownFigure(std::optional<double> value) {
    return value ? formatRounded(*value, Rounding::SignificantDigits, kShownDigits) : std::string();
}

std::string efficiencyTsv(const EfficiencyReport &report, const RobustnessMap &map) {
    // With a true HRF, each contrast's expected estimate and truth too.
    const bool truth = std::any_of(report.contrasts.begin(), report.contrasts.end(),
                                   [](const ContrastFigures &c) { return c.truth.has_value(); });
    // The truth flag governs header and rows alike, so the two extra columns appear in both or in
    // neither. One contrast with a truth is enough to add them; a contrast without one leaves its
    // cells empty.
    std::string text = "contrast\trows\tvariance\tefficiency\tnsd\tvif";
    text += truth ? "\testimate\ttruth\n" : "\n";
    for (const ContrastFigures &c : report.contrasts) {
        text += c.name + '\t' + std::to_string(c.rows) + '\t' + full(c.variance) + '\t' + full(c.efficiency) + '\t' +
                full(c.nsd) + '\t' + full(c.vif);
        if (truth) text += '\t' + full(c.estimate) + '\t' + full(c.truth);
        text += '\n';
    }
    text += "\nregressor\tvif\n";
    for (const RegressorFigures &r : report.regressors) text += r.name + '\t' + full(r.vif) + '\n';
    text += "\ncondition_number\t" + full(report.conditionNumber) + '\n';
    // The map: one table per contrast, estimate ÷ truth (or the estimate
    // where the truth is 0), dispersions down, delays across.
    for (std::size_t k = 0; k < map.contrasts.size(); ++k) {
        text += '\n' + map.contrasts[k] + (map.truths[k] != 0.0 ? " estimate/truth" : " estimate") +
                "\tdelay/dispersion";
        // The title and corner cell fill two columns before the delays, so each row below starts
        // with a tab to put its dispersion under the corner cell.
        for (double delay : map.delays) text += '\t' + formatNumber(delay);
        text += '\n';
        for (std::size_t row = 0; row < map.dispersions.size(); ++row) {
            text += '\t' + formatNumber(map.dispersions[row]);
            for (std::size_t column = 0; column < map.delays.size(); ++column) {
                // A truth of 0 selects the raw estimate, since no ratio to it exists. Estimates
                // lie row by row: with 5 delays, row 2 and column 3 is index 13.
                const std::optional<double> value = map.truths[k] != 0.0
                                                        ? map.ratio(k, row, column)
                                                        : map.estimates[k][row * map.delays.size() + column];
                text += '\t' + full(value);
            }
            text += '\n';
        }
    }
    return text;
}
