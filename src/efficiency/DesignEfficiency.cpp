#include "efficiency/DesignEfficiency.h"

#include "design/ConcatenatedDesign.h"
#include "model/JsonObject.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

constexpr char kConstantName[] = "constant";
// Columns whose scaled singular values span more than this are taken as
// dependent: beyond it the inverse has no correct digits left to report.
constexpr double kMaxConditionNumber = 1e12;

std::string quoted(const std::string &name) { return "'" + name + "'"; }

// Where each run's rows start (one run: row 0). A session's noise is each
// run's own: its correlation does not reach across a run's start, as SPM
// estimates the non-sphericity of a concatenated session's runs apart.
std::vector<bool> runStarts(Eigen::Index rows, std::span<const std::size_t> runs) {
    std::vector<bool> starts(static_cast<std::size_t>(rows), false);
    std::size_t start = 0;
    if (rows > 0) starts[0] = true;
    for (const std::size_t run : runs) {
        if (start < starts.size()) starts[start] = true;
        start += run;
    }
    return starts;
}

// The whitening of AR(1) noise with unit variance (Prais–Winsten), run by
// run: its rows are independent with unit variance, so LᵀL = V⁻¹ and
// M = (LX)ᵀ(LX).
MatrixXd whitened(const MatrixXd &x, double rho, const std::vector<bool> &starts) {
    if (rho == 0.0) return x;
    MatrixXd w(x.rows(), x.cols());
    const double scale = 1.0 / std::sqrt(1.0 - rho * rho);
    for (Eigen::Index i = 0; i < x.rows(); ++i) {
        if (starts[static_cast<std::size_t>(i)])
            w.row(i) = x.row(i);
        else
            w.row(i) = (x.row(i) - rho * x.row(i - 1)) * scale;
    }
    return w;
}

// Lᵀ u for the whitening L above: what weights on whitened data are on the
// data itself.
VectorXd whitenedTranspose(const VectorXd &u, double rho, const std::vector<bool> &starts) {
    if (rho == 0.0) return u;
    const double scale = 1.0 / std::sqrt(1.0 - rho * rho);
    const Eigen::Index n = u.size();
    VectorXd v(n);
    for (Eigen::Index j = 0; j < n; ++j) {
        const double own = starts[static_cast<std::size_t>(j)] ? u(j) : u(j) * scale;
        v(j) = j + 1 < n && !starts[static_cast<std::size_t>(j + 1)] ? own - rho * scale * u(j + 1) : own;
    }
    return v;
}

// Σᵢ (vᵢ − v̄)².
double centredSquares(const VectorXd &v) { return (v.array() - v.mean()).square().sum(); }

// The inverse of AᵀA from A's QR, without forming AᵀA (which would square
// the condition number).
MatrixXd inverseOfGram(const MatrixXd &a) {
    const Eigen::HouseholderQR<MatrixXd> qr(a);
    const Eigen::Index p = a.cols();
    const MatrixXd r = qr.matrixQR().topRows(p).triangularView<Eigen::Upper>();
    const MatrixXd rInverse = r.triangularView<Eigen::Upper>().solve(MatrixXd::Identity(p, p));
    return rInverse * rInverse.transpose();
}

// Why the columns cannot all be estimated, or empty.
std::string dependence(const MatrixXd &x, const std::vector<std::string> &names, double &conditionNumber) {
    for (Eigen::Index j = 0; j < x.cols(); ++j)
        if (x.col(j).norm() == 0.0)
            return "the regressor " + quoted(names[static_cast<std::size_t>(j)]) +
                   " is 0 at every volume (no event of it reaches the run)";
    MatrixXd scaled = x;
    for (Eigen::Index j = 0; j < x.cols(); ++j) scaled.col(j) /= x.col(j).norm();
    const Eigen::JacobiSVD<MatrixXd> svd(scaled);
    const VectorXd &singular = svd.singularValues();
    conditionNumber = singular(0) / singular(singular.size() - 1);
    if (std::isfinite(conditionNumber) && conditionNumber <= kMaxConditionNumber) return {};
    // The column pivoting leaves the dependent ones last.
    const Eigen::ColPivHouseholderQR<MatrixXd> qr(scaled);
    const Eigen::Index last = qr.colsPermutation().indices()(x.cols() - 1);
    return "the regressor " + quoted(names[static_cast<std::size_t>(last)]) +
           " is a combination of the other columns (the design cannot separate them)";
}

// X, whitened, and its inverse Gram matrices: what every figure is made of.
struct Model {
    MatrixXd x;
    MatrixXd xw;           // L X, with LᵀL = V⁻¹
    MatrixXd mInverse;     // (Xᵀ V⁻¹ X)⁻¹
    MatrixXd plainInverse; // (Xᵀ X)⁻¹
    std::vector<std::string> columns;
    std::vector<std::string> driftColumns;
    double conditionNumber = 0.0;
    std::vector<bool> starts; // runStarts
};

// The drifts and constants beside a design's columns: the drift model's
// columns over all volumes and one constant, or, for a session's runs, each
// run's drifts and constant in its own rows (0 in the others').
struct Nuisance {
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
    std::vector<std::string> driftNames;
};

// The nuisance columns of a design of `volumes` rows, or why there are none.
std::string nuisanceOf(std::size_t volumes, double tr, const DriftOptions &drift, std::span<const std::size_t> runs,
                       Nuisance &nuisance) {
    if (runs.empty()) {
        DriftColumns drifts = driftColumns(drift, volumes, tr);
        nuisance.driftNames = drifts.names;
        nuisance.names = std::move(drifts.names);
        nuisance.columns = std::move(drifts.columns);
        nuisance.names.emplace_back(kConstantName);
        nuisance.columns.emplace_back(volumes, 1.0);
        return {};
    }
    std::size_t total = 0;
    for (const std::size_t run : runs) total += run;
    if (total != volumes) return "the runs' volumes are not the design's";
    std::size_t start = 0;
    std::vector<std::vector<double>> constants;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        // Each run's drifts as the drift model makes them for the run alone.
        if (driftCount(drift, runs[r], tr) + 1 > runs[r])
            return "run " + std::to_string(r + 1) + " has " + std::to_string(runs[r]) +
                   " volumes: too few for its drifts and its constant";
        DriftColumns drifts = driftColumns(drift, runs[r], tr);
        for (std::size_t k = 0; k < drifts.names.size(); ++k) {
            std::vector<double> &column = nuisance.columns.emplace_back(volumes, 0.0);
            std::copy(drifts.columns[k].begin(), drifts.columns[k].end(),
                      column.begin() + static_cast<std::ptrdiff_t>(start));
            nuisance.names.push_back(runDriftName(r + 1, drifts.names[k]));
        }
        std::vector<double> &constant = constants.emplace_back(volumes, 0.0);
        std::fill_n(constant.begin() + static_cast<std::ptrdiff_t>(start), runs[r], 1.0);
        start += runs[r];
    }
    nuisance.driftNames = nuisance.names;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        nuisance.names.push_back(runConstantName(r + 1));
        nuisance.columns.push_back(std::move(constants[r]));
    }
    return {};
}

// The model of a design, or why it cannot be estimated.
std::string buildModel(const DesignMatrix &design, double tr, const EfficiencyOptions &options,
                       std::span<const std::size_t> runs, Model &model) {
    if (!(options.ar1 >= 0.0 && options.ar1 < 1.0)) return "the AR(1) coefficient must be at least 0 and below 1";
    if (std::string problem = driftProblem(options.drift); !problem.empty()) return problem;
    const std::size_t volumes = design.times.size();
    const std::size_t designCount = design.columns.size();
    if (designCount == 0) return "the design has no regressors";
    if (runs.empty()) {
        const std::size_t driftCountNeeded = driftCount(options.drift, volumes, tr);
        const std::size_t total = designCount + driftCountNeeded + 1;
        if (total > volumes)
            return "the model has " + std::to_string(total) + " columns (" + std::to_string(designCount) +
                   " regressors, " + std::to_string(driftCountNeeded) + " drifts and the constant) but the run only " +
                   std::to_string(volumes) + (volumes == 1 ? " volume" : " volumes");
    }
    Nuisance nuisance;
    if (std::string problem = nuisanceOf(volumes, tr, options.drift, runs, nuisance); !problem.empty()) return problem;
    const std::size_t total = designCount + nuisance.columns.size();
    if (total > volumes)
        return "the model has " + std::to_string(total) + " columns (" + std::to_string(designCount) +
               " regressors, the runs' drifts and constants) but the session only " + std::to_string(volumes) +
               " volumes";

    const auto rows = static_cast<Eigen::Index>(volumes);
    MatrixXd &x = model.x;
    x.resize(rows, static_cast<Eigen::Index>(total));
    for (std::size_t j = 0; j < designCount; ++j) {
        if (design.columns[j].values.size() != volumes) return "a regressor's length is not the run's";
        x.col(static_cast<Eigen::Index>(j)) = Eigen::Map<const VectorXd>(design.columns[j].values.data(), rows);
        model.columns.push_back(design.columns[j].name);
    }
    for (std::size_t k = 0; k < nuisance.columns.size(); ++k) {
        x.col(static_cast<Eigen::Index>(designCount + k)) = Eigen::Map<const VectorXd>(nuisance.columns[k].data(), rows);
        model.columns.push_back(nuisance.names[k]);
    }
    for (std::size_t j = 0; j < model.columns.size(); ++j)
        if (std::count(model.columns.begin(), model.columns.end(), model.columns[j]) > 1)
            return "two columns of the model are named " + quoted(model.columns[j]) + "; rename the condition";
    model.driftColumns = std::move(nuisance.driftNames);

    if (std::string problem = dependence(x, model.columns, model.conditionNumber); !problem.empty()) return problem;

    model.starts = runStarts(rows, runs);
    model.xw = whitened(x, options.ar1, model.starts);
    model.mInverse = inverseOfGram(model.xw);
    // The plain (unwhitened) inverse for the VIFs, which describe the
    // regressors themselves, not the noise.
    model.plainInverse = options.ar1 == 0.0 ? model.mInverse : inverseOfGram(x);
    return {};
}

// A contrast's rows as a matrix over every column of the model, or why not.
std::string contrastMatrix(const Contrast &contrast, std::size_t designCount, Eigen::Index columns, MatrixXd &c) {
    c = MatrixXd::Zero(static_cast<Eigen::Index>(contrast.rows.size()), columns);
    for (std::size_t r = 0; r < contrast.rows.size(); ++r) {
        if (contrast.rows[r].size() != designCount)
            return "the contrast " + quoted(contrast.name) + " does not weigh the design's columns";
        for (std::size_t j = 0; j < designCount; ++j)
            c(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(j)) = contrast.rows[r][j];
    }
    if (c.rows() == 0) return "the contrast " + quoted(contrast.name) + " has no rows";
    return {};
}

// Every condition's main column at amplitude 1: the weights whose sum with a
// contrast's row is its truth.
VectorXd amplitudes(const std::vector<std::string> &columns, std::span<const std::string> mainColumns) {
    VectorXd weights = VectorXd::Zero(static_cast<Eigen::Index>(columns.size()));
    for (const std::string &main : mainColumns) {
        const auto at = std::find(columns.begin(), columns.end(), main);
        if (at != columns.end()) weights(at - columns.begin()) = 1.0;
    }
    return weights;
}

} // namespace

EfficiencyResult designEfficiency(const DesignMatrix &design, double tr, std::span<const std::string> mainColumns,
                                  std::span<const Contrast> contrasts, const EfficiencyOptions &options,
                                  const DesignMatrix *trueDesign, std::span<const std::size_t> runs) {
    EfficiencyResult result;
    EfficiencyReport &report = result.report;
    const auto refuse = [&](std::string why) {
        result.error = std::move(why);
        return result;
    };
    Model model;
    if (std::string problem = buildModel(design, tr, options, runs, model); !problem.empty()) return refuse(problem);
    const std::size_t volumes = design.times.size();
    const std::size_t designCount = design.columns.size();
    const auto rows = static_cast<Eigen::Index>(volumes);
    const MatrixXd &x = model.x;
    const MatrixXd &xw = model.xw;
    const MatrixXd &mInverse = model.mInverse;
    const MatrixXd &plainInverse = model.plainInverse;
    report.columns = model.columns;
    report.drift = options.drift.model;
    report.driftColumns = model.driftColumns;
    report.ar1 = options.ar1;
    report.conditionNumber = model.conditionNumber;


    for (std::size_t j = 0; j < designCount; ++j) {
        const auto col = static_cast<Eigen::Index>(j);
        report.regressors.push_back({design.columns[j].name, plainInverse(col, col) * centredSquares(x.col(col))});
    }

    // The expected data under the true HRF: every condition's main column at amplitude 1.
    std::optional<VectorXd> trueData;
    const VectorXd truthWeights = amplitudes(report.columns, mainColumns);
    if (trueDesign) {
        if (trueDesign->times.size() != volumes) return refuse("the true HRF's design has another run length");
        VectorXd data = VectorXd::Zero(rows);
        for (const std::string &main : mainColumns) {
            const auto column = std::find_if(trueDesign->columns.begin(), trueDesign->columns.end(),
                                             [&](const DesignColumn &c) { return c.name == main; });
            if (column == trueDesign->columns.end()) return refuse("the true HRF's design lacks " + quoted(main));
            data += Eigen::Map<const VectorXd>(column->values.data(), rows);
        }
        trueData = std::move(data);
    }
    // M⁻¹ Xᵀ V⁻¹ y: the estimate the model expects for the true data.
    std::optional<VectorXd> expected;
    if (trueData) expected = mInverse * (xw.transpose() * whitened(*trueData, options.ar1, model.starts));

    for (const Contrast &contrast : contrasts) {
        ContrastFigures figures;
        figures.name = contrast.name;
        figures.rows = contrast.rows.size();
        MatrixXd c;
        if (std::string problem = contrastMatrix(contrast, designCount, x.cols(), c); !problem.empty())
            return refuse(problem);
        figures.variance = (c * mInverse * c.transpose()).trace();
        figures.efficiency = 1.0 / figures.variance;
        if (c.rows() == 1) {
            const VectorXd row = c.row(0).transpose();
            figures.nsd = std::sqrt(figures.variance);
            // The contrast's VIF: that of its effective regressor
            // e = X_c Q cᵀ / (c Q cᵀ), Q = (X_cᵀ X_c)⁻¹, over the columns it weighs.
            std::vector<Eigen::Index> weighed;
            for (Eigen::Index j = 0; j < row.size(); ++j)
                if (row(j) != 0.0) weighed.push_back(j);
            MatrixXd xc(rows, static_cast<Eigen::Index>(weighed.size()));
            VectorXd cc(static_cast<Eigen::Index>(weighed.size()));
            for (std::size_t k = 0; k < weighed.size(); ++k) {
                xc.col(static_cast<Eigen::Index>(k)) = x.col(weighed[k]);
                cc(static_cast<Eigen::Index>(k)) = row(weighed[k]);
            }
            const MatrixXd q = inverseOfGram(xc);
            const VectorXd qc = q * cc;
            const VectorXd effective = xc * qc / cc.dot(qc);
            figures.vif = row.dot(plainInverse * row) * centredSquares(effective);
            if (expected) {
                figures.estimate = row.dot(*expected);
                figures.truth = row.dot(truthWeights);
            }
        }
        report.contrasts.push_back(std::move(figures));
    }

    const MatrixXd designPart = x.leftCols(static_cast<Eigen::Index>(designCount));
    const MatrixXd centred = designPart.rowwise() - designPart.colwise().mean();
    const VectorXd spread = centred.colwise().norm();
    const MatrixXd correlation = (centred.transpose() * centred).array() / (spread * spread.transpose()).array();
    report.correlations.assign(designCount, std::vector<double>(designCount));
    for (std::size_t i = 0; i < designCount; ++i)
        for (std::size_t j = 0; j < designCount; ++j)
            report.correlations[i][j] = correlation(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
    return result;
}

EstimatorsResult contrastEstimators(const DesignMatrix &design, double tr, std::span<const std::string> mainColumns,
                                    std::span<const Contrast> contrasts, const EfficiencyOptions &options,
                                    std::span<const std::size_t> runs) {
    EstimatorsResult result;
    Model model;
    if (std::string problem = buildModel(design, tr, options, runs, model); !problem.empty()) {
        result.error = std::move(problem);
        return result;
    }
    const VectorXd truthWeights = amplitudes(model.columns, mainColumns);
    for (const Contrast &contrast : contrasts) {
        MatrixXd c;
        if (std::string problem = contrastMatrix(contrast, design.columns.size(), model.x.cols(), c);
            !problem.empty()) {
            result.error = std::move(problem);
            return result;
        }
        if (c.rows() != 1) continue;
        const VectorXd row = c.row(0).transpose();
        // c M⁻¹ (LX)ᵀ (L y) = (Lᵀ (LX) M⁻¹ cᵀ)·y.
        const VectorXd weights = whitenedTranspose(model.xw * (model.mInverse * row), options.ar1, model.starts);
        result.estimators.push_back(
            {contrast.name, std::vector<double>(weights.data(), weights.data() + weights.size()), row.dot(truthWeights)});
    }
    return result;
}
