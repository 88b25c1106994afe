#include "io/EventWriter.h"

#include "io/FolderWrite.h"
#include "io/MessageText.h"
#include "model/NumberText.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using TextOutcome = Outcome<std::string>;

constexpr std::string_view kMissing = "n/a";

QString quoted(const std::string &name) { return QLatin1Char('"') + QString::fromStdString(name) + QLatin1Char('"'); }

std::size_t eventCount(const std::vector<DesignCondition> &conditions) {
    std::size_t count = 0;
    for (const DesignCondition &condition : conditions) count += condition.events.size();
    return count;
}

QString tooManyEvents(std::size_t count) {
    return QStringLiteral("%1 events, more than the %2 an events file may hold").arg(count).arg(kMaxEventsPerFile);
}

QString noEvents(const DesignCondition &condition, const char *format) {
    return QStringLiteral("the condition %1 has no events, which %2 cannot hold; AFNI stim-times keep it as '*'")
        .arg(quoted(condition.name), QLatin1String(format));
}

// Why the BIDS reader would give the name back as another, or nothing.
QString trialTypeProblem(const std::string &name) {
    if (name.empty() || name == kMissing)
        return QStringLiteral("the condition %1 would read back as \"events\", the name of rows without a trial_type")
            .arg(quoted(name));
    if (name.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
        return QStringLiteral("the condition %1 holds a line break or a NUL, which a trial_type cannot").arg(quoted(name));
    if (name.front() == ' ' || name.back() == ' ')
        return QStringLiteral("the condition %1 has spaces around it, which the trial_type loses as it is read")
            .arg(quoted(name));
    return {};
}

// The trial_type field: in double quotes when a tab or a leading quote would
// otherwise split it or lose its quotes, a quote inside doubled.
std::string trialTypeField(const std::string &name) {
    if (name.find('\t') == std::string::npos && name.front() != '"') return name;
    std::string field = "\"";
    for (char c : name) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

// Whether a value is +0 to the bit: -0 is written, for it reads back as -0.
bool isPlainZero(double value) { return value == 0.0 && !std::signbit(value); }

struct Row {
    std::size_t condition;
    std::size_t event;
};

// Every event in order of onset, ties in the conditions' order, when that
// order reads back as the design is (each condition first met in its turn,
// its events in theirs); otherwise condition by condition.
std::vector<Row> rowOrder(const std::vector<DesignCondition> &conditions) {
    std::vector<Row> rows;
    for (std::size_t c = 0; c < conditions.size(); ++c)
        for (std::size_t e = 0; e < conditions[c].events.size(); ++e) rows.push_back({c, e});
    std::vector<Row> byOnset = rows;
    std::stable_sort(byOnset.begin(), byOnset.end(), [&](const Row &a, const Row &b) {
        return conditions[a.condition].events[a.event].onset < conditions[b.condition].events[b.event].onset;
    });
    std::vector<std::size_t> nextEvent(conditions.size(), 0);
    std::size_t conditionsMet = 0;
    for (const Row &row : byOnset) {
        if (row.event != nextEvent[row.condition]++) return rows;
        if (row.event == 0 && row.condition != conditionsMet++) return rows;
    }
    return byOnset;
}

} // namespace

Outcome<std::string> bidsEventsText(const std::vector<DesignCondition> &conditions) {
    if (conditions.empty()) return TextOutcome::failure(QStringLiteral("there are no events to save"));
    for (const DesignCondition &condition : conditions) {
        if (const QString problem = trialTypeProblem(condition.name); !problem.isEmpty())
            return TextOutcome::failure(problem);
        if (condition.events.empty()) return TextOutcome::failure(noEvents(condition, "a BIDS events.tsv"));
    }
    if (const std::size_t count = eventCount(conditions); count > kMaxEventsPerFile)
        return TextOutcome::failure(tooManyEvents(count));
    const bool modulated = std::any_of(conditions.begin(), conditions.end(), [](const DesignCondition &condition) {
        return std::any_of(condition.events.begin(), condition.events.end(),
                           [](const DesignEvent &event) { return event.amplitude != 1.0; });
    });
    std::string out = modulated ? "onset\tduration\ttrial_type\tmodulation\n" : "onset\tduration\ttrial_type\n";
    for (const Row &row : rowOrder(conditions)) {
        const DesignCondition &condition = conditions[row.condition];
        const DesignEvent &event = condition.events[row.event];
        out += formatNumber(event.onset) + '\t' + formatNumber(event.duration) + '\t' + trialTypeField(condition.name);
        if (modulated) (out += '\t') += formatNumber(event.amplitude);
        out += '\n';
    }
    return TextOutcome::success(std::move(out));
}

Outcome<std::string> conditionEventsText(const DesignCondition &condition, EventFormat format) {
    if (!isFileName(condition.name))
        return TextOutcome::failure(
            QStringLiteral("the condition %1 cannot be a file's name, which names it as it is read").arg(quoted(condition.name)));
    if (condition.events.size() > kMaxEventsPerFile)
        return TextOutcome::failure(QStringLiteral("the condition %1 has %2")
                                        .arg(quoted(condition.name), tooManyEvents(condition.events.size())));
    std::string out;
    if (format == EventFormat::Fsl) {
        if (condition.events.empty()) return TextOutcome::failure(noEvents(condition, "an FSL 3-column file"));
        for (const DesignEvent &event : condition.events)
            out += formatNumber(event.onset) + '\t' + formatNumber(event.duration) + '\t' +
                   formatNumber(event.amplitude) + '\n';
        return TextOutcome::success(std::move(out));
    }
    if (condition.events.empty()) return TextOutcome::success("*\n");
    const auto &events = condition.events;
    const bool amplitudes = std::any_of(events.begin(), events.end(), [](const DesignEvent &e) { return e.amplitude != 1.0; });
    const bool durations = std::any_of(events.begin(), events.end(), [](const DesignEvent &e) { return !isPlainZero(e.duration); });
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0) out += ' ';
        out += formatNumber(events[i].onset);
        if (amplitudes) (out += '*') += formatNumber(events[i].amplitude);
        if (durations) (out += ':') += formatNumber(events[i].duration);
    }
    out += '\n';
    return TextOutcome::success(std::move(out));
}

QString conditionEventsFileName(const DesignCondition &condition, EventFormat format) {
    return QString::fromStdString(condition.name) +
           (format == EventFormat::Afni ? QStringLiteral(".1D") : QStringLiteral(".txt"));
}

QString eventsProblem(const std::vector<DesignCondition> &conditions, EventFormat format) {
    if (format == EventFormat::Bids) {
        const Outcome<std::string> text = bidsEventsText(conditions);
        return text.ok() ? QString() : text.error();
    }
    if (conditions.empty()) return QStringLiteral("there are no events to save");
    for (const DesignCondition &condition : conditions)
        if (const Outcome<std::string> text = conditionEventsText(condition, format); !text.ok()) return text.error();
    return {};
}

QString writeEvents(const std::vector<DesignCondition> &conditions, EventFormat format, const QString &path) {
    const auto refused = [&](const QString &why) { return oneLineMessage(QStringLiteral("cannot write %1: %2").arg(path, why)); };
    if (format == EventFormat::Bids) {
        const Outcome<std::string> text = bidsEventsText(conditions);
        if (!text.ok()) return refused(text.error());
        return oneLineMessage(writeTextFile(path, text.value()));
    }
    if (conditions.empty()) return refused(QStringLiteral("there are no events to save"));
    std::vector<FolderFile> files;
    for (const DesignCondition &condition : conditions) {
        Outcome<std::string> text = conditionEventsText(condition, format);
        if (!text.ok()) return refused(text.error());
        files.push_back({conditionEventsFileName(condition, format), std::move(text.value())});
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return refused(QStringLiteral("one file per condition goes into a folder, and this is a file"));
    return writeFolder(path, files);
}
