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
