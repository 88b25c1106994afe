#include "efficiency/Contrast.h"

#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr std::string_view kMinusSign = "\u2212"; // as the fields read it too

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Reads one row's terms into `weights`; empty on success, else why not.
class RowReader {
public:
    RowReader(std::string_view text, std::span<const std::string> columns) : text_(text), columns_(columns) {}

    std::string read(std::vector<double> &weights) {
        skipSpace();
        if (done()) return "a row has no terms";
        bool first = true;
        while (!done()) {
            double sign = 1.0;
            const bool hasSign = readSign(sign);
            if (!first && !hasSign) return "expected + or - before '" + std::string(rest()) + "'";
            first = false;
            skipSpace();
            double factor = 1.0;
            std::optional<std::size_t> column = readColumn();
            if (!column) {
                const std::size_t star = text_.find('*', at_);
                if (star == std::string_view::npos) return "'" + std::string(term()) + "' is not a column of the design";
                const std::string_view number = trimmed(text_.substr(at_, star - at_));
                const NumberRead<double> read = readDouble(number);
                if (!read.ok() || !std::isfinite(read.value))
                    return "the weight '" + std::string(number) + "' is not a finite number";
                factor = read.value;
                at_ = star + 1;
                skipSpace();
                column = readColumn();
                if (!column) return "'" + std::string(term()) + "' is not a column of the design";
            }
            weights[*column] += sign * factor;
            skipSpace();
        }
        return {};
    }

private:
    bool done() const { return at_ >= text_.size(); }
    std::string_view rest() const { return text_.substr(at_); }
    void skipSpace() {
        while (!done() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }
    // The text up to the next operator, for messages.
    std::string_view term() const {
        const std::string_view after = rest();
        const std::size_t end = after.find_first_of("+-*");
        return trimmed(after.substr(0, std::min(end, after.find(kMinusSign))));
    }
    // Reads any run of + and - signs; whether there was one.
    bool readSign(double &sign) {
        bool any = false;
        while (!done()) {
            if (text_[at_] == '+') {
                ++at_;
            } else if (text_[at_] == '-') {
                sign = -sign;
                ++at_;
            } else if (rest().starts_with(kMinusSign)) {
                sign = -sign;
                at_ += kMinusSign.size();
            } else {
                break;
            }
            any = true;
            skipSpace();
        }
        return any;
    }
    // The longest column name that stands here, followed by the end, a space
    // or an operator (names may hold '-' or digits themselves).
    std::optional<std::size_t> readColumn() {
        std::optional<std::size_t> best;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const std::string &name = columns_[c];
            if (name.empty() || !rest().starts_with(name)) continue;
            const std::size_t end = at_ + name.size();
            const bool bounded = end == text_.size() || text_[end] == ' ' || text_[end] == '\t' ||
                                 text_[end] == '+' || text_[end] == '-' ||
                                 text_.substr(end).starts_with(kMinusSign);
            if (bounded && (!best || name.size() > columns_[*best].size())) best = c;
        }
        if (best) at_ += columns_[*best].size();
        return best;
    }

    std::string_view text_;
    std::span<const std::string> columns_;
    std::size_t at_ = 0;
};

} // namespace

ContrastRead readContrast(std::string_view text, std::span<const std::string> columns) {
    ContrastRead result;
    std::string_view expression = text;
    if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        result.contrast.name = std::string(trimmed(text.substr(0, equals)));
        expression = text.substr(equals + 1);
        if (result.contrast.name.empty()) {
            result.error = "the contrast has no name before '='";
            return result;
        }
    } else {
        result.contrast.name = std::string(trimmed(text));
    }
    while (true) {
        const std::size_t semicolon = expression.find(';');
        const std::string_view row = expression.substr(0, semicolon);
        std::vector<double> weights(columns.size(), 0.0);
        RowReader reader(row, columns);
        if (std::string problem = reader.read(weights); !problem.empty()) {
            result.error = std::move(problem);
            return result;
        }
        if (std::all_of(weights.begin(), weights.end(), [](double w) { return w == 0.0; })) {
            result.error = "the row '" + std::string(trimmed(row)) + "' weighs every column 0";
            return result;
        }
        result.contrast.rows.push_back(std::move(weights));
        if (semicolon == std::string_view::npos) break;
        expression.remove_prefix(semicolon + 1);
    }
    return result;
}

std::vector<Contrast> conditionContrasts(std::span<const std::string> columns,
                                         std::span<const std::string> mainColumns) {
    std::vector<Contrast> contrasts;
    for (const std::string &main : mainColumns) {
        const auto at = std::find(columns.begin(), columns.end(), main);
        if (at == columns.end()) continue;
        std::vector<double> weights(columns.size(), 0.0);
        weights[static_cast<std::size_t>(at - columns.begin())] = 1.0;
        contrasts.push_back({main, {std::move(weights)}});
    }
    return contrasts;
}
