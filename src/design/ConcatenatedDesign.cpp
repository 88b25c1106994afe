#include "design/ConcatenatedDesign.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

std::string runPrefix(std::size_t run) { return "run" + std::to_string(run) + "_"; }

} // namespace

std::string runConstantName(std::size_t run) { return runPrefix(run) + "constant"; }

std::string runDriftName(std::size_t run, const std::string &drift) { return runPrefix(run) + drift; }

ConcatenatedDesign concatenateRuns(std::span<const SessionRun> runs, double tr) {
    ConcatenatedDesign result;
    if (runs.empty()) {
        result.error = "no runs to concatenate";
        return result;
    }
    std::size_t total = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t volumes = runs[r].design.times.size();
        auto shortColumn = [&](const DesignColumn &column) { return column.values.size() != volumes; };
        if (std::any_of(runs[r].design.columns.begin(), runs[r].design.columns.end(), shortColumn) ||
            std::any_of(runs[r].drifts.begin(), runs[r].drifts.end(), shortColumn)) {
            result.error = "run " + std::to_string(r + 1) + " has columns that are not one value a volume";
            return result;
        }
        total += volumes;
    }

    DesignMatrix &matrix = result.matrix;
    matrix.times.reserve(total);
    // Where each run's rows start.
    std::vector<std::size_t> starts;
    for (const SessionRun &run : runs) {
        starts.push_back(matrix.times.size());
        const double offset = static_cast<double>(matrix.times.size()) * tr;
        for (const double time : run.design.times) matrix.times.push_back(offset + time);
    }
    auto column = [&](std::string name) -> DesignColumn & {
        return matrix.columns.emplace_back(DesignColumn{std::move(name), std::vector<double>(total, 0.0)});
    };
    auto place = [&](DesignColumn &into, std::size_t r, const std::vector<double> &values) {
        std::copy(values.begin(), values.end(), into.values.begin() + static_cast<std::ptrdiff_t>(starts[r]));
    };

    for (std::size_t r = 0; r < runs.size(); ++r)
        for (const DesignColumn &regressor : runs[r].design.columns) {
            auto found = std::find_if(matrix.columns.begin(), matrix.columns.end(),
                                      [&](const DesignColumn &c) { return c.name == regressor.name; });
            DesignColumn &into = found != matrix.columns.end() ? *found : column(regressor.name);
            place(into, r, regressor.values);
        }
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (const DesignColumn &drift : runs[r].drifts) place(column(runDriftName(r + 1, drift.name)), r, drift.values);
    for (std::size_t r = 0; r < runs.size(); ++r)
        place(column(runConstantName(r + 1)), r, std::vector<double>(runs[r].design.times.size(), 1.0));

    std::set<std::string> names;
    for (const DesignColumn &c : matrix.columns)
        if (!names.insert(c.name).second) {
            result.error = "two columns would be named \"" + c.name + "\"; rename the condition";
            return result;
        }
    return result;
}

namespace {

// Where each run starts in the session, in seconds: the volumes before it times the TR.
std::vector<double> runOffsets(std::span<const SessionRunEvents> runs, double tr) {
    std::vector<double> offsets;
    std::size_t volumes = 0;
    for (const SessionRunEvents &run : runs) {
        offsets.push_back(static_cast<double>(volumes) * tr);
        volumes += run.volumes;
    }
    return offsets;
}

} // namespace

std::vector<DesignCondition> sessionConditions(std::span<const SessionRunEvents> runs, double tr) {
    std::vector<DesignCondition> conditions;
    const std::vector<double> offsets = runOffsets(runs, tr);
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (const DesignCondition &condition : runs[r].conditions) {
            auto found = std::find_if(conditions.begin(), conditions.end(),
                                      [&](const DesignCondition &c) { return c.name == condition.name; });
            DesignCondition &into =
                found != conditions.end() ? *found : conditions.emplace_back(DesignCondition{condition.name, {}});
            for (DesignEvent event : condition.events) {
                event.onset += offsets[r];
                into.events.push_back(std::move(event));
            }
        }
    return conditions;
}

DesignResult computeSession(const ParameterValues &values, std::span<const SessionRunEvents> runs,
                            const DesignOptions &options) {
    DesignResult result;
    if (runs.empty()) {
        result.error = "no runs to concatenate";
        return result;
    }
    // The TR as each run's design reads it (a window's single-precision 0.72
    // is the 0.72 a sidecar gives), so that the runs' places in the session
    // are the command line's to the bit.
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    std::vector<DesignResult> parts;
    std::vector<SessionRun> stacked;
    for (const SessionRunEvents &run : runs) {
        DesignOptions own = options;
        own.volumes = run.volumes;
        DesignResult part = computeDesign(values, run.conditions, own);
        if (!part.ok()) {
            result.error = "run " + run.name + ": " + part.error;
            return result;
        }
        stacked.push_back({part.matrix, {}});
        parts.push_back(std::move(part));
    }
    ConcatenatedDesign session = concatenateRuns(stacked, tr);
    if (!session.ok()) {
        result.error = std::move(session.error);
        return result;
    }
    result.matrix = std::move(session.matrix);
    const std::vector<double> offsets = runOffsets(runs, tr);

    result.runLength = static_cast<float>(tr * static_cast<double>(result.matrix.times.size()));
    result.volumeTimes.assign(result.matrix.times.begin(), result.matrix.times.end());
    for (std::size_t r = 0; r < parts.size(); ++r)
        for (const float time : parts[r].curveTimes)
            result.curveTimes.push_back(static_cast<float>(offsets[r] + static_cast<double>(time)));
    // The conditions' columns come before the constants, one a run.
    const std::size_t regressors = result.matrix.columns.size() - runs.size();
    for (std::size_t k = 0; k < regressors; ++k) {
        const DesignColumn &column = result.matrix.columns[k];
        std::vector<float> &curve = result.curves.emplace_back();
        curve.reserve(result.curveTimes.size());
        for (const DesignResult &part : parts) {
            const auto own = std::find_if(part.matrix.columns.begin(), part.matrix.columns.end(),
                                          [&](const DesignColumn &c) { return c.name == column.name; });
            if (own == part.matrix.columns.end())
                curve.insert(curve.end(), part.curveTimes.size(), 0.0f);
            else {
                const std::vector<float> &piece = part.curves[static_cast<std::size_t>(own - part.matrix.columns.begin())];
                curve.insert(curve.end(), piece.begin(), piece.end());
            }
        }
        result.samples.emplace_back(column.values.begin(), column.values.end());
    }
    for (const DesignCondition &condition : sessionConditions(runs, tr)) {
        std::vector<DesignEventMark> &marks = result.events.emplace_back();
        marks.reserve(condition.events.size());
        for (const DesignEvent &event : condition.events)
            marks.push_back({static_cast<float>(event.onset), static_cast<float>(event.duration)});
    }
    result.columnsPerCondition = parts.front().columnsPerCondition;
    for (std::size_t r = 1; r < offsets.size(); ++r) result.runStarts.push_back(static_cast<float>(offsets[r]));
    return result;
}

double sessionWork(const ParameterValues &values, std::span<const SessionRunEvents> runs, const DesignOptions &options) {
    double work = 0.0;
    for (const SessionRunEvents &run : runs) {
        DesignOptions own = options;
        own.volumes = run.volumes;
        work += designWork(values, run.conditions, own);
    }
    return work;
}
