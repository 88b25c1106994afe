/*
 * Maps each sample format to its name and its file extension through one table, which the three
 * lookups scan from the top. Both text lookups ignore ASCII case and answer nothing when no row
 * matches.
 */
#include "text/SampleFormat.h"

#include <algorithm>

namespace {

struct FormatRow {
    SampleFormat format;
    std::string_view name;
    std::string_view extension;
};

constexpr std::array<FormatRow, 4> kFormats = {{
    {SampleFormat::Csv, "csv", "csv"},
    {SampleFormat::Tsv, "tsv", "tsv"},
    {SampleFormat::Afni, "1d", "1d"},
    {SampleFormat::Fsl, "fsl", "txt"},
}};

// Whether text is `lower` (lower-case ASCII) in any case of its letters.
bool sameLetters(std::string_view text, std::string_view lower) {
    // The four-iterator form also compares lengths, so "cs" or "csvx" does not match "csv". Only
    // `text` is folded, so `lower` must already be lower-case.
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

} // namespace

std::string_view sampleFormatName(SampleFormat format) {
    for (const FormatRow &row : kFormats)
        if (row.format == format) return row.name;
    return {};
}

std::optional<SampleFormat> sampleFormatOfName(std::string_view name) {
    for (const FormatRow &row : kFormats)
        if (sameLetters(name, row.name)) return row.format;
    return std::nullopt;
}

std::optional<SampleFormat> sampleFormatOfPath(std::string_view path) {
    // Cutting at the last '/' first keeps a dot in a directory's name from counting:
    // "run.csv/data" has no extension.
    const std::size_t slash = path.rfind('/');
    const std::string_view fileName = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view suffix = fileName.substr(dot + 1);
    for (const FormatRow &row : kFormats)
        if (sameLetters(suffix, row.extension)) return row.format;
    return std::nullopt;
}
