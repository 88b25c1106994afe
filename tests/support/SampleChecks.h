#pragma once

// Checks shared by the tests of files: values compared bit for bit, a table
// read back compared with the export it came from.

#include "model/HRF.h"
#include "model/Parameter.h"
#include "io/SampleExport.h"
#include "io/SampleReader.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A float as the shortest text that reads back to it, for failure messages.
// (The file layer's own NumberText.h shares its name with the model's, and
// the window's tests see the model's first.)
inline std::string floatText(float value) {
    std::array<char, 32> text{};
    return std::string(text.data(), std::to_chars(text.data(), text.data() + text.size(), value).ptr);
}

// Messages in failures as text, not as arrays of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// Equal bits, or both NaN: files say "nan" for every NaN.
inline bool sameValue(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The model with some parameters changed.
inline HRF modelWith(std::initializer_list<std::pair<Parameter, float>> values, HRF model = HRF()) {
    for (const auto &[parameter, value] : values) model.set(parameter, value);
    return model;
}

// Whether a table read back from an export holds every value of the export,
// column by column: CSV and TSV by name, AFNI and FSL the HRF first. Extra
// columns are not compared.
inline ::testing::AssertionResult tableMatches(const SampleTable &table, const SampleExport &exporter) {
    const std::vector<ResponseSample> &samples = exporter.samples();
    std::vector<std::pair<const std::vector<float> *, float ResponseSample::*>> columns;
    if (exporter.format() == SampleFormat::Csv || exporter.format() == SampleFormat::Tsv) {
        columns = {{table.column("time"), &ResponseSample::time},
                   {table.column("response"), &ResponseSample::response},
                   {table.column("undershoot"), &ResponseSample::undershoot},
                   {table.column("hrf"), &ResponseSample::hrf}};
    } else if (samples.empty()) {
        if (!table.columns.empty()) return ::testing::AssertionFailure() << "values for no samples";
    } else {
        if (table.columns.empty()) return ::testing::AssertionFailure() << "no columns";
        columns = {{&table.columns[0], &ResponseSample::hrf}};
    }
    for (const auto &[column, field] : columns) {
        if (column == nullptr) return ::testing::AssertionFailure() << "a column is missing";
        if (column->size() != samples.size())
            return ::testing::AssertionFailure() << column->size() << " values for " << samples.size() << " samples";
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (!sameValue((*column)[i], samples[i].*field))
                return ::testing::AssertionFailure()
                       << "row " << i << ": read " << floatText((*column)[i]) << ", sample "
                       << floatText(samples[i].*field) << " (bits "
                       << std::bit_cast<std::uint32_t>(samples[i].*field) << ")";
    }
    return ::testing::AssertionSuccess();
}
