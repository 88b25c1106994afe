#include "design/ConcatenatedDesign.h"

#include <algorithm>
#include <set>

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
