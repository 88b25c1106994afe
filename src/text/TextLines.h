#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text, one at a time, as every reader of text files here
// counts them: each '\n' ends a line, a "\r" before it is not part of the
// line, and a text that does not end in '\n' has one more line. Numbers
// start at 1, as messages give them.
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}

    // Puts the next line in `line`; false, leaving it alone, after the last.
    bool next(std::string_view &line);
    // The number of the line next() gave last; 0 before the first.
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t start_ = 0;
    std::size_t number_ = 0;
};

// The tab-separated fields of a line of a TSV file (a BIDS events.tsv, a
// confounds table); a field in double quotes may hold tabs (and "" for a
// quote), and loses its quotes.
std::vector<std::string> splitTabFields(std::string_view line);
