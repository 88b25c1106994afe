#include "design/DesignMatrix.h"
#include "model/Parameter.h"
#include "support/DesignFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

double dot(const std::vector<double> &a, const std::vector<double> &b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

std::vector<std::string> namesOf(const DesignMatrix &matrix) {
    std::vector<std::string> names;
    for (const DesignColumn &column : matrix.columns) names.push_back(column.name);
    return names;
}

// A condition of reaction times: the events overlap (their responses add),
// one is a block, one lies partly before the run.
const DesignCondition kGo{"go",
                          {{4, 0, 1}, {9.5, 0, 1}, {13, 3, 1}, {30, 0, 1}, {-2, 1, 1}},
                          {{"rt", {0.61, 0.45, 0.9, 0.52, 0.7}}}};
const DesignCondition kStop{"stop", {{20, 0, 1}, {41, 0, 1}}, {{"rt", {0.3, 0.5}}}};

constexpr std::size_t kVolumes = 40;

// One raw column per event and kernel (the HRF, then its derivatives), each
// event alone in a condition of its own: what a modulated regressor sums.
std::vector<std::vector<std::vector<double>>> perEventColumns(const DesignCondition &condition, bool derivatives) {
    DesignOptions options = designOptionsFor(kVolumes, derivatives);
    options.orthogonalise = false;
    std::vector<std::vector<std::vector<double>>> columns;
    for (const DesignEvent &event : condition.events) {
        const std::vector<DesignCondition> alone{{"e", {{event.onset, event.duration, 1.0}}, {}}};
        const DesignBuild build = buildDesignMatrix(defaultParameterValues(), alone, options);
        EXPECT_TRUE(build.ok()) << build.error;
        auto &kernels = columns.emplace_back();
        for (const DesignColumn &column : build.matrix.columns) kernels.push_back(column.values);
    }
    return columns;
}

// Serial Gram–Schmidt written out: each column less its projections on the
// (already orthogonal) columns before it.
void gramSchmidt(std::vector<std::vector<double>> &columns) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const double norm = dot(columns[j], columns[j]);
            if (norm == 0.0) continue;
            const double beta = dot(columns[i], columns[j]) / norm;
            for (std::size_t n = 0; n < columns[i].size(); ++n) columns[i][n] -= beta * columns[j][n];
        }
}

// The modulated regressor against its definition: the sum over the events of
// each event's own regressor times its value less the condition's mean (or the
// raw value), then orthogonalised as asked, SPM's way (the whole condition
// serially) or each group with its own derivatives only.
TEST(Modulators, AreTheEventsRegressorsScaledByTheirCentredValues) {
    const struct {
        const char *name;
        bool centre;
        bool orthogonaliseModulators;
        bool derivatives;
    } cases[] = {
        {"centred, orthogonalised", true, true, false},
        {"centred, raw", true, false, false},
        {"raw values, orthogonalised", false, true, false},
        {"raw values, raw", false, false, false},
        {"derivatives, orthogonalised", true, true, true},
        {"derivatives, each group alone", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DesignOptions options = designOptionsFor(kVolumes, c.derivatives);
        options.centreModulators = c.centre;
        options.orthogonaliseModulators = c.orthogonaliseModulators;
        const DesignBuild build = buildDesignMatrix(defaultParameterValues(), std::vector{kGo, kStop}, options);
        ASSERT_TRUE(build.ok()) << build.error;
        const std::size_t kinds = c.derivatives ? 3 : 1;
        const std::vector<std::string> suffixes{"", "_derivative", "_dispersion"};
        std::vector<std::string> expectedNames;
        for (const char *condition : {"go", "stop"})
            for (const std::string &base : {std::string(condition), std::string(condition) + "_x_rt"})
                for (std::size_t k = 0; k < kinds; ++k) expectedNames.push_back(base + suffixes[k]);
        EXPECT_EQ(namesOf(build.matrix), expectedNames);

        std::size_t first = 0;
        for (const DesignCondition &condition : {kGo, kStop}) {
            const auto events = perEventColumns(condition, c.derivatives);
            const std::vector<double> &values = condition.modulators[0].values;
            const double mean = c.centre ? std::accumulate(values.begin(), values.end(), 0.0) / values.size() : 0.0;
            std::vector<std::vector<double>> expected(2 * kinds, std::vector<double>(kVolumes, 0.0));
            for (std::size_t e = 0; e < events.size(); ++e)
                for (std::size_t k = 0; k < kinds; ++k)
                    for (std::size_t n = 0; n < kVolumes; ++n) {
                        expected[k][n] += events[e][k][n];
                        expected[kinds + k][n] += (values[e] - mean) * events[e][k][n];
                    }
            if (c.orthogonaliseModulators) {
                gramSchmidt(expected);
            } else {
                std::vector<std::vector<double>> main(expected.begin(), expected.begin() + kinds);
                std::vector<std::vector<double>> modulated(expected.begin() + kinds, expected.end());
                gramSchmidt(main);
                gramSchmidt(modulated);
                std::copy(main.begin(), main.end(), expected.begin());
                std::copy(modulated.begin(), modulated.end(), expected.begin() + kinds);
            }
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const std::vector<double> &got = build.matrix.columns[first + i].values;
                const double scale = std::sqrt(dot(expected[i], expected[i])) + 1.0;
                for (std::size_t n = 0; n < kVolumes; ++n)
                    EXPECT_NEAR(got[n], expected[i][n], 1e-12 * scale) << build.matrix.columns[first + i].name << " " << n;
            }
            // Orthogonalised, the modulator explains nothing the main regressor does.
            const std::vector<double> &main = build.matrix.columns[first].values;
            const std::vector<double> &modulated = build.matrix.columns[first + kinds].values;
            if (c.orthogonaliseModulators) {
                EXPECT_NEAR(dot(main, modulated), 0.0, 1e-12 * dot(main, main));
            } else if (!c.centre) {
                EXPECT_GT(std::fabs(dot(main, modulated)), 0.1 * dot(main, main));
            }
            first += expected.size();
        }
    }
}

// A hand-built case: two far-apart impulses on volumes, whose responses are
// the same samples shifted, r1 and r2 of equal norms that do not overlap.
// Raw values 3 and 1 give 3·r1 + r2; orthogonalised to r1 + r2 that is
// r1 − r2, just what the centred values (+1, −1) give, and that is already
// orthogonal to the main regressor.
TEST(Modulators, OrthogonalisationByHand) {
    const DesignCondition condition{"cue", {{0, 0, 1}, {40, 0, 1}}, {{"load", {3, 1}}}};
    const std::vector<DesignCondition> conditions{condition};
    DesignOptions options = designOptionsFor(60);
    options.orthogonaliseModulators = false;
    options.centreModulators = false;
    const DesignBuild raw = buildDesignMatrix(defaultParameterValues(), conditions, options);
    options.orthogonaliseModulators = true;
    const DesignBuild orthogonal = buildDesignMatrix(defaultParameterValues(), conditions, options);
    options.centreModulators = true;
    options.orthogonaliseModulators = false;
    const DesignBuild centred = buildDesignMatrix(defaultParameterValues(), conditions, options);
    ASSERT_TRUE(raw.ok() && orthogonal.ok() && centred.ok());
    const std::vector<double> &main = raw.matrix.columns[0].values;
    constexpr std::size_t kShift = 20; // 40 s at the default TR of 2 s
    for (std::size_t n = 0; n < 60; ++n) {
        const double r1 = n < kShift ? main[n] : 0.0;
        const double r2 = n >= kShift ? main[n] : 0.0;
        EXPECT_DOUBLE_EQ(raw.matrix.columns[1].values[n], 3 * r1 + r2) << n;
        EXPECT_NEAR(orthogonal.matrix.columns[1].values[n], r1 - r2, 1e-15) << n;
        EXPECT_DOUBLE_EQ(centred.matrix.columns[1].values[n], r1 - r2) << n;
    }
}

TEST(Modulators, Refusals) {
    DesignOptions options = designOptionsFor(kVolumes);
    DesignCondition short_ = kGo;
    short_.modulators[0].values.pop_back();
    EXPECT_EQ(buildDesignMatrix(defaultParameterValues(), std::vector{short_}, options).error,
              "the modulator \"rt\" of \"go\" has 4 values for 5 events");
    DesignCondition twice = kGo;
    twice.modulators.push_back(twice.modulators[0]);
    EXPECT_EQ(buildDesignMatrix(defaultParameterValues(), std::vector{twice}, options).error,
              "two regressors would be named \"go_x_rt\": the condition \"go\" modulated by \"rt\" and the condition "
              "\"go\" modulated by \"rt\"; rename one");
    const DesignCondition clash{"go_x_rt", {{1, 0, 1}}, {}};
    EXPECT_NE(buildDesignMatrix(defaultParameterValues(), std::vector{kGo, clash}, options).error.find("rename one"),
              std::string::npos);
    options.derivatives = true;
    options.orthogonalise = false;
    EXPECT_NE(buildDesignMatrix(defaultParameterValues(), std::vector{kGo}, options)
                  .error.find("cannot be orthogonalised while the derivatives are kept raw"),
              std::string::npos);
    options.orthogonaliseModulators = false;
    EXPECT_TRUE(buildDesignMatrix(defaultParameterValues(), std::vector{kGo}, options).ok());
    DesignOptions fir = designOptionsFor(kVolumes);
    fir.basis = DesignBasis::Fir;
    EXPECT_EQ(buildDesignMatrix(defaultParameterValues(), std::vector{kGo}, fir).error,
              "parametric modulators are for the HRF basis; the FIR basis has none");
}

} // namespace
