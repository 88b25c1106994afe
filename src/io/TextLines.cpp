#include "io/TextLines.h"

bool TextLines::next(std::string_view &line) {
    if (start_ >= text_.size()) return false;
    const std::size_t newline = text_.find('\n', start_);
    line = text_.substr(start_, newline == std::string_view::npos ? std::string_view::npos : newline - start_);
    start_ = newline == std::string_view::npos ? text_.size() : newline + 1;
    ++number_;
    if (line.ends_with('\r')) line.remove_suffix(1);
    return true;
}
