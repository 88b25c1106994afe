/*
 * Reads an AFNI timing text, one line per run, and keeps the events of one run as a table with a
 * single condition. parseAfniEvents cuts each line at blanks and gives the pieces to readTime.
 * Pieces of the other runs are checked too but not kept, so a mistake in any run refuses the whole
 * text.
 */
#include "io/EventParsers.h"

#include "text/TextLines.h"

#include <vector>

namespace {

using Result = Outcome<EventTable>;

constexpr std::string_view kSpace = " \t\r\f\v";
constexpr std::string_view kEmptyRun = "*";

// Either event is set, or problem says why the token was refused.
struct TimeRead {
    std::optional<DesignEvent> event;
    QString problem;
};

// "onset", "onset*amplitude", "onset:duration" or "onset*amplitude:duration".
TimeRead readTime(std::string_view token) {
    // The colon is split off before the star: "12*3:4" gives "12*3" and "4", then "12" and "3".
    // Without them the amplitude is 1 and the duration 0.
    const std::size_t colon = token.find(':');
    const std::string_view timed = token.substr(0, colon);
    const std::size_t star = timed.find('*');
    const std::string_view parts[3] = {
        timed.substr(0, star),
        star == std::string_view::npos ? std::string_view("1") : timed.substr(star + 1),
        colon == std::string_view::npos ? std::string_view("0") : token.substr(colon + 1),
    };
    if (parts[1].find('*') != std::string_view::npos)
        return {std::nullopt, QStringLiteral("%1 has more than one amplitude; one is read").arg(quotedEventText(token))};
    double values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> number = readEventNumber(parts[i]);
        if (!number)
            return {std::nullopt, QStringLiteral("%1 is not a time, time*amplitude, time:duration or "
                                                 "time*amplitude:duration")
                                      .arg(quotedEventText(token))};
        values[i] = *number;
    }
    if (values[2] < 0.0) return {std::nullopt, QStringLiteral("%1 has a negative duration").arg(quotedEventText(token))};
    // The duration goes before the amplitude here, unlike the order in parts.
    return {DesignEvent{values[0], values[2], values[1]}, {}};
}

} // namespace

Outcome<EventTable> parseAfniEvents(std::string_view text, const QString &name, int run) {
    DesignCondition condition{name.toStdString(), {}};
    int runs = 0;
    std::size_t events = 0;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t start = line.find_first_not_of(kSpace);
        // Skipped before the count, so blank lines and comments do not shift run numbers; a run
        // without events needs its '*' to hold its place.
        if (start == std::string_view::npos || line[start] == '#') continue;
        ++runs;
        std::size_t at = start;
        while ((at = line.find_first_not_of(kSpace, at)) != std::string_view::npos) {
            const std::size_t end = line.find_first_of(kSpace, at);
            const std::string_view token = line.substr(at, end == std::string_view::npos ? end : end - at);
            // At the line's last token this is npos, from which the next search finds nothing and
            // the loop ends.
            at = end;
            if (token == kEmptyRun) continue;
            const TimeRead time = readTime(token);
            if (!time.event) return Result::failure(QStringLiteral("line %1: %2").arg(lines.number()).arg(time.problem));
            // The limit counts the events of all runs together, not just those of the run asked
            // for.
            if (++events > kMaxEventsPerFile)
                return Result::failure(QStringLiteral("line %1: more than %2 events").arg(lines.number()).arg(kMaxEventsPerFile));
            if (runs == run) condition.events.push_back(*time.event);
        }
    }
    if (runs == 0) return Result::failure(QStringLiteral("no runs: an AFNI timing file holds one line per run"));
    // Runs count from 1, and how many there are is known only after the last line.
    if (run < 1 || run > runs)
        return Result::failure(QStringLiteral("%1 %2; run %3 was asked for")
                                   .arg(runs)
                                   .arg(runs == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
                                   .arg(run));
    EventTable table;
    table.format = EventFormat::Afni;
    // '*' is AFNI's run without events: its regressors are 0 everywhere,
    // which is right for it but looks like a mistake when not said.
    if (condition.events.empty())
        table.notes << QStringLiteral("run %1 has no events ('*'), so its regressors are 0 throughout").arg(run);
    table.conditions.push_back(std::move(condition));
    return Result::success(std::move(table));
}
