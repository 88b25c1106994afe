/*
 * Reads stimulus timing in three text formats and works out which one a text is in when the caller
 * does not say. readEventFile loads the bytes and parseEvents takes text directly; both go through
 * readEvents, which checks the text, settles the format and hands over to that format's parser.
 * guessEventFormat scans the lines once, collecting evidence, and then weighs it in a fixed order,
 * so the order of its tests is part of the result. The number and quoting helpers at the end turn
 * single fields into values or into wording for messages.
 */
#include "io/EventFile.h"

#include "io/EventParsers.h"
#include "io/FileText.h"
#include "io/MessageText.h"
#include "text/TextLines.h"
#include "model/NumberText.h"
#include "model/OneLineText.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// '\r' counts as blank, so an empty line of a "\r\n" file is blank too.
bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// Cuts the first tab-separated field off the line and leaves the rest in `line`: "onset\tduration"
// returns "onset" and leaves "duration". Without a tab the whole line is returned and `line`
// becomes empty, which is what ends the caller's loop.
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
    // A run of spaces separates only once, so "12  0 1" counts 3. When the last field reaches the
    // end of the line, `at` becomes npos, and searching from there finds nothing and ends the
    // loop.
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

namespace {

bool hasTabField(std::string_view line, std::string_view name) {
    // Otherwise the last field of a "\r\n" line would be "duration\r" and match no name. Whole
    // fields are compared exactly, so "Onset" does not match "onset".
    if (line.ends_with('\r')) line.remove_suffix(1);
    do {
        if (firstField(line) == name) return true;
    } while (!line.empty());
    return false;
}

// A line of words alone, each with a letter and neither a number ("nan",
// "inf") nor an AFNI time: a header. Its first word, or nothing for a line
// that holds a number (a data line with a typo in it is the parser's to name).
std::optional<std::string_view> headerWord(std::string_view line) {
    std::optional<std::string_view> first;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t\r", at);
        const std::string_view token = line.substr(at, end == std::string_view::npos ? end : end - at);
        at = end;
        const bool letters = std::any_of(token.begin(), token.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
        // One token that fails this test clears the whole line: "12s 1 1" is not taken for a
        // header, because "1" has no letter. "Onset,Duration" is a single token of words and is
        // returned.
        if (!letters || token.find_first_of("*:") != std::string_view::npos || readDouble(token).ok())
            return std::nullopt;
        if (!first) first = token;
    }
    return first;
}

QString formatLabel(EventFormat format, int afniRun) {
    switch (format) {
    case EventFormat::Bids: return QStringLiteral("a BIDS events.tsv");
    case EventFormat::Fsl: return QStringLiteral("FSL 3-column");
    case EventFormat::Afni: return QStringLiteral("AFNI stim-times, run %1").arg(afniRun);
    }
    return {};
}

} // namespace

// The evidence ranks as follows: a BIDS header, a line of words that fits nothing, '*' or ':' in
// the times, the .1D ending, and last the number of fields per line.
EventFormatGuess guessEventFormat(std::string_view text, std::string_view fileName) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    TextLines lines(text);
    std::string_view line;
    bool first = true;
    bool marked = false;
    // Line numbers of the first line with three fields and the first with another count; 0 means
    // none seen. They decide between FSL and AFNI and are quoted when the two are mixed.
    std::size_t threeFieldLine = 0;
    std::size_t otherLine = 0;
    std::size_t otherCount = 0;
    while (lines.next(line)) {
        if (isBlank(line)) continue;
        if (first && hasTabField(line, "onset") && hasTabField(line, "duration"))
            return {EventFormat::Bids, QStringLiteral("its header names onset and duration")};
        // Comment lines leave `first` set, so a header may follow them, and their words and field
        // counts are no evidence.
        if (line.starts_with('#')) continue;
        if (first) {
            first = false;
            if (const std::optional<std::string_view> word = headerWord(line))
                return {std::nullopt,
                        QStringLiteral("line %1: %2 is no BIDS header, which is a tab-separated line naming \"onset\" "
                                       "and \"duration\" in lower case, and FSL and AFNI timing files hold numbers alone")
                            .arg(lines.number())
                            .arg(quotedEventText(*word))};
        }
        if (line.find_first_of("*:") != std::string_view::npos) marked = true;
        const std::size_t count = fieldCount(line);
        if (count == 3 && threeFieldLine == 0) threeFieldLine = lines.number();
        if (count != 3 && otherLine == 0) {
            otherLine = lines.number();
            otherCount = count;
        }
    }
    // Comes before the counts, because a line such as "10*2 30 50" has three fields and would
    // otherwise look like FSL.
    if (marked) return {EventFormat::Afni, QStringLiteral("its times carry '*' or ':'")};
    // The name settles what the counts cannot: lines "1 2 3" and "4 5" are refused under another
    // name, but read as two AFNI runs in a .1D file.
    if (endsWithAfniSuffix(fileName)) return {EventFormat::Afni, QStringLiteral("its name ends in .1D")};
    if (threeFieldLine != 0 && otherLine != 0)
        return {std::nullopt, QStringLiteral("line %1 holds three numbers, as an FSL 3-column file's onset, duration "
                                             "and weight, but line %2 holds %3; as AFNI stim-times each line would be "
                                             "a run of onsets. Give the format, or name an AFNI file .1D")
                                  .arg(threeFieldLine)
                                  .arg(otherLine)
                                  .arg(otherCount)};
    if (otherLine != 0) return {EventFormat::Afni, QStringLiteral("its lines hold other than three numbers, one run a line")};
    return {EventFormat::Fsl, QStringLiteral("three numbers a line, onset, duration and weight")};
}

namespace {

// The events of a text; `condition` names FSL's and AFNI's condition, and
// `fileName` may mark an AFNI file by its ending.
Outcome<EventTable> readEvents(std::string_view text, const QString &condition, std::string_view fileName,
                               const EventReadOptions &options) {
    // The parsers expect text without the mark. guessEventFormat strips it for itself as well,
    // since it can be called directly.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // A zero byte is valid UTF-8, so the decoder below would let it through.
    if (text.find('\0') != std::string_view::npos) return Outcome<EventTable>::failure(QStringLiteral("a binary file, not text"));
    // Decoding serves only to validate: the parsers get the original bytes, and hasError() means
    // something only after the conversion has run.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() converts only when its result is made a QString.
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decoder.hasError()) return Outcome<EventTable>::failure(QStringLiteral("not UTF-8 text"));
    EventFormatGuess guess;
    // A given format skips the guess altogether, so neither the content nor the file name can
    // overrule it.
    if (options.format) guess.format = options.format;
    else guess = guessEventFormat(text, fileName);
    if (!guess.format)
        return Outcome<EventTable>::failure(QStringLiteral("not an events file hrfplot can tell: %1").arg(guess.reason));
    // Has to wait until the format is known, since it may have been guessed. FSL and AFNI files
    // have no named columns to take these from.
    if (*guess.format != EventFormat::Bids && (!options.modulatorColumns.empty() || !options.durationColumn.empty()))
        return Outcome<EventTable>::failure(
            QStringLiteral("modulators and durations from another column are read from a BIDS events.tsv's columns; "
                           "this file is %1")
                .arg(formatLabel(*guess.format, options.afniRun)));
    // A placeholder that each known format replaces; it stands only for an enum value outside the
    // three.
    Outcome<EventTable> table = Outcome<EventTable>::failure(QStringLiteral("unknown format"));
    switch (*guess.format) {
    case EventFormat::Bids: table = parseBidsEvents(text, options); break;
    case EventFormat::Fsl: table = parseFslEvents(text, condition); break;
    case EventFormat::Afni: table = parseAfniEvents(text, condition, options.afniRun); break;
    }
    if (options.format) return table;
    // A guess that fails or succeeds is named, so that a file read the wrong
    // way is seen at once.
    const QString read = QStringLiteral("read as %1: %2").arg(formatLabel(*guess.format, options.afniRun), guess.reason);
    if (!table.ok()) return Outcome<EventTable>::failure(QStringLiteral("%1 (%2)").arg(table.error(), read));
    table.value().notes.prepend(read);
    return table;
}

} // namespace

// The name does double duty here: it names the FSL or AFNI condition, and an ending of .1D in it
// marks AFNI.
Outcome<EventTable> parseEvents(std::string_view text, const QString &name, const EventReadOptions &options) {
    return readEvents(text, name, name.toStdString(), options);
}

Outcome<EventTable> readEventFile(const QString &path, const EventReadOptions &options) {
    const Outcome<QByteArray> bytes = readFileText(path, kMaxEventFileSize);
    if (!bytes.ok()) return Outcome<EventTable>::failure(bytes.error());
    // A view into the buffer of `bytes`, which therefore has to stay alive until readEvents
    // returns.
    const std::string_view text(bytes.value().constData(), static_cast<std::size_t>(bytes.value().size()));
    // FSL's and AFNI's files name their condition after the stem; the whole
    // name decides whether ".1D" marks an AFNI file.
    const QFileInfo info(path);
    // For "run.faces.1D" the condition is "run.faces", as only the last suffix is cut, and the
    // full name still shows the .1D.
    Outcome<EventTable> table = readEvents(text, info.completeBaseName(), info.fileName().toStdString(), options);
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
    // Written as a negated <= so that NaN, for which every comparison is false, is refused along
    // with infinities and numbers too large.
    if (!number.ok() || !(std::fabs(number.value) <= kMaxEventNumber)) return std::nullopt;
    return number.value;
}

QString eventNumberProblem(std::string_view text) {
    const NumberRead<double> number = readDouble(text);
    // Tested before the limit, so that an infinity is called not finite and not merely beyond the
    // range.
    if (!number.ok() || !std::isfinite(number.value)) return QStringLiteral("is not a finite number");
    if (!(std::fabs(number.value) <= kMaxEventNumber))
        return QStringLiteral("is beyond ±%1").arg(QString::fromStdString(formatNumber(kMaxEventNumber)));
    return {};
}

QString quotedEventText(std::string_view text) {
    return QLatin1Char('"') + QString::fromStdString(oneLineText(text)) + QLatin1Char('"');
}
