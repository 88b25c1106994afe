// Runs stacked as one session: each run's rows hold its own design, each
// condition one column over all runs, and each run's drifts and constant
// only in its own rows.

#include "design/ConcatenatedDesign.h"
#include "support/DesignFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kTr = 2.0;

DesignMatrix runDesign(const std::vector<DesignCondition> &conditions, std::size_t volumes, bool derivatives) {
    const DesignBuild build =
        buildDesignMatrix(defaultParameterValues(), conditions, designOptionsFor(volumes, derivatives));
    EXPECT_TRUE(build.ok()) << build.error;
    return build.matrix;
}

const DesignColumn *columnNamed(const DesignMatrix &matrix, const std::string &name) {
    for (const DesignColumn &column : matrix.columns)
        if (column.name == name) return &column;
    return nullptr;
}

} // namespace

// Two runs of different lengths, the second without one of the first's
// conditions and with one of its own: every column of the stacked matrix,
// run by run, is the run's own column, or 0 where the run has none; the
// drifts and constants are the run's in its rows and 0 elsewhere; the times
// go on from one run to the next.
TEST(ConcatenatedDesign, EachRunsRowsHoldItsOwnDesign) {
    for (const bool derivatives : {false, true}) {
        SCOPED_TRACE(derivatives ? "with derivatives" : "without derivatives");
        std::vector<SessionRun> runs(2);
        runs[0].design = runDesign({{"go", {{2.0, 4.0, 1.0}}}, {"stop", {{20.0, 0.0, 1.0}}}}, 30, derivatives);
        runs[1].design = runDesign({{"go", {{0.0, 10.0, 1.0}}}, {"rest", {{30.0, 6.0, 2.0}}}}, 24, derivatives);
        runs[0].drifts = {{"drift_1", std::vector<double>(30, 0.25)}};
        runs[1].drifts = {{"drift_1", std::vector<double>(24, -0.5)}, {"drift_2", std::vector<double>(24, 0.75)}};
        const ConcatenatedDesign stacked = concatenateRuns(runs, kTr);
        ASSERT_TRUE(stacked.ok()) << stacked.error;
        const DesignMatrix &matrix = stacked.matrix;
        ASSERT_EQ(matrix.times.size(), 54u);

        // go's columns first, then stop's from run 1, then rest's from run 2.
        std::vector<std::string> expected;
        for (const char *condition : {"go", "stop", "rest"}) {
            expected.push_back(condition);
            if (derivatives) {
                expected.push_back(std::string(condition) + "_derivative");
                expected.push_back(std::string(condition) + "_dispersion");
            }
        }
        for (const char *name : {"run1_drift_1", "run2_drift_1", "run2_drift_2", "run1_constant", "run2_constant"})
            expected.push_back(name);
        std::vector<std::string> names;
        for (const DesignColumn &column : matrix.columns) names.push_back(column.name);
        EXPECT_EQ(names, expected);

        const std::size_t starts[] = {0, 30};
        for (std::size_t r = 0; r < 2; ++r) {
            const SessionRun &run = runs[r];
            const std::size_t volumes = run.design.times.size();
            for (std::size_t n = 0; n < volumes; ++n)
                EXPECT_EQ(matrix.times[starts[r] + n], static_cast<double>(starts[r]) * kTr + run.design.times[n]);
            for (const DesignColumn &column : matrix.columns) {
                const DesignColumn *own = columnNamed(run.design, column.name);
                const std::string drift = column.name.substr(column.name.find('_') + 1);
                const bool mine = column.name.rfind("run" + std::to_string(r + 1) + "_", 0) == 0;
                for (std::size_t n = 0; n < volumes; ++n) {
                    double value = 0.0;
                    if (own) value = own->values[n];
                    else if (mine && drift == "constant") value = 1.0;
                    else if (mine)
                        for (const DesignColumn &d : run.drifts)
                            if (d.name == drift) value = d.values[n];
                    ASSERT_EQ(column.values[starts[r] + n], value) << column.name << " run " << r + 1 << " volume " << n;
                }
            }
        }
    }
}

// Runs that cannot be one session are refused with the reason.
TEST(ConcatenatedDesign, RefusesWhatCannotBeOneSession) {
    SessionRun shortColumn;
    shortColumn.design.times = {1.0, 3.0};
    shortColumn.design.columns = {{"go", {1.0}}};
    SessionRun clashing;
    clashing.design.times = {1.0};
    clashing.design.columns = {{"run1_constant", {1.0}}};
    const struct {
        std::vector<SessionRun> runs;
        const char *error;
    } cases[] = {
        {{}, "no runs to concatenate"},
        {{shortColumn}, "run 1 has columns that are not one value a volume"},
        {{clashing}, "two columns would be named \"run1_constant\"; rename the condition"},
    };
    for (const auto &c : cases) EXPECT_EQ(concatenateRuns(c.runs, kTr).error, c.error);
}

// The session as a view draws it: each run computed alone and moved on to its
// place in the session. Each regressor's curve over run r's stretch is run r's
// own curve (0 where the run lacks the condition), the constants have no
// curve, the events are marked at their session times, and the conditions as
// one list name each condition once, in the order first met.
TEST(ConcatenatedDesign, ASessionIsDrawnAsItsRuns) {
    const ParameterValues &values = defaultParameterValues();
    const double tr = values[parameterIndex(Parameter::Tr)];
    const std::vector<SessionRunEvents> runs{
        {"a", {{"go", {{2.0, 4.0, 1.0}}}, {"stop", {{20.0, 0.0, 1.0}}}}, 30},
        {"b", {{"go", {{0.0, 10.0, 1.0}, {25.0, 1.0, 1.0}}}, {"rest", {{30.0, 6.0, 2.0}}}}, 24},
    };
    const double offsets[] = {0.0, 30 * tr};
    for (const bool derivatives : {false, true}) {
        SCOPED_TRACE(derivatives ? "with derivatives" : "without derivatives");
        const DesignOptions options = designOptionsFor(0, derivatives);
        const DesignResult session = computeSession(values, runs, options);
        ASSERT_TRUE(session.ok()) << session.error;
        const std::size_t per = derivatives ? 3 : 1;
        EXPECT_EQ(session.columnsPerCondition, per);
        ASSERT_EQ(session.matrix.columns.size(), 3 * per + 2);
        EXPECT_EQ(session.matrix.columns[3 * per].name, "run1_constant");
        ASSERT_EQ(session.curves.size(), 3 * per);
        ASSERT_EQ(session.samples.size(), 3 * per);
        EXPECT_EQ(session.runLength, static_cast<float>(54 * tr));
        EXPECT_EQ(session.volumeTimes.size(), 54u);

        std::size_t start = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            SCOPED_TRACE(runs[r].name);
            DesignOptions own = options;
            own.volumes = runs[r].volumes;
            const DesignResult alone = computeDesign(values, runs[r].conditions, own);
            ASSERT_TRUE(alone.ok()) << alone.error;
            for (std::size_t i = 0; i < alone.curveTimes.size(); ++i)
                ASSERT_EQ(session.curveTimes[start + i], static_cast<float>(offsets[r] + alone.curveTimes[i]));
            for (std::size_t k = 0; k < session.curves.size(); ++k) {
                const DesignColumn *column = columnNamed(alone.matrix, session.matrix.columns[k].name);
                for (std::size_t i = 0; i < alone.curveTimes.size(); ++i) {
                    const float expected =
                        column ? alone.curves[static_cast<std::size_t>(column - alone.matrix.columns.data())][i] : 0.0f;
                    ASSERT_EQ(session.curves[k][start + i], expected) << session.matrix.columns[k].name << " " << i;
                }
            }
            start += alone.curveTimes.size();
        }
        EXPECT_EQ(start, session.curveTimes.size());

        // go, stop, rest: run b's events moved on by run a's 30 volumes.
        ASSERT_EQ(session.events.size(), 3u);
        const std::vector<std::vector<float>> onsets{
            {2.0f, static_cast<float>(offsets[1]), static_cast<float>(offsets[1] + 25.0)},
            {20.0f},
            {static_cast<float>(offsets[1] + 30.0)}};
        for (std::size_t c = 0; c < 3; ++c) {
            ASSERT_EQ(session.events[c].size(), onsets[c].size());
            for (std::size_t e = 0; e < onsets[c].size(); ++e) EXPECT_EQ(session.events[c][e].onset, onsets[c][e]);
        }
    }
    const std::vector<DesignCondition> conditions = sessionConditions(runs, tr);
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(conditions[0].name, "go");
    EXPECT_EQ(conditions[2].name, "rest");
    EXPECT_EQ(conditions[0].events[2].onset, 30 * tr + 25.0);

    // A run whose design is refused is named.
    ParameterValues broken = values;
    broken[parameterIndex(Parameter::KernelLength)] = 0.0;
    EXPECT_EQ(computeSession(broken, runs, designOptionsFor(0)).error.rfind("run a: the kernel length is 0 s", 0), 0u);
    EXPECT_EQ(computeSession(values, {}, designOptionsFor(0)).error, "no runs to concatenate");
}
