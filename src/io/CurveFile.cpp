#include "io/CurveFile.h"

#include "io/FileText.h"

#include <QByteArray>

#include <string>
#include <string_view>
#include <utility>

namespace {

template <typename T>
Outcome<T> outcomeOf(TextRead<T> read) {
    if (!read.ok()) return Outcome<T>::failure(QString::fromStdString(read.error()));
    return Outcome<T>::success(std::move(read.value()));
}

// Reads the file's text and gives what `use` makes of it, parsed.
template <typename Use>
auto readCurveFile(const QString &path, Use use) -> decltype(outcomeOf(use(std::declval<const CurveText &>()))) {
    using Result = decltype(outcomeOf(use(std::declval<const CurveText &>())));
    const Outcome<QByteArray> bytes = readFileText(path, kMaxCurveFileSize);
    if (!bytes.ok()) return Result::failure(bytes.error());
    const std::string_view text(bytes.value().constData(), static_cast<std::size_t>(bytes.value().size()));
    const TextRead<CurveText> curve = CurveText::read(path.toStdString(), text);
    if (!curve.ok()) return Result::failure(QString::fromStdString(curve.error()));
    return outcomeOf(use(curve.value()));
}

} // namespace

Outcome<CurveFileShape> inspectCurveFile(const QString &path) {
    return readCurveFile(path, [](const CurveText &curve) { return TextRead<CurveFileShape>::success(curve.shape()); });
}

Outcome<double> readCurveInterval(const QString &text) { return outcomeOf(readCurveIntervalText(text.toStdString())); }

Outcome<Curve> readCurve(const QString &path, const CurveReadOptions &options) {
    return readCurveFile(path, [&](const CurveText &curve) { return curve.curve(options); });
}
