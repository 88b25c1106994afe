#include "io/EventParsers.h"

#include "text/TextLines.h"

#include <vector>

namespace {

using Result = Outcome<EventTable>;

constexpr std::string_view kSpace = " \t\r\f\v";
constexpr const char *kValueNames[] = {"onset", "duration", "weight"};

} // namespace

Outcome<EventTable> parseFslEvents(std::string_view text, const QString &name) {
    DesignCondition condition{name.toStdString(), {}};
    double triplet[3] = {};
    std::size_t count = 0;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t countBefore = count;
        std::size_t at = 0;
        while ((at = line.find_first_not_of(kSpace, at)) != std::string_view::npos) {
            const std::size_t end = line.find_first_of(kSpace, at);
            const std::string_view token = line.substr(at, end == std::string_view::npos ? end : end - at);
            at = end;
            const std::size_t slot = count % 3;
            const std::optional<double> number = readEventNumber(token);
            if (!number)
                return Result::failure(QStringLiteral("line %1: the %2 %3 %4")
                                           .arg(lines.number())
                                           .arg(QLatin1String(kValueNames[slot]))
                                           .arg(quotedEventText(token), eventNumberProblem(token)));
            triplet[slot] = *number;
            ++count;
            if (slot == 1 && triplet[1] < 0.0)
                return Result::failure(QStringLiteral("line %1: the duration %2 is negative")
                                           .arg(lines.number())
                                           .arg(quotedEventText(token)));
            if (slot != 2) continue;
            if (condition.events.size() == kMaxEventsPerFile)
                return Result::failure(QStringLiteral("line %1: more than %2 events").arg(lines.number()).arg(kMaxEventsPerFile));
            condition.events.push_back({triplet[0], triplet[1], triplet[2]});
        }
        // FEAT reads a stream of triplets, so a two-column file would be read
        // shifted, without a word; each line must hold whole events.
        if (count % 3 != 0)
            return Result::failure(QStringLiteral("line %1: %2 %3; each line holds onset, duration and weight, "
                                                  "three numbers an event")
                                       .arg(lines.number())
                                       .arg(count - countBefore)
                                       .arg(count - countBefore == 1 ? QStringLiteral("number") : QStringLiteral("numbers")));
    }
    if (condition.events.empty()) return Result::failure(QStringLiteral("no events"));
    EventTable table;
    table.format = EventFormat::Fsl;
    table.conditions.push_back(std::move(condition));
    return Result::success(std::move(table));
}
