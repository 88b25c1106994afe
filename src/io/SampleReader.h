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

// Columns of numbers read from a file, in single precision (the model's own
// samples) or in double precision (curves from elsewhere).
template <typename Number>
struct BasicSampleTable {
    // The header's names, in order; empty for a file without a header.
    std::vector<std::string> names;
    // One vector per column, all of the same length.
    std::vector<std::vector<Number>> columns;

    std::size_t rowCount() const { return columns.empty() ? 0 : columns.front().size(); }
    // The column with this header name, if there is one.
    const std::vector<Number> *column(std::string_view name) const {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return &columns[i];
        return nullptr;
    }
};
using SampleTable = BasicSampleTable<float>;
using WideSampleTable = BasicSampleTable<double>;

// Files larger than this are refused unread; an export of HRF::kMaxSamples
// samples with a few extra columns stays well below it.
inline constexpr std::int64_t kMaxSampleFileSize = std::int64_t{256} << 20;

// Reads the text of a sample file. CSV and TSV: a header line of unique,
// non-empty names, then rows with one number per name, separated by ',' or a
// tab; a field may be quoted as RFC 4180 quotes it ("time", "a ""b""", as R's
// write.csv and spreadsheets write them), within its line; a first column
// whose name is empty holds row names (R's write.csv) or an index (pandas'
// to_csv) and is passed over, whatever it holds. AFNI and FSL: rows
// of numbers separated by spaces or tabs, every row as long as the first, no
// header; lines starting with '#' are comments. In every format blank lines
// are skipped, a line may end in "\r\n", and each number is read by
// readFloat (NumberText.h). Anything else is refused with a message naming
// the line.
Outcome<SampleTable> parseSamples(std::string_view text, SampleFormat format);
// The same in double precision, each number read by readDouble.
Outcome<WideSampleTable> parseWideSamples(std::string_view text, SampleFormat format);

// Reads a sample file, in the given format or else the one its extension
// names (SampleFormat.h). Messages start with the path.
Outcome<SampleTable> readSamples(const QString &path, std::optional<SampleFormat> format = std::nullopt);
