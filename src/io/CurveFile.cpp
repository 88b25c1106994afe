#include "io/CurveFile.h"

#include "io/FileText.h"
#include "io/SampleFormat.h"
#include "io/SampleReader.h"
#include "io/TextLines.h"
#include "model/NumberText.h"
#include "model/SinglePrecision.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kTimeColumn = "time";
// The column a table exported by this program, and by many others, names its
// response; chosen without asking when present.
constexpr std::string_view kPreferredColumn = "hrf";

// A file read and parsed, before a column or an interval is chosen.
struct CurveTable {
    QByteArray bytes;
    std::string_view text; // bytes without a byte order mark
    bool hasHeader = false;
    WideSampleTable table;
    std::string timeName; // the time column's name as the header writes it
};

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

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString quoted(std::string_view text) { return QLatin1Char('"') + fromUtf8(text) + QLatin1Char('"'); }

QString numberText(double value) { return QString::fromStdString(formatNumber(value)); }

// "a", "b", "c": the names as a message lists them.
QString nameList(const std::vector<std::string> &names) {
    QStringList quotedNames;
    for (const std::string &name : names) quotedNames << quoted(name);
    return quotedNames.join(QStringLiteral(", "));
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Whether parseSamples reads the line as a header or a row: not blank and,
// without a header, not a comment.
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

// The line number of a row of values (from 0), for messages.
std::size_t lineOfRow(const CurveTable &curve, std::size_t row) {
    const auto line = nthLine(curve.text, row + (curve.hasHeader ? 1 : 0),
                              [&](std::string_view text) { return holdsFields(text, curve.hasHeader); });
    return line ? line->first : 0;
}

// A table if the name says so; otherwise one if the first line with text
// looks like a header: separated fields, the first not a number.
std::optional<SampleFormat> tableFormat(const QString &path, std::string_view text) {
    const std::optional<SampleFormat> named = sampleFormatForPath(path);
    if (named == SampleFormat::Csv || named == SampleFormat::Tsv) return named;
    const auto first = nthLine(text, 0, [](std::string_view line) { return !isBlank(line); });
    if (!first || first->second.starts_with('#')) return std::nullopt;
    const std::string_view line = first->second;
    if (line.find_first_of(",\t") == std::string_view::npos) return std::nullopt;
    const std::string_view field = line.substr(0, line.find_first_of(",\t "));
    if (readDouble(field).ok()) return std::nullopt;
    return line.find('\t') != std::string_view::npos ? SampleFormat::Tsv : SampleFormat::Csv;
}

Outcome<CurveTable> loadCurveTable(const QString &path) {
    using Result = Outcome<CurveTable>;
    const auto refuse = [&](const QString &problem) { return Result::failure(path + QStringLiteral(": ") + problem); };
    const auto refuseAtRow = [&](const CurveTable &curve, std::size_t row, const QString &problem) {
        return refuse(QStringLiteral("line %1: %2").arg(lineOfRow(curve, row)).arg(problem));
    };

    Outcome<QByteArray> bytes = readFileText(path, kMaxCurveFileSize);
    if (!bytes.ok()) return Result::failure(bytes.error());
    CurveTable curve;
    curve.bytes = std::move(bytes.value());
    curve.text = std::string_view(curve.bytes.constData(), static_cast<std::size_t>(curve.bytes.size()));
    if (curve.text.starts_with(kByteOrderMark)) curve.text.remove_prefix(kByteOrderMark.size());
    // Checked before any of it is quoted in a message.
    if (const std::optional<QString> problem = textProblem(curve.text)) return refuse(*problem);

    const std::optional<SampleFormat> table = tableFormat(path, curve.text);
    curve.hasHeader = table.has_value();
    Outcome<WideSampleTable> parsed = parseWideSamples(curve.text, table.value_or(SampleFormat::Afni));
    if (!parsed.ok()) return refuse(parsed.error());
    curve.table = std::move(parsed.value());
    const WideSampleTable &samples = curve.table;

    if (curve.hasHeader) {
        const std::vector<std::string> timeNames = namesLike(samples.names, kTimeColumn);
        if (timeNames.empty())
            return refuse(QStringLiteral("no \"time\" column; the columns are %1").arg(nameList(samples.names)));
        if (timeNames.size() > 1)
            return refuse(QStringLiteral("%1 are all the time column; name only one \"time\"").arg(nameList(timeNames)));
        curve.timeName = timeNames.front();
        if (samples.names.size() < 2) return refuse(QStringLiteral("no column of values besides \"time\""));
    } else if (samples.columns.size() > 1) {
        return refuseAtRow(curve, 0,
                           QStringLiteral("%1 values; the file should hold one value a line").arg(samples.columns.size()));
    }

    const std::size_t count = samples.rowCount();
    if (count < kMinCurveValues)
        return refuse(QStringLiteral("%1 values; a curve needs at least %2").arg(count).arg(kMinCurveValues));
    if (count > kMaxCurveValues)
        return refuse(QStringLiteral("%1 values; a curve may have at most %2").arg(count).arg(kMaxCurveValues));

    if (curve.hasHeader) {
        const std::vector<double> &times = *samples.column(curve.timeName);
        for (std::size_t row = 0; row < count; ++row) {
            if (!std::isfinite(times[row]))
                return refuseAtRow(curve, row, QStringLiteral("the time %1 is not a finite number").arg(numberText(times[row])));
            if (row > 0 && !(times[row] > times[row - 1]))
                return refuseAtRow(curve, row,
                                   QStringLiteral("the time %1 is not after the time before it, %2; times must increase")
                                       .arg(numberText(times[row]), numberText(times[row - 1])));
        }
    }
    return Result::success(std::move(curve));
}

CurveFileShape shapeOf(const CurveTable &curve) {
    CurveFileShape shape;
    shape.hasHeader = curve.hasHeader;
    shape.needsInterval = !curve.hasHeader;
    for (const std::string &name : curve.table.names)
        if (name != curve.timeName) shape.valueColumns.push_back(name);
    const auto &columns = shape.valueColumns;
    if (const std::vector<std::string> preferred = namesLike(columns, kPreferredColumn); preferred.size() == 1)
        shape.chosenColumn = preferred.front();
    else if (columns.size() == 1)
        shape.chosenColumn = columns.front();
    return shape;
}

} // namespace

Outcome<CurveFileShape> inspectCurveFile(const QString &path) {
    const Outcome<CurveTable> curve = loadCurveTable(path);
    if (!curve.ok()) return Outcome<CurveFileShape>::failure(curve.error());
    return Outcome<CurveFileShape>::success(shapeOf(curve.value()));
}

std::vector<float> toSinglePrecision(const std::vector<double> &values) {
    std::vector<float> rounded(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) rounded[i] = single_precision::nearest(values[i]);
    return rounded;
}

Outcome<double> readCurveInterval(const QString &text) {
    const NumberRead<double> interval = readDouble(text.toStdString());
    if (interval.ok() && std::isfinite(interval.value) && interval.value > 0.0)
        return Outcome<double>::success(interval.value);
    return Outcome<double>::failure(QStringLiteral("'%1' is not a number of seconds above 0").arg(text));
}

Outcome<Curve> readCurve(const QString &path, const CurveReadOptions &options) {
    using Result = Outcome<Curve>;
    const auto refuse = [&](const QString &problem) { return Result::failure(path + QStringLiteral(": ") + problem); };

    const Outcome<CurveTable> loaded = loadCurveTable(path);
    if (!loaded.ok()) return Result::failure(loaded.error());
    const CurveTable &curve = loaded.value();
    const CurveFileShape shape = shapeOf(curve);
    const std::size_t count = curve.table.rowCount();

    Curve read;
    const std::vector<double> *values = nullptr;
    if (curve.hasHeader) {
        const std::optional<std::string> column = options.column ? options.column : shape.chosenColumn;
        if (!column)
            return refuse(QStringLiteral("several columns of values (%1); choose one").arg(nameList(shape.valueColumns)));
        if (std::find(shape.valueColumns.begin(), shape.valueColumns.end(), *column) == shape.valueColumns.end())
            return refuse(QStringLiteral("no column of values named %1; the columns of values are %2")
                              .arg(quoted(*column), nameList(shape.valueColumns)));
        values = curve.table.column(*column);
        read.times = *curve.table.column(curve.timeName);
    } else {
        if (!options.interval)
            return refuse(QStringLiteral("one value a line: the sampling interval (seconds between values) is needed"));
        const double interval = *options.interval;
        const double last = interval * static_cast<double>(count - 1);
        if (!(interval > 0.0) || !std::isfinite(last))
            return refuse(QStringLiteral("the sampling interval must be a finite number of seconds above 0, not %1")
                              .arg(QString::number(interval, 'g', 17)));
        values = &curve.table.columns.front();
        read.times.resize(count);
        for (std::size_t i = 0; i < count; ++i) read.times[i] = interval * static_cast<double>(i);
    }

    for (std::size_t row = 0; row < count; ++row)
        if (!std::isfinite((*values)[row]))
            return refuse(QStringLiteral("line %1: the value %2 is not a finite number")
                              .arg(lineOfRow(curve, row))
                              .arg(numberText((*values)[row])));
    read.values = *values;
    return Result::success(std::move(read));
}
