#include "text/CurveText.h"

#include "model/NumberText.h"
#include "model/SinglePrecision.h"
#include "text/TextLines.h"
#include "text/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kTimeColumn = "time";
// The column a table exported by this program, and by many others, names its
// response; chosen without asking when present.
constexpr std::string_view kPreferredColumn = "hrf";

// Whether a header's name is `wanted` in any case of its ASCII letters, as
// pandas and R users write "Time" or "HRF".
bool sameName(std::string_view name, std::string_view wanted) {
    return std::equal(name.begin(), name.end(), wanted.begin(), wanted.end(), [](char a, char b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

std::vector<std::string> namesLike(const std::vector<std::string> &names, std::string_view wanted) {
    std::vector<std::string> found;
    std::copy_if(names.begin(), names.end(), std::back_inserter(found),
                 [&](const std::string &name) { return sameName(name, wanted); });
    return found;
}

std::string quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

// "a", "b", "c": the names as a reason lists them.
std::string nameList(const std::vector<std::string> &names) {
    std::string list;
    for (const std::string &name : names) list += (list.empty() ? "" : ", ") + quoted(name);
    return list;
}

// All seventeen significant digits of a number the reader gave and a
// reason repeats, as printf's "%.17g" writes them ("nan" without a sign).
std::string fullDigits(double value) {
    if (std::isnan(value)) return "nan";
    constexpr std::size_t kRoom = 32;
    char text[kRoom];
    std::snprintf(text, kRoom, "%.17g", value);
    return text;
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Whether readWideSampleText reads the line as a header or a row: not blank
// and, without a header, not a comment.
bool holdsFields(std::string_view line, bool hasHeader) {
    return !isBlank(line) && (hasHeader || !line.starts_with('#'));
}

// The number and text (as TextLines gives them) of the `index`-th line (from 0)
// for which wanted() holds; nothing when there are fewer.
template <typename Wanted>
std::optional<std::pair<std::size_t, std::string_view>> nthLine(std::string_view text, std::size_t index,
                                                                Wanted wanted) {
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        if (!wanted(line)) continue;
        if (index == 0) return std::pair(lines.number(), line);
        --index;
    }
    return std::nullopt;
}

// A table if the name says so; otherwise one if the first line with text
// looks like a header: separated fields, the first not a number.
std::optional<SampleFormat> tableFormat(std::string_view path, std::string_view text) {
    const std::optional<SampleFormat> named = sampleFormatOfPath(path);
    if (named == SampleFormat::Csv || named == SampleFormat::Tsv) return named;
    const auto first = nthLine(text, 0, [](std::string_view line) { return !isBlank(line); });
    if (!first || first->second.starts_with('#')) return std::nullopt;
    const std::string_view line = first->second;
    if (line.find_first_of(",\t") == std::string_view::npos) return std::nullopt;
    const std::string_view field = line.substr(0, line.find_first_of(",\t "));
    if (readDouble(field).ok()) return std::nullopt;
    return line.find('\t') != std::string_view::npos ? SampleFormat::Tsv : SampleFormat::Csv;
}

} // namespace

std::vector<float> toSinglePrecision(const std::vector<double> &values) {
    std::vector<float> rounded(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) rounded[i] = single_precision::nearest(values[i]);
    return rounded;
}

TextRead<double> readCurveIntervalText(std::string_view text) {
    const NumberRead<double> interval = readDouble(text);
    if (interval.ok() && std::isfinite(interval.value) && interval.value > 0.0)
        return TextRead<double>::success(interval.value);
    return TextRead<double>::failure("'" + std::string(text) + "' is not a number of seconds above 0");
}

std::size_t CurveText::lineOfRow(std::size_t row) const {
    const bool hasHeader = shape_.hasHeader;
    const auto line = nthLine(text_, row + (hasHeader ? 1 : 0),
                              [&](std::string_view text) { return holdsFields(text, hasHeader); });
    return line ? line->first : 0;
}

TextRead<CurveText> CurveText::read(std::string_view path, std::string_view text) {
    using Result = TextRead<CurveText>;
    const auto refuse = [&](const std::string &problem) { return Result::failure(std::string(path) + ": " + problem); };

    CurveText curve;
    curve.path_ = path;
    curve.text_ = text;
    if (curve.text_.starts_with(kByteOrderMark)) curve.text_.remove_prefix(kByteOrderMark.size());
    const auto refuseAtRow = [&](std::size_t row, const std::string &problem) {
        return refuse("line " + std::to_string(curve.lineOfRow(row)) + ": " + problem);
    };
    // Checked before any of it is quoted in a reason.
    if (const std::optional<std::string> problem = textProblem(curve.text_)) return refuse(*problem);

    const std::optional<SampleFormat> table = tableFormat(path, curve.text_);
    const bool hasHeader = table.has_value();
    curve.shape_.hasHeader = hasHeader;
    TextRead<WideSampleTable> parsed = readWideSampleText(curve.text_, table.value_or(SampleFormat::Afni));
    if (!parsed.ok()) return refuse(parsed.error());
    curve.table_ = std::move(parsed.value());
    const WideSampleTable &samples = curve.table_;

    if (hasHeader) {
        const std::vector<std::string> timeNames = namesLike(samples.names, kTimeColumn);
        if (timeNames.empty()) return refuse("no \"time\" column; the columns are " + nameList(samples.names));
        if (timeNames.size() > 1)
            return refuse(nameList(timeNames) + " are all the time column; name only one \"time\"");
        curve.timeName_ = timeNames.front();
        if (samples.names.size() < 2) return refuse("no column of values besides \"time\"");
    } else if (samples.columns.size() > 1) {
        return refuseAtRow(0, std::to_string(samples.columns.size()) + " values; the file should hold one value a line");
    }

    const std::size_t count = samples.rowCount();
    if (count < kMinCurveValues)
        return refuse(std::to_string(count) + " values; a curve needs at least " + std::to_string(kMinCurveValues));
    if (count > kMaxCurveValues)
        return refuse(std::to_string(count) + " values; a curve may have at most " + std::to_string(kMaxCurveValues));

    if (hasHeader) {
        const std::vector<double> &times = *samples.column(curve.timeName_);
        for (std::size_t row = 0; row < count; ++row) {
            if (!std::isfinite(times[row]))
                return refuseAtRow(row, "the time " + formatNumber(times[row]) + " is not a finite number");
            if (row > 0 && !(times[row] > times[row - 1]))
                return refuseAtRow(row, "the time " + formatNumber(times[row]) + " is not after the time before it, " +
                                            formatNumber(times[row - 1]) + "; times must increase");
        }
    }

    CurveFileShape &shape = curve.shape_;
    shape.needsInterval = !hasHeader;
    for (const std::string &name : samples.names)
        if (name != curve.timeName_) shape.valueColumns.push_back(name);
    const auto &columns = shape.valueColumns;
    if (const std::vector<std::string> preferred = namesLike(columns, kPreferredColumn); preferred.size() == 1)
        shape.chosenColumn = preferred.front();
    else if (columns.size() == 1)
        shape.chosenColumn = columns.front();
    return Result::success(std::move(curve));
}

TextRead<Curve> CurveText::curve(const CurveReadOptions &options) const {
    using Result = TextRead<Curve>;
    const auto refuse = [&](const std::string &problem) { return Result::failure(path_ + ": " + problem); };
    const std::size_t count = table_.rowCount();

    Curve read;
    const std::vector<double> *values = nullptr;
    if (shape_.hasHeader) {
        const std::optional<std::string> column = options.column ? options.column : shape_.chosenColumn;
        if (!column) return refuse("several columns of values (" + nameList(shape_.valueColumns) + "); choose one");
        if (std::find(shape_.valueColumns.begin(), shape_.valueColumns.end(), *column) == shape_.valueColumns.end())
            return refuse("no column of values named " + quoted(*column) + "; the columns of values are " +
                          nameList(shape_.valueColumns));
        values = table_.column(*column);
        read.times = *table_.column(timeName_);
    } else {
        if (!options.interval)
            return refuse("one value a line: the sampling interval (seconds between values) is needed");
        const double interval = *options.interval;
        const double last = interval * static_cast<double>(count - 1);
        if (!(interval > 0.0) || !std::isfinite(last))
            return refuse("the sampling interval must be a finite number of seconds above 0, not " + fullDigits(interval));
        values = &table_.columns.front();
        read.times.resize(count);
        for (std::size_t i = 0; i < count; ++i) read.times[i] = interval * static_cast<double>(i);
    }

    for (std::size_t row = 0; row < count; ++row)
        if (!std::isfinite((*values)[row]))
            return refuse("line " + std::to_string(lineOfRow(row)) + ": the value " + formatNumber((*values)[row]) +
                          " is not a finite number");
    read.values = *values;
    return Result::success(std::move(read));
}
