#include "io/SampleReader.h"

#include "io/FileText.h"
#include "model/NumberText.h"
#include "io/TextLines.h"

#include <algorithm>
#include <set>

namespace {

using Result = Outcome<SampleTable>;

QString lineMessage(std::size_t line, const QString &problem) {
    return QStringLiteral("line %1: %2").arg(line).arg(problem);
}

QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QString quoted(std::string_view text) {
    return QLatin1Char('"') + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + QLatin1Char('"');
}

// Splits at every separator, keeping empty fields. The fields replace what
// the vector held, reusing its storage.
void splitAt(std::string_view line, char separator, std::vector<std::string_view> &fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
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

} // namespace

const std::vector<float> *SampleTable::column(std::string_view name) const {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return nullptr;
    return &columns[static_cast<std::size_t>(found - names.begin())];
}

Outcome<SampleTable> parseSamples(std::string_view text, SampleFormat format) {
    const bool withHeader = format == SampleFormat::Csv || format == SampleFormat::Tsv;
    const char separator = format == SampleFormat::Tsv ? '\t' : ',';

    SampleTable table;
    bool headerSeen = false;
    std::size_t firstRowLine = 0;
    std::vector<std::string_view> fields;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t lineNumber = lines.number();
        if (isBlank(line) || (!withHeader && line.starts_with('#'))) continue;

        if (withHeader)
            splitAt(line, separator, fields);
        else
            splitAtBlanks(line, fields);
        if (withHeader && !headerSeen) {
            std::set<std::string_view> seen;
            for (const std::string_view name : fields) {
                if (name.empty()) return Result::failure(lineMessage(lineNumber, QStringLiteral("a column has no name")));
                if (!seen.insert(name).second)
                    return Result::failure(
                        lineMessage(lineNumber, QStringLiteral("the column %1 is named twice").arg(quoted(name))));
                table.names.emplace_back(name);
            }
            table.columns.resize(fields.size());
            headerSeen = true;
            continue;
        }
        if (table.columns.empty()) {
            table.columns.resize(fields.size());
            firstRowLine = lineNumber;
        }
        if (fields.size() != table.columns.size()) {
            const QString expected = withHeader ? QStringLiteral("the header names %1").arg(table.columns.size())
                                                : QStringLiteral("line %1 has %2").arg(firstRowLine).arg(
                                                      table.columns.size());
            return Result::failure(
                lineMessage(lineNumber, QStringLiteral("%1 values, but %2").arg(fields.size()).arg(expected)));
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const NumberRead<float> number = readFloat(fields[i]);
            if (!number.ok())
                return Result::failure(lineMessage(
                    lineNumber, quoted(fields[i]) + QLatin1Char(' ') + latin1(refusalReason(number.status))));
            table.columns[i].push_back(number.value);
        }
    }
    if (withHeader && !headerSeen) return Result::failure(QStringLiteral("no header line: the file is empty"));
    return Result::success(std::move(table));
}

Outcome<SampleTable> readSamples(const QString &path, std::optional<SampleFormat> format) {
    if (!format) format = sampleFormatForPath(path);
    if (!format)
        return Result::failure(
            QStringLiteral("%1: cannot tell the format from the file name").arg(path));
    const Outcome<QByteArray> text = readFileText(path, kMaxSampleFileSize);
    if (!text.ok()) return Result::failure(text.error());
    Result table = parseSamples(std::string_view(text.value().constData(), static_cast<std::size_t>(text.value().size())), *format);
    if (!table.ok()) return Result::failure(path + QStringLiteral(": ") + table.error());
    return table;
}
