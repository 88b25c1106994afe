#include "io/SampleReader.h"

#include "io/FileText.h"

namespace {

using Result = Outcome<SampleTable>;

// A reading of text as the file layer's outcome: the same value, or the same
// reason as its message.
template <typename T>
Outcome<T> outcomeOf(TextRead<T> read) {
    if (!read.ok()) return Outcome<T>::failure(QString::fromStdString(read.error()));
    return Outcome<T>::success(std::move(read.value()));
}

} // namespace

Outcome<SampleTable> parseSamples(std::string_view text, SampleFormat format) {
    return outcomeOf(readSampleText(text, format));
}

Outcome<WideSampleTable> parseWideSamples(std::string_view text, SampleFormat format) {
    return outcomeOf(readWideSampleText(text, format));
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
