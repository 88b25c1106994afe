#pragma once

#include "text/SampleFormat.h"
#include "text/TextRead.h"

#include <cstddef>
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

// Reads the text of a sample file. CSV and TSV: a header line of unique,
// non-empty names, then rows with one number per name, separated by ',' or a
// tab; a field may be quoted as RFC 4180 quotes it ("time", "a ""b""", as R's
// write.csv and spreadsheets write them), within its line; a first column
// whose name is empty holds row names (R's write.csv) or an index (pandas'
// to_csv) and is passed over, whatever it holds. AFNI and FSL: rows
// of numbers separated by spaces or tabs, every row as long as the first, no
// header; lines starting with '#' are comments. In every format blank lines
// are skipped, a line may end in "\r\n", and each number is read by
// readFloat (NumberText.h). Anything else is refused with a reason naming
// the line.
TextRead<SampleTable> readSampleText(std::string_view text, SampleFormat format);
// The same in double precision, each number read by readDouble.
TextRead<WideSampleTable> readWideSampleText(std::string_view text, SampleFormat format);
