/*
 * Turns the text of a sample file into columns of numbers, in either precision through one
 * template. Lines come one by one from TextLines; each is split into views by splitAt for CSV and
 * TSV or by splitAtBlanks for the other formats, then its field count is checked and its numbers
 * are appended to the columns. The views point into the text or into a buffer that the next split
 * clears, so header names are copied into the table. The first problem ends the reading with a
 * reason, and the part-filled table is dropped.
 */
#include "text/SampleTable.h"

#include "model/NumberText.h"
#include "text/TextLines.h"

#include <deque>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <type_traits>

namespace {

std::string lineMessage(std::size_t line, const std::string &problem) {
    return "line " + std::to_string(line) + ": " + problem;
}

std::string quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

// The fields of one line of a table: views of the line, or of `unquoted`
// for a quoted field that held a doubled quote.
struct Fields {
    std::vector<std::string_view> views;
    // A deque, since growing it at the end leaves earlier strings where they are; views of short
    // strings in a growing vector would dangle.
    std::deque<std::string> unquoted;

    void clear() {
        views.clear();
        unquoted.clear();
    }
};

// The field at `at`, quoted as RFC 4180 quotes it (white space around the
// quotes allowed), up to the separator after it; `at` moves past that
// separator, or to npos at the line's end. Nothing when the quotes do not
// close on the line or text follows the closing quote.
std::optional<std::string_view> quotedField(std::string_view line, std::size_t &at, char separator, Fields &fields) {
    const std::size_t opening = line.find('"', at);
    std::size_t position = opening + 1;
    std::string text;
    bool doubled = false;
    for (;;) {
        const std::size_t quote = line.find('"', position);
        if (quote == std::string_view::npos) return std::nullopt;
        text.append(line.substr(position, quote - position));
        position = quote + 1;
        // Two quotes in a row stand for one and the field goes on: in "a ""b""" the first two of
        // the last three quotes give a quote, and the third closes the field.
        if (position < line.size() && line[position] == '"') {
            text += '"';
            doubled = true;
            ++position;
            continue;
        }
        break;
    }
    const std::size_t closing = position - 1;
    // Searched from past the closing quote, so separators inside the quotes do not split the
    // field.
    const std::size_t end = line.find(separator, position);
    const std::string_view after =
        line.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
    if (after.find_first_not_of(" \t") != std::string_view::npos) return std::nullopt;
    at = end == std::string_view::npos ? std::string_view::npos : end + 1;
    // Without a doubled quote the content is already contiguous in the line, and a view of it
    // needs no copy.
    if (!doubled) return line.substr(opening + 1, closing - opening - 1);
    return fields.unquoted.emplace_back(std::move(text));
}

// Splits at every separator, keeping empty fields, and reads quoted fields.
// False when a quoted field is malformed.
bool splitAt(std::string_view line, char separator, Fields &fields) {
    fields.clear();
    std::size_t at = 0;
    while (at != std::string_view::npos) {
        // This cut may fall inside quotes, as in "a,b"; for a quoted field it serves only to show
        // the opening quote, and quotedField then works from the whole line.
        const std::size_t end = line.find(separator, at);
        const std::string_view field =
            line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        const std::size_t first = field.find_first_not_of(" \t");
        if (first != std::string_view::npos && field[first] == '"') {
            const std::optional<std::string_view> quoted = quotedField(line, at, separator, fields);
            if (!quoted) return false;
            fields.views.push_back(*quoted);
            continue;
        }
        fields.views.push_back(field);
        // After a separator at the line's end `at` is the line's size, not npos, so one more,
        // empty field follows: "1," gives two.
        at = end == std::string_view::npos ? std::string_view::npos : end + 1;
    }
    return true;
}

// Splits at runs of spaces and tabs, as splitAt does.
void splitAtBlanks(std::string_view line, std::vector<std::string_view> &fields) {
    fields.clear();
    std::size_t start = line.find_first_not_of(" \t");
    while (start != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = line.find_first_not_of(" \t", end);
    }
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

template <typename Number>
NumberRead<Number> readNumber(std::string_view text) {
    if constexpr (std::is_same_v<Number, double>)
        return readDouble(text);
    else
        return readFloat(text);
}

template <typename Number>
TextRead<BasicSampleTable<Number>> parseTable(std::string_view text, SampleFormat format) {
    using Result = TextRead<BasicSampleTable<Number>>;
    constexpr bool wide = std::is_same_v<Number, double>;
    const bool withHeader = format == SampleFormat::Csv || format == SampleFormat::Tsv;
    const char separator = format == SampleFormat::Tsv ? '\t' : ',';

    BasicSampleTable<Number> table;
    bool headerSeen = false;
    // A header whose first name is empty heads row names (R's write.csv) or an
    // index (pandas' to_csv), not values: that column is passed over.
    std::size_t rowNames = 0;
    std::size_t firstRowLine = 0;
    Fields lineFields;
    std::vector<std::string_view> &fields = lineFields.views;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t lineNumber = lines.number();
        // Tested before the split, so a TSV line of tabs alone is skipped and not read as a row of
        // empty fields.
        if (isBlank(line) || (!withHeader && line.starts_with('#'))) continue;

        if (withHeader) {
            if (!splitAt(line, separator, lineFields))
                return Result::failure(lineMessage(lineNumber, "a quoted field is not closed, or text follows its closing quote"));
        } else {
            splitAtBlanks(line, fields);
        }
        if (withHeader && !headerSeen) {
            std::set<std::string_view> seen;
            // With the header ,time,hrf the names are time and hrf, rowNames is 1, and each row
            // must have three fields, the second going to column 0. A lone empty name is not
            // passed over but refused below.
            if (fields.size() > 1 && fields.front().empty()) rowNames = 1;
            for (const std::string_view name : std::span(fields).subspan(rowNames)) {
                if (name.empty()) return Result::failure(lineMessage(lineNumber, "a column has no name"));
                if (!seen.insert(name).second)
                    return Result::failure(lineMessage(lineNumber, "the column " + quoted(name) + " is named twice"));
                table.names.emplace_back(name);
            }
            table.columns.resize(table.names.size());
            headerSeen = true;
            continue;
        }
        // Only a file without a header gets here with no columns, as a header leaves at least one;
        // its first row sets the width.
        if (table.columns.empty()) {
            table.columns.resize(fields.size());
            firstRowLine = lineNumber;
        }
        // Checked before any number of the row is stored, so each accepted row adds one value to
        // every column and the columns stay equally long.
        if (fields.size() != table.columns.size() + rowNames) {
            const std::string expected =
                withHeader ? "the header names " + std::to_string(table.columns.size() + rowNames)
                           : "line " + std::to_string(firstRowLine) + " has " + std::to_string(table.columns.size());
            return Result::failure(
                lineMessage(lineNumber, std::to_string(fields.size()) + " values, but " + expected));
        }
        for (std::size_t i = rowNames; i < fields.size(); ++i) {
            const NumberRead<Number> number = readNumber<Number>(fields[i]);
            if (!number.ok())
                return Result::failure(lineMessage(
                    lineNumber, quoted(fields[i]) + ' ' + std::string(refusalReason(number.status, wide))));
            table.columns[i - rowNames].push_back(number.value);
        }
    }
    // In the formats without a header an empty file is no error: it gives a table with no columns.
    if (withHeader && !headerSeen) return Result::failure("no header line: the file is empty");
    return Result::success(std::move(table));
}


} // namespace

TextRead<SampleTable> readSampleText(std::string_view text, SampleFormat format) {
    return parseTable<float>(text, format);
}

TextRead<WideSampleTable> readWideSampleText(std::string_view text, SampleFormat format) {
    return parseTable<double>(text, format);
}
