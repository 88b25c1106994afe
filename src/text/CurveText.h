#pragma once

#include "text/TextRead.h"
#include "text/SampleTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading a curve made elsewhere (another package's HRF, a measured
// response) to lay over the model or to fit it. Two kinds of file:
//
// - A table with a header line: CSV (',') or TSV (tab), as readWideSampleText
//   reads them. A .csv or .tsv file is always one; a file of another name is
//   one when its first line that is not blank holds a ',' or a tab and its
//   first field is not a number (tab-separated if the line holds a tab). It
//   needs a "time" column in seconds and at least one other column, the
//   values; "time" and the preferred "hrf" are matched in any case ("Time", "HRF").
// - One value a line (AFNI's .1D, .txt, .dat, anything else): '#' comment lines,
//   blank lines skipped; the time of the i-th value (from 0) is i × the
//   sampling interval, which the file does not hold.
//
// A UTF-8 byte order mark at the start (as spreadsheets write) is skipped; a
// file that is not UTF-8 text (a NUL byte, an invalid sequence) is refused
// as textProblem (Utf8Text.h) says.
// Lines may end in "\r\n".

// A curve read from a file to be compared with the model, as the file
// writes it: every number read in double precision, so that values far below
// single precision's range (a gamma density's tails) and the seventeenth
// digit are kept for the fit and the metrics.
struct Curve {
    std::vector<double> times;   // seconds, strictly increasing
    std::vector<double> values;
};

// What a file offers before it can be read as one curve.
struct CurveFileShape {
    bool hasHeader = false;             // CSV/TSV with a header line
    std::vector<std::string> valueColumns; // the header's columns other than the time column, in order; the dialog offers these when no "hrf" column and more than one
    std::optional<std::string> chosenColumn; // "hrf" (in any case) if present, else the only other column; empty when the user must choose
    bool needsInterval = false;         // one value a line: sampling interval asked
};

struct CurveReadOptions {
    std::optional<std::string> column;   // a table: the value column; defaults to CurveFileShape::chosenColumn. Ignored for one value a line.
    std::optional<double> interval;      // one value a line: seconds between values (> 0, finite); required there. Ignored for a table.
};

// Files need at least this many values, and at most kMaxCurveValues.
inline constexpr std::size_t kMinCurveValues = 4;
inline constexpr std::size_t kMaxCurveValues = std::size_t{1} << 20;
// A larger file is refused by its size, unread.
inline constexpr std::int64_t kMaxCurveFileSize = std::int64_t{64} << 20;

// The values as the plot draws them: each rounded to single precision, a
// value beyond its range as an infinity of the same sign.
std::vector<float> toSinglePrecision(const std::vector<double> &values);

// The seconds between the values of a file of one value a line as a person
// types them (a dialog, the command line): a number as readDouble reads it
// (NumberText.h), finite and above 0. Otherwise a reason quoting the text.
TextRead<double> readCurveIntervalText(std::string_view text);

// A curve file's text, parsed once: what it offers, then the curve for the
// choices made. It views the text it was read from, which must outlive it.
class CurveText {
public:
    // Checks everything that does not depend on the choices CurveReadOptions
    // makes: the text, the header's "time" column, the count of values, that
    // times increase. The path is the file's, for its name's extension and
    // for reasons, which start with it and name the line where there is one.
    static TextRead<CurveText> read(std::string_view path, std::string_view text);

    const CurveFileShape &shape() const { return shape_; }

    // The curve: all of it or a refusal (no column chosen where several could
    // be, an unknown column, a missing or wrong interval, a value that is not
    // finite). Numbers are read as readDouble reads them: any finite double
    // is taken.
    TextRead<Curve> curve(const CurveReadOptions &options = {}) const;

private:
    CurveText() = default;
    // The line number of a row of values (from 0), for reasons.
    std::size_t lineOfRow(std::size_t row) const;

    std::string path_;
    std::string_view text_; // without a byte order mark
    WideSampleTable table_;
    std::string timeName_; // the time column's name as the header writes it
    CurveFileShape shape_;
};
