#pragma once

#include "design/DesignEvent.h"
#include "design/HrfKernels.h"
#include "design/RegressorKernel.h"
#include "model/Parameter.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// How a design is sampled and which regressors it has.
struct DesignOptions {
    // The number of volumes N; the samples are at (n + sliceTimeReference) · TR,
    // n = 0 … N − 1.
    std::size_t volumes = 0;
    // Where in each volume its sample is taken, in [0, 1): 0 the start of the
    // volume (nilearn's frame times, SPM's T0 = 1), 0.5 its middle (fMRIPrep's
    // slice-timing reference, FSL FEAT).
    double sliceTimeReference = 0.0;
    HrfScale scale = HrfScale::Area;
    // Adds each condition's time and dispersion derivative regressors.
    bool derivatives = false;
    // Gram–Schmidt over the volumes, per condition, in the order main, time,
    // dispersion (as nilearn does after sampling); false keeps them raw.
    bool orthogonalise = true;

    friend bool operator==(const DesignOptions &, const DesignOptions &) = default;
};

// The largest run a design is computed for.
inline constexpr std::size_t kMaxDesignVolumes = 1'000'000;

// One regressor at every volume.
struct DesignColumn {
    std::string name; // "<condition>", "<condition>_derivative", "<condition>_dispersion"
    std::vector<double> values;
};

struct DesignMatrix {
    std::vector<double> times; // seconds, one per volume
    std::vector<DesignColumn> columns;
};

// Columns as combinations of others: result[i] = Σ_{j ≤ i} combination[i][j] · column[j].
using Combination = std::vector<std::vector<double>>;

// A design matrix, or one line saying why there is none.
struct DesignBuild {
    DesignMatrix matrix;
    std::string error;
    // Per condition, when orthogonalised: the combination of its raw columns
    // that its columns are (so that curves between the volumes can be combined
    // the same way); empty when the columns are raw.
    std::vector<Combination> combinations;

    bool ok() const { return error.empty(); }
};

// The sample times (n + sliceTimeReference) · TR, each computed from n.
std::vector<double> volumeTimes(double tr, std::size_t volumes, double sliceTimeReference);

// Enough volumes to hold the last event's end and the kernel after it (at
// least 1): the run length a design gets when none is given.
std::size_t defaultVolumeCount(std::span<const DesignCondition> conditions, double tr, double kernelLength);

// The column names of a condition, in the matrix's order.
std::vector<std::string> designColumnNames(std::span<const DesignCondition> conditions, bool derivatives);

// The exact regressors of every condition for the model's parameters (the TR
// and kernel length among them). Refused: a TR that is not positive and finite,
// a slice-timing reference outside [0, 1), no volumes or more than
// kMaxDesignVolumes, and a scale by area where the area is not positive.
DesignBuild buildDesignMatrix(const ParameterValues &values, std::span<const DesignCondition> conditions,
                              const DesignOptions &options);

// The kernels of each condition's columns, in the matrix's order (the HRF,
// then with derivatives the time and dispersion derivatives), or the error.
struct DesignKernels {
    std::vector<RegressorKernel> kernels;
    std::string error;
};
DesignKernels designKernels(const ParameterValues &values, const DesignOptions &options);

// Makes each column orthogonal to the ones before it, in order (Gram–Schmidt,
// the projections on the already orthogonal columns subtracted one at a time),
// and returns the combination of the original columns that it amounts to. A
// column that is all 0 projects nothing out of the later ones. The
// combination, applied to the same columns sampled elsewhere (continuous
// curves), gives curves whose samples are the orthogonal columns.
Combination orthogonaliseColumns(std::span<std::vector<double>> columns);
void combineColumns(const Combination &combination, std::span<std::vector<double>> columns);
