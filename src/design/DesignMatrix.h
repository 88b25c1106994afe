#pragma once

#include "design/DesignEvent.h"
#include "design/HrfKernels.h"
#include "design/RegressorKernel.h"
#include "model/Parameter.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What each condition's events are convolved with: the model's HRF (with its
// derivatives when asked), or nilearn's finite impulse response, one box of a
// TR per delay.
enum class DesignBasis { Hrf, Fir };

// The most delays a FIR basis may have, and the largest delay, in volumes.
inline constexpr std::size_t kMaxFirDelays = 1000;
inline constexpr int kMaxFirDelay = 100'000;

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
    // Keeps regressors that are not finite numbers (where the HRF is not)
    // rather than refusing the design.
    bool allowNonFinite = false;
    DesignBasis basis = DesignBasis::Hrf;
    // For the FIR basis: the delays in volumes, one column "<condition>_delay_<d>"
    // each, in this order (nilearn's default is the one delay 0). Each box has
    // area 1 (height 1/TR, nilearn's kernel) when the scale is by area, height
    // 1 when it is none. Its columns are never orthogonalised, as in nilearn.
    std::vector<int> firDelays{0};
    // Parametric modulators (DesignCondition::modulators), for the HRF basis
    // only. Each modulator's values are mean-centred within the condition
    // (SPM's and FSL's default) unless centreModulators is false. Each
    // modulator gets the condition's kernels (the HRF, and the derivatives
    // when asked), in the order main, its derivatives, then each modulator
    // and its derivatives. With orthogonaliseModulators, every column of the
    // condition is made orthogonal to the ones before it over the volumes (SPM's
    // serial Gram–Schmidt within a trial type, so a modulator keeps only what
    // the main regressor does not explain); without it, only each group's
    // derivatives are, as `orthogonalise` says.
    bool centreModulators = true;
    bool orthogonaliseModulators = true;

    friend bool operator==(const DesignOptions &, const DesignOptions &) = default;
};

// The largest run a design is computed for.
inline constexpr std::size_t kMaxDesignVolumes = 1'000'000;
// What defaultVolumeCount gives at most, for a run no design could have: far
// beyond kMaxDesignVolumes, yet exact in a double and safe to add to.
inline constexpr std::size_t kMaxCountedVolumes = std::size_t{1} << 52;

// The name of the exports' first column, the volumes' times; no regressor may
// take it.
inline constexpr std::string_view kDesignTimeColumn = "time";

// One regressor at every volume.
struct DesignColumn {
    // "<condition>", "<condition>_derivative", "<condition>_dispersion", a
    // modulator's "<condition>_x_<modulator>" (with the same suffixes).
    std::string name;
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
    // (its modulators' too) that its columns are (so that curves between the volumes can be combined
    // the same way); empty when the columns are raw.
    std::vector<Combination> combinations;

    bool ok() const { return error.empty(); }
};

// The repetition time a design is sampled with: the model's TR is a single-
// precision number, and the design takes the decimal it is written as (the
// double nearest its shortest text), so that a TR of 0.7 gives the volumes
// n × 0.7 as nilearn's np.arange(n) * t_r does, not n × 0.699999988079071. A
// TR that is no single-precision number (a double from elsewhere) is used as
// it is.
double designRepetitionTime(double tr);

// The sample times (n + sliceTimeReference) · TR, each computed from n.
std::vector<double> volumeTimes(double tr, std::size_t volumes, double sliceTimeReference);

// Enough volumes to hold the last event's end and the kernel after it (at
// least 1): the run length a design gets when none is given. When the events
// need more than kMaxDesignVolumes the count is still given (up to
// kMaxCountedVolumes), and buildDesignMatrix refuses it: a run cut short
// would lose the later events without a word.
std::size_t defaultVolumeCount(std::span<const DesignCondition> conditions, double tr, double kernelLength);

// One line naming the events that add nothing to any regressor of a run of
// `volumes` (from 0 to volumes × TR): those that start at its end or later,
// and those whose response (the kernel after the event's end) is over before
// it starts. Empty when every event lies in the run.
std::string eventsOutsideRun(std::span<const DesignCondition> conditions, double tr, double kernelLength,
                             std::size_t volumes);

// The modulator's column name of a condition: SPM's "go×rt^1" as a name every
// package can take.
std::string modulatorColumnName(const std::string &condition, const std::string &modulator);

// The events of a condition with their amplitudes replaced by the modulator's
// values, mean-centred over the condition's events when `centre` is true.
std::vector<DesignEvent> modulatedEvents(const DesignCondition &condition, const DesignModulator &modulator,
                                         bool centre);

// The column names of a condition, in the matrix's order.
std::vector<std::string> designColumnNames(std::span<const DesignCondition> conditions, bool derivatives);
std::vector<std::string> designColumnNames(std::span<const DesignCondition> conditions, const DesignOptions &options);

// How long after an event's end it reaches the regressors: the model's kernel
// length for the HRF basis, the last FIR window's end for FIR.
double designKernelLength(const ParameterValues &values, const DesignOptions &options);

// The exact regressors of every condition for the model's parameters (the TR,
// as designRepetitionTime reads it, and kernel length among them), or their
// FIR columns. Refused: a TR that is not positive and finite, a slice-timing
// reference outside [0, 1), no volumes or more than kMaxDesignVolumes, two
// regressors of one name or one named as the time column (the exports could
// not tell them apart), a scale by area where the area is not positive, and
// with the FIR basis derivatives, no delays, more than kMaxFirDelays, or a
// delay below 0, above kMaxFirDelay or given twice; modulators with the FIR
// basis, a modulator without a value for each event, and modulators
// orthogonalised while the derivatives are kept raw (no package builds that).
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
