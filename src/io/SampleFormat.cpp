#include "io/SampleFormat.h"

#include <QFileInfo>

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

QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

std::string_view sampleFormatName(SampleFormat format) {
    for (const FormatRow &row : kFormats)
        if (row.format == format) return row.name;
    return {};
}

std::optional<SampleFormat> sampleFormatForName(const QString &name) {
    for (const FormatRow &row : kFormats)
        if (name.compare(latin1(row.name), Qt::CaseInsensitive) == 0) return row.format;
    return std::nullopt;
}

std::optional<SampleFormat> sampleFormatForPath(const QString &path) {
    const QString suffix = QFileInfo(path).suffix();
    for (const FormatRow &row : kFormats)
        if (suffix.compare(latin1(row.extension), Qt::CaseInsensitive) == 0) return row.format;
    return std::nullopt;
}
