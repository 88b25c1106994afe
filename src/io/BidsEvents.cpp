#include "io/EventParsers.h"

#include "text/TextLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kMissing = "n/a";
constexpr std::string_view kDefaultCondition = "events";
constexpr const char *kValueNames[] = {"onset", "duration", "modulation"};

using Result = Outcome<EventTable>;

struct Columns {
    std::size_t count = 0;
    std::size_t onset = 0;
    std::size_t duration = 0;
    std::optional<std::size_t> trialType;
    std::optional<std::size_t> modulation;
    std::vector<std::size_t> modulators;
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

// A condition none of whose events has a number in a modulator's column (a
// stop trial's reaction time) is not modulated by it, and the user is told;
// one whose events have numbers but for some is refused at the first line
// without one: leaving that event out of the modulator alone would give it
// the condition's mean without a word.
QString settleMissingModulators(EventTable &table, const std::vector<std::vector<std::size_t>> &missingLines) {
    for (std::size_t c = 0; c < table.conditions.size(); ++c) {
        DesignCondition &condition = table.conditions[c];
        std::vector<DesignModulator> kept;
        for (std::size_t m = 0; m < condition.modulators.size(); ++m) {
            DesignModulator &modulator = condition.modulators[m];
            const bool allMissing = std::all_of(modulator.values.begin(), modulator.values.end(),
                                                [](double value) { return std::isnan(value); });
            if (allMissing) {
                table.notes << QStringLiteral("no event of %1 has a number in %2: it has no modulator of that column")
                                   .arg(quotedEventText(condition.name), quotedEventText(modulator.name));
                continue;
            }
            if (missingLines[c][m] != 0)
                return lineProblem(missingLines[c][m],
                                   QStringLiteral("the modulator %1 is \"n/a\" for an event of %2 whose other events "
                                                  "have numbers; every event of a modulated condition needs one (give "
                                                  "the events without one a trial_type of their own)")
                                       .arg(quotedEventText(modulator.name), quotedEventText(condition.name)));
            kept.push_back(std::move(modulator));
        }
        condition.modulators = std::move(kept);
    }
    return {};
}

} // namespace

Outcome<EventTable> parseBidsEvents(std::string_view text, const EventReadOptions &options) {
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line) && line.find_first_not_of(" \t") == std::string_view::npos) {}
    if (lines.number() == 0 || line.find_first_not_of(" \t") == std::string_view::npos)
        return Result::failure(QStringLiteral("no header row; an events.tsv starts with \"onset\", \"duration\""));
    const std::vector<std::string> header = splitTabFields(line);
    Columns columns;
    columns.count = header.size();
    const auto onset = columnOf(header, "onset");
    const std::string_view durationName =
        options.durationColumn.empty() ? std::string_view("duration") : std::string_view(options.durationColumn);
    const auto duration = columnOf(header, durationName);
    if (!onset || (!duration && options.durationColumn.empty()))
        return Result::failure(lineProblem(lines.number(), QStringLiteral("the header needs columns named \"onset\" and \"duration\"")));
    if (!duration)
        return Result::failure(lineProblem(lines.number(), QStringLiteral("the header has no column %1 for the durations")
                                                               .arg(quotedEventText(durationName))));
    columns.onset = *onset;
    columns.duration = *duration;
    for (const std::string &name : options.modulatorColumns) {
        const auto column = columnOf(header, name);
        if (!column)
            return Result::failure(lineProblem(lines.number(), QStringLiteral("the header has no column %1 for a modulator")
                                                                   .arg(quotedEventText(name))));
        columns.modulators.push_back(*column);
    }
    columns.trialType = columnOf(header, "trial_type");
    columns.modulation = columnOf(header, "modulation");

    EventTable table;
    table.format = EventFormat::Bids;
    // Per condition and modulator, the first line with "n/a" there (0: none).
    std::vector<std::vector<std::size_t>> missingLines;
    std::size_t events = 0;
    std::size_t trimmedRows = 0;
    std::string firstTrimmed;
    while (lines.next(line)) {
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const std::vector<std::string> fields = splitTabFields(line);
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
        // An n/a is kept as NaN until the condition's other events are known.
        std::vector<double> modulatorValues;
        for (std::size_t m = 0; m < columns.modulators.size(); ++m) {
            const std::string &valueText = fields[columns.modulators[m]];
            if (valueText == kMissing) {
                modulatorValues.push_back(std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            const std::optional<double> value = readEventNumber(valueText);
            if (!value)
                return Result::failure(lineProblem(lines.number(), QStringLiteral("the modulator %1 %2 %3")
                                                                       .arg(quotedEventText(options.modulatorColumns[m]),
                                                                            quotedEventText(valueText),
                                                                            eventNumberProblem(valueText))));
            modulatorValues.push_back(*value);
        }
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
        if (found == table.conditions.end()) {
            found = table.conditions.insert(table.conditions.end(), {condition, {}});
            for (const std::string &name : options.modulatorColumns) found->modulators.push_back({name, {}});
            missingLines.emplace_back(options.modulatorColumns.size(), 0);
        }
        found->events.push_back({o, d, a});
        for (std::size_t m = 0; m < modulatorValues.size(); ++m) {
            found->modulators[m].values.push_back(modulatorValues[m]);
            std::size_t &missing = missingLines[static_cast<std::size_t>(found - table.conditions.begin())][m];
            if (std::isnan(modulatorValues[m]) && missing == 0) missing = lines.number();
        }
    }
    if (QString problem = settleMissingModulators(table, missingLines); !problem.isEmpty()) return Result::failure(problem);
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
