#include "io/EventFile.h"

#include "io/EventParsers.h"
#include "io/FileText.h"
#include "io/MessageText.h"
#include "io/TextLines.h"
#include "model/NumberText.h"
#include "model/OneLineText.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

std::string_view firstField(std::string_view &line) {
    const std::size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    return field;
}

// The number of whitespace-separated fields of a line.
std::size_t fieldCount(std::string_view line) {
    std::size_t count = 0;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
        ++count;
        at = line.find_first_of(" \t\r", at);
    }
    return count;
}

bool endsWithAfniSuffix(std::string_view fileName) {
    return fileName.size() >= 3 && (fileName.ends_with(".1D") || fileName.ends_with(".1d"));
}

} // namespace

std::optional<EventFormat> eventFormatForName(std::string_view name) {
    if (name == "bids") return EventFormat::Bids;
    if (name == "fsl") return EventFormat::Fsl;
    if (name == "afni") return EventFormat::Afni;
    return std::nullopt;
}

EventFormat detectEventFormat(std::string_view text, std::string_view fileName) {
    TextLines lines(text);
    std::string_view line;
    bool first = true;
    bool threeFields = true;
    while (lines.next(line)) {
        if (isBlank(line)) continue;
        if (first) {
            std::string_view rest = line;
            if (firstField(rest) == "onset" && firstField(rest) == "duration") return EventFormat::Bids;
            first = false;
        }
        if (line.find_first_of("*:") != std::string_view::npos) return EventFormat::Afni;
        if (!line.starts_with('#') && fieldCount(line) != 3) threeFields = false;
    }
    if (endsWithAfniSuffix(fileName) || !threeFields) return EventFormat::Afni;
    return EventFormat::Fsl;
}

Outcome<EventTable> parseEvents(std::string_view text, const QString &name, const EventReadOptions &options) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (text.find('\0') != std::string_view::npos) return Outcome<EventTable>::failure(QStringLiteral("a binary file, not text"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() converts only when its result is made a QString.
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decoder.hasError()) return Outcome<EventTable>::failure(QStringLiteral("not UTF-8 text"));
    const EventFormat format = options.format.value_or(detectEventFormat(text, name.toStdString()));
    switch (format) {
    case EventFormat::Bids: return parseBidsEvents(text);
    case EventFormat::Fsl: return parseFslEvents(text, name);
    case EventFormat::Afni: return parseAfniEvents(text, name, options.afniRun);
    }
    return Outcome<EventTable>::failure(QStringLiteral("unknown format"));
}

Outcome<EventTable> readEventFile(const QString &path, const EventReadOptions &options) {
    const Outcome<QByteArray> bytes = readFileText(path, kMaxEventFileSize);
    if (!bytes.ok()) return Outcome<EventTable>::failure(bytes.error());
    const std::string_view text(bytes.value().constData(), static_cast<std::size_t>(bytes.value().size()));
    // FSL's and AFNI's files name their condition; the whole name decides
    // whether ".1D" marks an AFNI file.
    EventReadOptions named = options;
    const QFileInfo info(path);
    if (!named.format) named.format = detectEventFormat(text, info.fileName().toStdString());
    Outcome<EventTable> table = parseEvents(text, info.completeBaseName(), named);
    if (!table.ok()) return Outcome<EventTable>::failure(path + QStringLiteral(": ") + table.error());
    return table;
}

QString skippedRowsNote(const QString &path, std::size_t skippedRows) {
    if (skippedRows == 0) return {};
    return oneLineMessage(QStringLiteral("%1: %2 %3 with \"n/a\" in the onset, duration or modulation left out")
                              .arg(path)
                              .arg(skippedRows)
                              .arg(skippedRows == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
}

std::optional<double> readEventNumber(std::string_view text) {
    const NumberRead<double> number = readDouble(text);
    if (!number.ok() || !(std::fabs(number.value) <= kMaxEventNumber)) return std::nullopt;
    return number.value;
}

QString eventNumberProblem(std::string_view text) {
    const NumberRead<double> number = readDouble(text);
    if (!number.ok() || !std::isfinite(number.value)) return QStringLiteral("is not a finite number");
    if (!(std::fabs(number.value) <= kMaxEventNumber))
        return QStringLiteral("is beyond ±%1").arg(QString::fromStdString(formatNumber(kMaxEventNumber)));
    return {};
}

QString quotedEventText(std::string_view text) {
    return QLatin1Char('"') + QString::fromStdString(oneLineText(text)) + QLatin1Char('"');
}
