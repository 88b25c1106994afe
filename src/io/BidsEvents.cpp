#include "io/EventParsers.h"

#include "io/TextLines.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kMissing = "n/a";
constexpr std::string_view kDefaultCondition = "events";
constexpr const char *kValueNames[] = {"onset", "duration", "modulation"};

using Result = Outcome<EventTable>;

// The tab-separated fields of a line; a field in double quotes may hold tabs
// (and "" for a quote), and loses its quotes.
std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            std::size_t i = at + 1;
            for (; i < line.size(); ++i) {
                if (line[i] != '"') { field += line[i]; continue; }
                if (i + 1 < line.size() && line[i + 1] == '"') { field += '"'; ++i; continue; }
                break;
            }
            at = line.find('\t', i);
        } else {
            const std::size_t tab = line.find('\t', at);
            field = std::string(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
            at = tab;
        }
        fields.push_back(std::move(field));
        if (at == std::string_view::npos) return fields;
        ++at;
    }
}

struct Columns {
    std::size_t count = 0;
    std::size_t onset = 0;
    std::size_t duration = 0;
    std::optional<std::size_t> trialType;
    std::optional<std::size_t> modulation;
};

std::optional<std::size_t> columnOf(const std::vector<std::string> &header, std::string_view name) {
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) return std::nullopt;
    return static_cast<std::size_t>(found - header.begin());
}

std::string withoutSpacesAround(const std::string &text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

QString lineProblem(std::size_t line, const QString &problem) { return QStringLiteral("line %1: %2").arg(line).arg(problem); }

} // namespace

Outcome<EventTable> parseBidsEvents(std::string_view text) {
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line) && line.find_first_not_of(" \t") == std::string_view::npos) {}
    if (lines.number() == 0 || line.find_first_not_of(" \t") == std::string_view::npos)
        return Result::failure(QStringLiteral("no header row; an events.tsv starts with \"onset\", \"duration\""));
    const std::vector<std::string> header = splitFields(line);
    Columns columns;
    columns.count = header.size();
    const auto onset = columnOf(header, "onset");
    const auto duration = columnOf(header, "duration");
    if (!onset || !duration)
        return Result::failure(lineProblem(lines.number(), QStringLiteral("the header needs columns named \"onset\" and \"duration\"")));
    columns.onset = *onset;
    columns.duration = *duration;
    columns.trialType = columnOf(header, "trial_type");
    columns.modulation = columnOf(header, "modulation");

    EventTable table;
    table.format = EventFormat::Bids;
    std::size_t events = 0;
    std::size_t trimmedRows = 0;
    std::string firstTrimmed;
    while (lines.next(line)) {
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const std::vector<std::string> fields = splitFields(line);
        if (fields.size() != columns.count)
            return Result::failure(lineProblem(lines.number(), QStringLiteral("%1 fields; the header has %2")
                                                                   .arg(fields.size())
                                                                   .arg(columns.count)));
        const std::string &onsetText = fields[columns.onset];
        const std::string &durationText = fields[columns.duration];
        const std::string modulationText = columns.modulation ? fields[*columns.modulation] : std::string("1");
        if (onsetText == kMissing || durationText == kMissing || modulationText == kMissing) {
            ++table.skippedRows;
            continue;
        }
        std::optional<double> values[3];
        const std::string *texts[3] = {&onsetText, &durationText, &modulationText};
        for (int i = 0; i < 3; ++i) {
            values[i] = readEventNumber(*texts[i]);
            if (!values[i])
                return Result::failure(lineProblem(lines.number(), QStringLiteral("the %1 %2 %3")
                                                                       .arg(QLatin1String(kValueNames[i]))
                                                                       .arg(quotedEventText(*texts[i]),
                                                                            eventNumberProblem(*texts[i]))));
        }
        const double o = *values[0], d = *values[1], a = *values[2];
        if (d < 0.0)
            return Result::failure(lineProblem(lines.number(), QStringLiteral("the duration %1 is negative")
                                                                   .arg(quotedEventText(durationText))));
        if (++events > kMaxEventsPerFile)
            return Result::failure(lineProblem(lines.number(), QStringLiteral("more than %1 events").arg(kMaxEventsPerFile)));
        std::string condition = columns.trialType ? fields[*columns.trialType] : std::string(kDefaultCondition);
        // "go " is "go": a space a spreadsheet left behind would otherwise
        // make a condition of its own; the user is told.
        const std::string trimmed = withoutSpacesAround(condition);
        if (trimmed != condition) {
            if (trimmedRows++ == 0) firstTrimmed = condition;
            condition = trimmed;
        }
        if (condition == kMissing || condition.empty()) condition = kDefaultCondition;
        auto found = std::find_if(table.conditions.begin(), table.conditions.end(),
                                  [&](const DesignCondition &c) { return c.name == condition; });
        if (found == table.conditions.end()) found = table.conditions.insert(table.conditions.end(), {condition, {}});
        found->events.push_back({o, d, a});
    }
    if (table.conditions.empty())
        return Result::failure(table.skippedRows > 0 ? QStringLiteral("no events: every row has \"n/a\" in its onset, duration or modulation")
                                                     : QStringLiteral("no events below the header"));
    if (trimmedRows > 0)
        table.notes << QStringLiteral("%1 %2 a trial_type with spaces around it, read without them (%3 as %4)")
                           .arg(trimmedRows)
                           .arg(trimmedRows == 1 ? QStringLiteral("row has") : QStringLiteral("rows have"))
                           .arg(quotedEventText(firstTrimmed), quotedEventText(withoutSpacesAround(firstTrimmed)));
    return Result::success(std::move(table));
}
