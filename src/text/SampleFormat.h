#pragma once

#include <array>
#include <optional>
#include <string_view>

// The file formats for a list of samples.
enum class SampleFormat {
    // A header line "time,response,undershoot,hrf", then one row per sample.
    Csv,
    // The same with tabs.
    Tsv,
    // AFNI's .1D: '#' comment lines naming the parameters, then one HRF value
    // a line.
    Afni,
    // An FSL custom basis function: the HRF sampled every 0.05 s, one value a
    // line, nothing else.
    Fsl,
};

// The columns of a CSV or TSV file, in order, as the header names them.
inline constexpr std::array<std::string_view, 4> kSampleColumnNames = {"time", "response", "undershoot", "hrf"};

// The names a user gives a format: "csv", "tsv", "1d" and "fsl".
inline constexpr std::string_view kSampleFormatNames = "csv, tsv, 1d or fsl";
std::string_view sampleFormatName(SampleFormat format);

// A format by its name, in any case of its ASCII letters.
std::optional<SampleFormat> sampleFormatOfName(std::string_view name);
// A format by the extension of the path's file name (what follows its last
// '.'), in any case: .csv, .tsv, .1D and .txt (FSL). Nothing for any other
// extension.
std::optional<SampleFormat> sampleFormatOfPath(std::string_view path);
