#pragma once

#include "io/Outcome.h"
#include "io/SampleFormat.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Columns of samples read from a file.
struct SampleTable {
    // The header's names, in order; empty for a file without a header.
    std::vector<std::string> names;
    // One vector per column, all of the same length.
    std::vector<std::vector<float>> columns;

    std::size_t rowCount() const { return columns.empty() ? 0 : columns.front().size(); }
    // The column with this header name, if there is one.
    const std::vector<float> *column(std::string_view name) const;
};

// Files larger than this are refused unread; an export of HRF::kMaxSamples
// samples with a few extra columns stays well below it.
inline constexpr std::int64_t kMaxSampleFileSize = std::int64_t{256} << 20;

// Reads the text of a sample file. CSV and TSV: a header line of unique,
// non-empty names, then rows with one number per name, separated by ',' or a
// tab. AFNI and FSL: rows of numbers separated by spaces or tabs, every row as
// long as the first, no header; lines starting with '#' are comments. In every
// format blank lines are skipped, a line may end in "\r\n", and each number is
// read by readFloat (NumberText.h). Anything else is refused with a message
// naming the line.
Outcome<SampleTable> parseSamples(std::string_view text, SampleFormat format);

// Reads a sample file, in the given format or else the one its extension
// names (SampleFormat.h). Messages start with the path.
Outcome<SampleTable> readSamples(const QString &path, std::optional<SampleFormat> format = std::nullopt);
