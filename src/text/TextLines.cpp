/*
 * Cuts a text into lines and a tab-separated line into fields. TextLines keeps its position and
 * line count between calls of next(), and its lines are views of the text, while splitTabFields
 * returns copies.
 */
#include "text/TextLines.h"

#include <utility>

bool TextLines::next(std::string_view &line) {
    if (start_ >= text_.size()) return false;
    const std::size_t newline = text_.find('\n', start_);
    line = text_.substr(start_, newline == std::string_view::npos ? std::string_view::npos : newline - start_);
    start_ = newline == std::string_view::npos ? text_.size() : newline + 1;
    ++number_;
    if (line.ends_with('\r')) line.remove_suffix(1);
    return true;
}

std::vector<std::string> splitTabFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            std::size_t i = at + 1;
            for (; i < line.size(); ++i) {
                if (line[i] != '"') { field += line[i]; continue; }
                if (i + 1 < line.size() && line[i + 1] == '"') { field += '"'; ++i; continue; }
                break;
            }
            // Searching from the closing quote passes over the tabs inside the quotes.
            at = line.find('\t', i);
        } else {
            const std::size_t tab = line.find('\t', at);
            field = std::string(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
            at = tab;
        }
        fields.push_back(std::move(field));
        if (at == std::string_view::npos) return fields;
        // Steps over the tab; after a tab at the line's end this leads to an empty last field.
        ++at;
    }
}
