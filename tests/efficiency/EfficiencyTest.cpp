#include "design/ConcatenatedDesign.h"
#include "design/DesignMatrix.h"
#include "efficiency/Contrast.h"
#include "efficiency/DesignEfficiency.h"
#include "efficiency/DriftModel.h"
#include "efficiency/RobustnessMap.h"
#include "model/Parameter.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <random>
#include <string>
#include <vector>

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

ParameterValues withTr(double tr) {
    ParameterValues v{};
    for (const ParameterInfo &row : kParameters) v[parameterIndex(row.id)] = row.defaultValue;
    v[parameterIndex(Parameter::Tr)] = static_cast<float>(tr);
    return v;
}

// Two conditions of jittered events over a run: the kind of design the
// figures are asked of, seeded so that every run of the test sees the same.
std::vector<DesignCondition> randomConditions(unsigned seed, double runSeconds) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap(2.0, 9.0), duration(0.0, 3.0);
    std::vector<DesignCondition> conditions{{"go", {}}, {"stop", {}}};
    for (double onset = 3.0; onset < runSeconds - 20.0; onset += gap(random))
        conditions[random() % 2].events.push_back({onset, random() % 3 == 0 ? 0.0 : duration(random), 1.0});
    return conditions;
}

DesignMatrix designOf(const std::vector<DesignCondition> &conditions, double tr, std::size_t volumes,
                      bool derivatives, const ParameterValues *values = nullptr) {
    DesignOptions options;
    options.volumes = volumes;
    options.derivatives = derivatives;
    const DesignBuild build = buildDesignMatrix(values ? *values : withTr(tr), conditions, options);
    EXPECT_TRUE(build.ok()) << build.error;
    return build.matrix;
}

std::vector<std::string> names(const DesignMatrix &design) {
    std::vector<std::string> all;
    for (const DesignColumn &column : design.columns) all.push_back(column.name);
    return all;
}

// X as the report lists it, rebuilt from the pieces by the test.
MatrixXd modelMatrix(const DesignMatrix &design, const DriftColumns &drifts) {
    const auto n = static_cast<Eigen::Index>(design.times.size());
    MatrixXd x(n, static_cast<Eigen::Index>(design.columns.size() + drifts.columns.size() + 1));
    Eigen::Index j = 0;
    for (const DesignColumn &column : design.columns) x.col(j++) = Eigen::Map<const VectorXd>(column.values.data(), n);
    for (const std::vector<double> &column : drifts.columns) x.col(j++) = Eigen::Map<const VectorXd>(column.data(), n);
    x.col(j).setOnes();
    return x;
}

double relative(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

} // namespace

// The contrast grammar: names, sums with weights, rows; and why text is refused.
TEST(Contrast, ReadsWeightsAndRefusesWhatItCannotPlace) {
    const std::vector<std::string> columns{"go", "go_derivative", "stop", "go-left"};
    struct Case {
        const char *text;
        const char *name;
        std::vector<std::vector<double>> rows;
        const char *error; // a part of the message, or nullptr
    };
    const Case cases[] = {
        {"go-stop=go - stop", "go-stop", {{1, 0, -1, 0}}, nullptr},
        {"mean=0.5*go + 0.5*stop", "mean", {{0.5, 0, 0.5, 0}}, nullptr},
        {"any=go; stop", "any", {{1, 0, 0, 0}, {0, 0, 1, 0}}, nullptr},
        {"go", "go", {{1, 0, 0, 0}}, nullptr},
        {"d = -2 * go_derivative \u2212 1e-1*stop", "d", {{0, -2, -0.1, 0}}, nullptr},
        {"left=go-left - go", "left", {{-1, 0, 0, 1}}, nullptr},     // the longest name wins
        {"twice=go + go - stop", "twice", {{2, 0, -1, 0}}, nullptr}, // a name twice adds up
        {"x=went", nullptr, {}, "'went' is not a column"},
        {"x=go - go", nullptr, {}, "weighs every column 0"},
        {"x=go;", nullptr, {}, "a row has no terms"},
        {"=go", nullptr, {}, "no name"},
        {"x=inf*go", nullptr, {}, "not a finite number"},
        {"x=go stop", nullptr, {}, "expected + or -"},
        {"x=2*", nullptr, {}, "is not a column"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ContrastRead read = readContrast(c.text, columns);
        if (c.error) {
            EXPECT_FALSE(read.ok());
            EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        } else {
            ASSERT_TRUE(read.ok()) << read.error;
            EXPECT_EQ(read.contrast.name, c.name);
            EXPECT_EQ(read.contrast.rows, c.rows);
        }
    }
}

// The drift sets are the packages' own formulas: SPM's and nilearn's cosines
// (nilearn's at most N − 1), 3dDeconvolve's Legendre polynomials with their
// means removed and its default degree.
TEST(DriftModel, ColumnsAreThePackagesFormulas) {
    const std::size_t n = 300;
    const double tr = 2.0;
    const DriftColumns spm = driftColumns({DriftModel::Spm, {}, {}}, n, tr);
    ASSERT_EQ(spm.columns.size(), 9u); // floor(2 · 300 · 2 / 128)
    EXPECT_EQ(spm.names.front(), "drift_1");
    for (std::size_t k = 1; k <= spm.columns.size(); ++k)
        for (std::size_t i = 0; i < n; i += 37)
            EXPECT_NEAR(spm.columns[k - 1][i],
                        std::sqrt(2.0 / n) * std::cos(std::numbers::pi * k * (2.0 * i + 1.0) / (2.0 * n)), 1e-15);
    EXPECT_EQ(driftColumns({DriftModel::Nilearn, {}, {}}, n, tr).columns.size(), 12u); // floor(2·300·2/100)
    EXPECT_EQ(driftColumns({DriftModel::Nilearn, 0.5, {}}, 10, 2.0).columns.size(), 9u); // capped at N − 1
    EXPECT_EQ(driftColumns({DriftModel::Spm, 64.0, {}}, n, tr).columns.size(), 18u);
    EXPECT_TRUE(driftColumns({DriftModel::None, {}, {}}, n, tr).columns.empty());

    const DriftColumns afni = driftColumns({DriftModel::Afni, {}, {}}, n, tr);
    ASSERT_EQ(afni.columns.size(), 5u); // 1 + floor(600 s / 150 s)
    for (std::size_t i = 0; i < n; i += 23)
        EXPECT_NEAR(afni.columns[0][i], 2.0 * i / (n - 1.0) - 1.0, 1e-12); // P1's mean is 0 already
    for (const std::vector<double> &column : afni.columns) {
        double mean = 0.0;
        for (double v : column) mean += v;
        EXPECT_NEAR(mean / n, 0.0, 1e-13);
    }
    // P2 up to its mean: the difference from (3x² − 1)/2 is one constant.
    const double offset = afni.columns[1][0] - 1.0;
    for (std::size_t i = 0; i < n; i += 29) {
        const double x = 2.0 * i / (n - 1.0) - 1.0;
        EXPECT_NEAR(afni.columns[1][i], (3 * x * x - 1) / 2 + offset, 1e-12);
    }
    EXPECT_EQ(driftColumns({DriftModel::Afni, {}, 2}, n, tr).columns.size(), 2u);
    // A TR far beyond any run asks for more drifts than volumes, never an
    // integer out of range: the model refuses such a run.
    for (const DriftModel model : {DriftModel::Spm, DriftModel::Afni}) {
        const std::size_t count = driftCount({model, {}, {}}, 10, 1e300);
        EXPECT_GT(count, 10u) << driftModelName(model);
        EXPECT_LE(count, 12u) << driftModelName(model);
    }
}

// The figures against the same quantities computed another way, for every
// drift model and for white and correlated noise: M = Xᵀ V⁻¹ X with V built
// and inverted whole, a regressor's VIF as 1/(1 − R²) of its regression on the
// others, and the expected estimates when the true HRF is the model's.
TEST(DesignEfficiency, AgreesWithDirectComputations) {
    const double tr = 1.5;
    const std::size_t volumes = 160;
    const std::vector<DesignCondition> conditions = randomConditions(7, volumes * tr);
    const DesignMatrix design = designOf(conditions, tr, volumes, true);
    const std::vector<std::string> columns = names(design);
    const std::vector<std::string> mains{"go", "stop"};
    std::vector<Contrast> contrasts = conditionContrasts(columns, mains);
    contrasts.push_back(readContrast("diff=go - stop", columns).contrast);
    contrasts.push_back(readContrast("both=go; stop; 0.5*go_derivative", columns).contrast);

    for (const DriftModel drift : {DriftModel::Spm, DriftModel::Nilearn, DriftModel::Afni, DriftModel::None}) {
        for (const double rho : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(driftModelName(drift)) + " rho " + std::to_string(rho));
            EfficiencyOptions options;
            options.drift.model = drift;
            options.ar1 = rho;
            const EfficiencyResult result = designEfficiency(design, tr, mains, contrasts, options, &design);
            ASSERT_TRUE(result.ok()) << result.error;
            const EfficiencyReport &report = result.report;

            const MatrixXd x = modelMatrix(design, driftColumns(options.drift, volumes, tr));
            ASSERT_EQ(report.columns.size(), static_cast<std::size_t>(x.cols()));
            MatrixXd v(x.rows(), x.rows());
            for (Eigen::Index i = 0; i < x.rows(); ++i)
                for (Eigen::Index j = 0; j < x.rows(); ++j) v(i, j) = std::pow(rho, std::abs(i - j));
            const MatrixXd vInverseX = v.ldlt().solve(x);
            const MatrixXd m = x.transpose() * vInverseX;
            const MatrixXd mInverse = m.ldlt().solve(MatrixXd::Identity(m.rows(), m.cols()));

            ASSERT_EQ(report.contrasts.size(), contrasts.size());
            for (std::size_t k = 0; k < contrasts.size(); ++k) {
                MatrixXd c = MatrixXd::Zero(static_cast<Eigen::Index>(contrasts[k].rows.size()), x.cols());
                for (std::size_t r = 0; r < contrasts[k].rows.size(); ++r)
                    for (std::size_t j = 0; j < columns.size(); ++j) c(r, j) = contrasts[k].rows[r][j];
                const double variance = (c * mInverse * c.transpose()).trace();
                const ContrastFigures &figures = report.contrasts[k];
                EXPECT_LT(relative(figures.variance, variance), 1e-9) << figures.name;
                EXPECT_LT(relative(figures.efficiency, 1.0 / variance), 1e-9) << figures.name;
                if (c.rows() == 1) {
                    EXPECT_LT(relative(*figures.nsd, std::sqrt(variance)), 1e-9) << figures.name;
                    // The true HRF is the model's: the estimate is the truth.
                    const VectorXd y = x.col(0) + x.col(3);
                    const double estimate = (c * mInverse * (vInverseX.transpose() * y))(0, 0);
                    EXPECT_NEAR(*figures.estimate, estimate, 1e-9);
                    EXPECT_NEAR(*figures.estimate, *figures.truth, 1e-9) << figures.name;
                } else {
                    EXPECT_FALSE(figures.nsd || figures.vif || figures.estimate);
                }
            }

            // A regressor's VIF: 1/(1 − R²), R² of its least-squares fit on every other column.
            for (std::size_t j = 0; j < columns.size(); ++j) {
                MatrixXd others(x.rows(), x.cols() - 1);
                others << x.leftCols(j), x.rightCols(x.cols() - j - 1);
                const VectorXd target = x.col(j);
                const VectorXd fitted = others * others.colPivHouseholderQr().solve(target);
                const double total = (target.array() - target.mean()).square().sum();
                const double r2 = 1.0 - (target - fitted).squaredNorm() / total;
                EXPECT_LT(relative(report.regressors[j].vif, 1.0 / (1.0 - r2)), 1e-9) << columns[j];
            }
            // A one-column contrast's VIF is that column's.
            EXPECT_LT(relative(*report.contrasts[0].vif, report.regressors[0].vif), 1e-9);
            EXPECT_LT(relative(*report.contrasts[1].vif, report.regressors[3].vif), 1e-9);

            Eigen::JacobiSVD<MatrixXd> svd(x * x.colwise().norm().cwiseInverse().asDiagonal());
            EXPECT_LT(relative(report.conditionNumber,
                               svd.singularValues()(0) / svd.singularValues()(svd.singularValues().size() - 1)),
                      1e-9);
        }
    }
}

// Under a true HRF later than the model's, the estimate of each condition
// falls short of its truth; the correlation matrix is symmetric with 1 on its
// diagonal; the JSON carries every figure by name.
TEST(DesignEfficiency, RobustnessCorrelationsAndJson) {
    const double tr = 2.0;
    const std::size_t volumes = 150;
    const std::vector<DesignCondition> conditions = randomConditions(3, volumes * tr);
    const DesignMatrix design = designOf(conditions, tr, volumes, false);
    ParameterValues later = withTr(tr);
    later[parameterIndex(Parameter::ResponseDelay)] = 8.0f;
    const DesignMatrix truth = designOf(conditions, tr, volumes, false, &later);
    const std::vector<std::string> mains{"go", "stop"};
    const std::vector<std::string> columns = names(design);
    const EfficiencyResult result =
        designEfficiency(design, tr, mains, conditionContrasts(columns, mains), {}, &truth);
    ASSERT_TRUE(result.ok()) << result.error;
    for (const ContrastFigures &figures : result.report.contrasts) {
        EXPECT_EQ(*figures.truth, 1.0);
        EXPECT_LT(*figures.estimate, 0.95) << figures.name;
        EXPECT_GT(*figures.estimate, 0.0) << figures.name;
    }
    const auto &r = result.report.correlations;
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0][0], 1.0, 1e-12);
    EXPECT_NEAR(r[0][1], r[1][0], 1e-15);
    EXPECT_LT(std::abs(r[0][1]), 1.0);

    const std::string json = efficiencyJson(result.report);
    for (const char *part : {"{\"columns\":[\"go\",\"stop\",\"drift_1\"", "\"drift\":{\"model\":\"spm\",\"columns\":[",
                             "\"ar1\":0", "\"contrasts\":[{\"name\":\"go\",\"rows\":1,\"variance\":",
                             "\"estimate\":", "\"truth\":1", "\"regressors\":[{\"name\":\"go\",\"vif\":",
                             "\"condition_number\":"})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

// What cannot be estimated is refused with its cause, never a NaN or an infinity.
TEST(DesignEfficiency, RefusesModelsThatCannotBeEstimated) {
    const double tr = 2.0;
    const std::vector<DesignCondition> conditions = randomConditions(11, 200.0);
    const DesignMatrix design = designOf(conditions, tr, 100, false);
    const std::vector<std::string> mains{"go", "stop"};
    DesignMatrix silent = design;
    std::fill(silent.columns[1].values.begin(), silent.columns[1].values.end(), 0.0);
    DesignMatrix twin = design;
    twin.columns[1].values = twin.columns[0].values;
    for (double &v : twin.columns[1].values) v *= 3.0;
    DesignMatrix named = design;
    named.columns[1].name = "constant";
    const DesignMatrix shortRun = designOf(conditions, tr, 8, true);

    EfficiencyOptions afni;
    afni.drift = {DriftModel::Afni, {}, 5};
    EfficiencyOptions badRho;
    badRho.ar1 = 1.0;
    EfficiencyOptions badHighPass;
    badHighPass.drift.highPassSeconds = -1.0;
    const Contrast wrongLength{"short", {{1.0}}};

    struct Case {
        const char *what;
        const DesignMatrix &design;
        EfficiencyOptions options;
        std::vector<Contrast> contrasts;
        const char *error;
    };
    const Case cases[] = {
        {"a silent condition", silent, {}, {}, "'stop' is 0 at every volume"},
        {"two columns that are one", twin, {}, {}, "is a combination of the other columns"},
        {"more columns than volumes", shortRun, afni, {}, "but the run only 8 volumes"},
        {"rho of 1", design, badRho, {}, "AR(1) coefficient"},
        {"a negative cutoff", design, badHighPass, {}, "high-pass cutoff"},
        {"a contrast of another design", design, {}, {wrongLength}, "does not weigh the design's columns"},
        {"a name taken by the model", named, {}, {}, "two columns of the model are named 'constant'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const EfficiencyResult result = designEfficiency(c.design, tr, mains, c.contrasts, c.options);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

// The robustness map against a direct computation: for cells across the grid,
// the design built whole with that cell's HRF as the true one and its
// estimates taken from designEfficiency. The model's own HRF, at the centre,
// gives back the truth; an HRF that cannot be made leaves its cell empty.
TEST(RobustnessMap, AgreesWithTheEstimatesOfEachTrueHrf) {
    const double tr = 1.5;
    const std::size_t volumes = 160;
    const std::vector<DesignCondition> conditions = randomConditions(5, volumes * tr);
    ParameterValues values = withTr(tr);
    values[parameterIndex(Parameter::ResponseDispersion)] = 0.9;
    DesignOptions options;
    options.volumes = volumes;
    options.derivatives = true;
    const DesignMatrix design = designOf(conditions, tr, volumes, true, &values);
    const std::vector<std::string> columns = names(design);
    const std::vector<std::string> mains{"go", "stop"};
    std::vector<Contrast> contrasts = conditionContrasts(columns, mains);
    contrasts.push_back(readContrast("diff=go - stop", columns).contrast);
    contrasts.push_back(readContrast("both=go; stop", columns).contrast); // no single estimate: not mapped
    contrasts.push_back(readContrast("mean=0.5*go + 0.5*stop", columns).contrast);

    for (const double rho : {0.0, 0.4}) {
        SCOPED_TRACE("rho " + std::to_string(rho));
        EfficiencyOptions efficiency;
        efficiency.ar1 = rho;
        const RobustnessResult result = robustnessMap(values, conditions, options, design, contrasts, efficiency);
        ASSERT_TRUE(result.ok()) << result.error;
        const RobustnessMap &map = result.map;
        ASSERT_EQ(map.delays.size(), kRobustnessSteps);
        ASSERT_EQ(map.dispersions.size(), kRobustnessSteps);
        EXPECT_DOUBLE_EQ(map.delays.front(), 3.0);
        EXPECT_DOUBLE_EQ(map.delays[4], 6.0);
        EXPECT_DOUBLE_EQ(map.delays.back(), 9.0);
        EXPECT_DOUBLE_EQ(map.dispersions.front(), 0.45);
        EXPECT_DOUBLE_EQ(map.dispersions.back(), 1.35);
        ASSERT_EQ(map.contrasts, (std::vector<std::string>{"go", "stop", "diff", "mean"}));
        EXPECT_EQ(map.truths, (std::vector<double>{1.0, 1.0, 0.0, 1.0}));

        std::size_t compared = 0;
        for (const auto &[row, column] : {std::pair{0, 0}, {0, 8}, {8, 0}, {8, 8}, {4, 4}, {2, 6}}) {
            SCOPED_TRACE("cell " + std::to_string(row) + ", " + std::to_string(column));
            ParameterValues truth = values;
            truth[parameterIndex(Parameter::ResponseDelay)] = map.delays[column];
            truth[parameterIndex(Parameter::ResponseDispersion)] = map.dispersions[row];
            DesignOptions truthOptions = options;
            truthOptions.derivatives = false;
            const DesignBuild build = buildDesignMatrix(truth, conditions, truthOptions);
            if (!build.ok()) {
                // A narrow, late response ends past the kernel with less area
                // than the undershoot: no design, and no cell.
                for (std::size_t k = 0; k < map.contrasts.size(); ++k)
                    EXPECT_FALSE(map.estimates[k][row * kRobustnessSteps + column]) << build.error;
                continue;
            }
            ++compared;
            const DesignMatrix &trueDesign = build.matrix;
            const EfficiencyResult direct = designEfficiency(design, tr, mains, contrasts, efficiency, &trueDesign);
            ASSERT_TRUE(direct.ok()) << direct.error;
            std::size_t k = 0;
            for (const ContrastFigures &figures : direct.report.contrasts) {
                if (!figures.estimate) continue;
                const std::optional<double> estimate = map.estimates[k][row * kRobustnessSteps + column];
                ASSERT_TRUE(estimate) << figures.name;
                EXPECT_NEAR(*estimate, *figures.estimate, 1e-9 * std::max(1.0, std::abs(*figures.estimate)))
                    << figures.name;
                if (map.truths[k] != 0.0)
                    EXPECT_DOUBLE_EQ(*map.ratio(k, row, column), *estimate / map.truths[k]);
                else
                    EXPECT_FALSE(map.ratio(k, row, column)) << "a truth of 0 has no ratio";
                ++k;
            }
            if (row == 4 && column == 4) {
                EXPECT_NEAR(*map.ratio(0, row, column), 1.0, 1e-9);
                EXPECT_NEAR(*map.estimates[2][row * kRobustnessSteps + column], 0.0, 1e-9);
            }
        }
        EXPECT_GE(compared, 4u);
        // A later peak than the model's loses amplitude; the map is not flat.
        EXPECT_LT(*map.ratio(0, 4, 8), 0.95);
    }

    // An HRF the grid cannot make (a negative response delay) leaves its cell
    // empty rather than a NaN.
    ParameterValues early = values;
    early[parameterIndex(Parameter::ResponseDelay)] = 1.0;
    const DesignMatrix earlyDesign = designOf(conditions, tr, volumes, true, &early);
    const RobustnessResult edge = robustnessMap(early, conditions, options, earlyDesign, contrasts, {});
    ASSERT_TRUE(edge.ok()) << edge.error;
    for (std::size_t column = 0; column < kRobustnessSteps; ++column)
        EXPECT_EQ(edge.map.estimates[0][column].has_value(), edge.map.delays[column] > 0.0)
            << edge.map.delays[column];

    // The model's refusals are the map's.
    DesignMatrix silent = design;
    std::fill(silent.columns[0].values.begin(), silent.columns[0].values.end(), 0.0);
    const RobustnessResult refused = robustnessMap(values, conditions, options, silent, contrasts, {});
    EXPECT_NE(refused.error.find("is 0 at every volume"), std::string::npos) << refused.error;
}

namespace {

// Two runs of different lengths, the second without "stop", as a session.
struct TwoRunSession {
    double tr = 1.5;
    ParameterValues values = withTr(1.5);
    DesignOptions options;
    std::vector<SessionRunEvents> runs;
    std::vector<std::size_t> lengths{90, 70};
    DesignMatrix design; // the session's regressors, without its constants

    TwoRunSession() {
        runs.push_back({"run-1", randomConditions(11, 90 * tr), 90});
        std::vector<DesignCondition> second = randomConditions(12, 70 * tr);
        second.resize(1); // go alone
        runs.push_back({"run-2", second, 70});
        const DesignResult session = computeSession(values, runs, options);
        EXPECT_TRUE(session.ok()) << session.error;
        design = session.matrix;
        design.columns.resize(design.columns.size() - runs.size());
    }
};

} // namespace

// A session's model has each run's drifts (the drift model's for the run
// alone, 0 elsewhere) and a constant per run, and its noise correlated only
// within a run: the figures against M = Xᵀ V⁻¹ X with that X built by the test
// and V block-diagonal, built and inverted whole. One run given as a session
// gives the one-run figures. A run too short for its drifts, and runs whose
// volumes are not the design's, are refused.
TEST(DesignEfficiency, ASessionHasEachRunsDriftsConstantAndNoise) {
    const TwoRunSession session;
    const DesignMatrix &design = session.design;
    const std::size_t volumes = design.times.size();
    ASSERT_EQ(volumes, 160u);
    const std::vector<std::string> columns = names(design);
    ASSERT_EQ(columns, (std::vector<std::string>{"go", "stop"}));
    const std::vector<std::string> mains{"go", "stop"};
    std::vector<Contrast> contrasts = conditionContrasts(columns, mains);
    contrasts.push_back(readContrast("diff=go - stop", columns).contrast);

    for (const DriftModel drift : {DriftModel::Spm, DriftModel::Afni, DriftModel::None}) {
        for (const double rho : {0.0, 0.4}) {
            SCOPED_TRACE(std::string(driftModelName(drift)) + " rho " + std::to_string(rho));
            EfficiencyOptions options;
            options.drift.model = drift;
            options.ar1 = rho;
            const EfficiencyResult result =
                designEfficiency(design, session.tr, mains, contrasts, options, &design, session.lengths);
            ASSERT_TRUE(result.ok()) << result.error;

            // X: the regressors, each run's drifts in its rows, each run's constant.
            std::vector<std::vector<double>> pieces;
            std::vector<std::string> expected = columns;
            for (const DesignColumn &column : design.columns) pieces.push_back(column.values);
            std::vector<std::vector<double>> constants;
            std::size_t start = 0;
            for (std::size_t r = 0; r < 2; ++r) {
                const std::size_t n = session.lengths[r];
                const DriftColumns own = driftColumns(options.drift, n, session.tr);
                for (std::size_t k = 0; k < own.names.size(); ++k) {
                    std::vector<double> &column = pieces.emplace_back(volumes, 0.0);
                    for (std::size_t i = 0; i < n; ++i) column[start + i] = own.columns[k][i];
                    expected.push_back("run" + std::to_string(r + 1) + "_" + own.names[k]);
                }
                std::vector<double> &constant = constants.emplace_back(volumes, 0.0);
                for (std::size_t i = 0; i < n; ++i) constant[start + i] = 1.0;
                start += n;
            }
            for (std::size_t r = 0; r < 2; ++r) {
                pieces.push_back(constants[r]);
                expected.push_back("run" + std::to_string(r + 1) + "_constant");
            }
            EXPECT_EQ(result.report.columns, expected);
            const auto n = static_cast<Eigen::Index>(volumes);
            MatrixXd x(n, static_cast<Eigen::Index>(pieces.size()));
            for (std::size_t j = 0; j < pieces.size(); ++j)
                x.col(static_cast<Eigen::Index>(j)) = Eigen::Map<const VectorXd>(pieces[j].data(), n);
            MatrixXd v = MatrixXd::Zero(n, n);
            for (Eigen::Index i = 0; i < n; ++i)
                for (Eigen::Index j = 0; j < n; ++j)
                    if ((i < 90) == (j < 90)) v(i, j) = std::pow(rho, std::abs(i - j));
            const MatrixXd vInverseX = v.ldlt().solve(x);
            const MatrixXd m = x.transpose() * vInverseX;
            const MatrixXd mInverse = m.ldlt().solve(MatrixXd::Identity(m.rows(), m.cols()));
            ASSERT_EQ(result.report.contrasts.size(), contrasts.size());
            for (std::size_t k = 0; k < contrasts.size(); ++k) {
                VectorXd c = VectorXd::Zero(x.cols());
                for (std::size_t j = 0; j < columns.size(); ++j) c(static_cast<Eigen::Index>(j)) = contrasts[k].rows[0][j];
                const ContrastFigures &figures = result.report.contrasts[k];
                EXPECT_LT(relative(figures.variance, c.dot(mInverse * c)), 1e-9) << figures.name;
                // The true HRF is the model's: the estimate is the truth.
                EXPECT_NEAR(*figures.estimate, *figures.truth, 1e-9) << figures.name;
            }
        }
    }

    // One run given as a session is the one-run model, its constant renamed.
    const DesignMatrix one = designOf(session.runs[0].conditions, session.tr, 90, false);
    const std::vector<std::size_t> alone{90};
    for (const double rho : {0.0, 0.4}) {
        EfficiencyOptions options;
        options.ar1 = rho;
        const EfficiencyResult plain = designEfficiency(one, session.tr, mains, contrasts, options);
        const EfficiencyResult single = designEfficiency(one, session.tr, mains, contrasts, options, nullptr, alone);
        ASSERT_TRUE(plain.ok() && single.ok()) << plain.error << single.error;
        EXPECT_EQ(single.report.columns.back(), "run1_constant");
        EXPECT_EQ(single.report.driftColumns.front(), "run1_drift_1");
        for (std::size_t k = 0; k < contrasts.size(); ++k)
            EXPECT_LT(relative(single.report.contrasts[k].variance, plain.report.contrasts[k].variance), 1e-12);
    }

    EfficiencyOptions afni;
    afni.drift.model = DriftModel::Afni;
    afni.drift.polort = 80;
    const std::vector<std::size_t> wrong{90, 60};
    const struct {
        EfficiencyOptions options;
        std::span<const std::size_t> runs;
        const char *error;
    } refused[] = {
        {afni, session.lengths, "run 2 has 70 volumes: too few for its drifts and its constant"},
        {{}, wrong, "the runs' volumes are not the design's"},
    };
    for (const auto &c : refused)
        EXPECT_EQ(designEfficiency(design, session.tr, mains, contrasts, c.options, nullptr, c.runs).error, c.error);
}

// A session's robustness map: each cell against designEfficiency given the
// session built whole (each run computed alone) with that cell's HRF as the
// true one. The model's own HRF gives back the truth, which data made from all
// the session's events as one run (a response running over into the next
// run) would not.
TEST(RobustnessMap, ASessionsRunsKeepTheirOwnResponses) {
    const TwoRunSession session;
    const std::vector<std::string> columns = names(session.design);
    const std::vector<std::string> mains{"go", "stop"};
    const std::vector<Contrast> contrasts = conditionContrasts(columns, mains);
    EfficiencyOptions efficiency;
    efficiency.ar1 = 0.3;
    const RobustnessResult result = sessionRobustnessMap(session.values, session.runs, session.options, session.design,
                                                         contrasts, efficiency);
    ASSERT_TRUE(result.ok()) << result.error;
    const RobustnessMap &map = result.map;
    for (const auto &[row, column] : {std::pair{4, 4}, {2, 6}, {6, 1}}) {
        SCOPED_TRACE("cell " + std::to_string(row) + ", " + std::to_string(column));
        ParameterValues truth = session.values;
        truth[parameterIndex(Parameter::ResponseDelay)] = map.delays[column];
        truth[parameterIndex(Parameter::ResponseDispersion)] = map.dispersions[row];
        const DesignResult trueSession = computeSession(truth, session.runs, session.options);
        ASSERT_TRUE(trueSession.ok()) << trueSession.error;
        const EfficiencyResult direct = designEfficiency(session.design, session.tr, mains, contrasts, efficiency,
                                                         &trueSession.matrix, session.lengths);
        ASSERT_TRUE(direct.ok()) << direct.error;
        for (std::size_t k = 0; k < contrasts.size(); ++k) {
            const std::optional<double> estimate = map.estimates[k][row * kRobustnessSteps + column];
            ASSERT_TRUE(estimate);
            EXPECT_NEAR(*estimate, *direct.report.contrasts[k].estimate, 1e-9) << map.contrasts[k];
        }
    }
    EXPECT_NEAR(*map.ratio(0, 4, 4), 1.0, 1e-9);

    // The same events read as one run of the session's length carry run 1's
    // last responses into run 2's first volumes: the truth is not given back.
    const std::vector<DesignCondition> asOne = sessionConditions(session.runs, session.tr);
    DesignOptions whole = session.options;
    whole.volumes = session.design.times.size();
    const DesignBuild oneRun = buildDesignMatrix(session.values, asOne, whole);
    ASSERT_TRUE(oneRun.ok()) << oneRun.error;
    const EfficiencyResult runOver = designEfficiency(session.design, session.tr, mains, contrasts, efficiency,
                                                      &oneRun.matrix, session.lengths);
    ASSERT_TRUE(runOver.ok()) << runOver.error;
    EXPECT_GT(std::abs(*runOver.report.contrasts[0].estimate - 1.0), 1e-6);
}
