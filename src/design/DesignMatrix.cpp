#include "design/DesignMatrix.h"

#include "design/ExactRegressor.h"
#include "design/FirRegressor.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr KernelKind kDerivativeKinds[] = {KernelKind::TimeDerivative, KernelKind::DispersionDerivative};
constexpr const char *kDerivativeSuffixes[] = {"_derivative", "_dispersion"};
constexpr const char *kColumnKinds[] = {"the condition", "the time derivative of", "the dispersion derivative of"};
// How many events outside the run a note names before it counts the rest.
constexpr std::size_t kNamedOutsideEvents = 3;

std::string quotedName(const std::string &name) { return "\"" + name + "\""; }

// What each regressor of designColumnNames is, in words, in the same order.
std::vector<std::string> columnOrigins(std::span<const DesignCondition> conditions, const DesignOptions &options) {
    std::vector<std::string> origins;
    for (const DesignCondition &condition : conditions) {
        if (options.basis == DesignBasis::Fir) {
            for (int delay : options.firDelays)
                origins.push_back("delay " + std::to_string(delay) + " of " + quotedName(condition.name));
            continue;
        }
        const std::size_t kinds = options.derivatives ? std::size(kColumnKinds) : 1;
        for (std::size_t k = 0; k < kinds; ++k)
            origins.push_back(std::string(kColumnKinds[k]) + " " + quotedName(condition.name));
        for (const DesignModulator &modulator : condition.modulators)
            for (std::size_t k = 0; k < kinds; ++k)
                origins.push_back(std::string(kColumnKinds[k]) + " " + quotedName(condition.name) + " modulated by " +
                                  quotedName(modulator.name));
    }
    return origins;
}

// A FIR basis nilearn would also build: its delays are whole volumes, each once.
std::string firError(std::span<const DesignCondition> conditions, const DesignOptions &options) {
    if (options.basis != DesignBasis::Fir) return {};
    if (std::any_of(conditions.begin(), conditions.end(),
                    [](const DesignCondition &condition) { return !condition.modulators.empty(); }))
        return "parametric modulators are for the HRF basis; the FIR basis has none";
    if (options.derivatives) return "the FIR basis has no derivatives";
    if (options.firDelays.empty()) return "the FIR basis needs at least one delay";
    if (options.firDelays.size() > kMaxFirDelays)
        return "the FIR basis may have at most " + std::to_string(kMaxFirDelays) + " delays";
    for (std::size_t i = 0; i < options.firDelays.size(); ++i) {
        const int delay = options.firDelays[i];
        if (delay < 0 || delay > kMaxFirDelay)
            return "the FIR delay " + std::to_string(delay) + " is not a whole number of volumes from 0 to " +
                   std::to_string(kMaxFirDelay);
        if (std::find(options.firDelays.begin(), options.firDelays.begin() + static_cast<std::ptrdiff_t>(i),
                      delay) != options.firDelays.begin() + static_cast<std::ptrdiff_t>(i))
            return "the FIR delay " + std::to_string(delay) + " is given twice";
    }
    return {};
}

// Two regressors of one name could not be told apart in any export (a CSV
// header names both, one FSL file is written over the other), nor can one
// that takes the time column's name.
std::string nameClashError(std::span<const DesignCondition> conditions, const DesignOptions &options,
                           const std::vector<std::string> &names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == kDesignTimeColumn)
            return columnOrigins(conditions, options)[i] + " would take the name of the time column; rename it";
        for (std::size_t j = 0; j < i; ++j)
            if (names[j] == names[i]) {
                const std::vector<std::string> origins = columnOrigins(conditions, options);
                return "two regressors would be named " + quotedName(names[i]) + ": " + origins[j] + " and " +
                       origins[i] + "; rename one";
            }
    }
    return {};
}

// Each modulator has a value for each event of its condition, and the
// orthogonalisation asked for is one a package builds: SPM orthogonalises a
// trial type's columns all together or each group's basis alone, never the
// modulators while the derivatives stay raw.
std::string modulatorError(std::span<const DesignCondition> conditions, const DesignOptions &options) {
    bool any = false;
    for (const DesignCondition &condition : conditions)
        for (const DesignModulator &modulator : condition.modulators) {
            any = true;
            if (modulator.values.size() != condition.events.size())
                return "the modulator " + quotedName(modulator.name) + " of " + quotedName(condition.name) + " has " +
                       std::to_string(modulator.values.size()) + " values for " +
                       std::to_string(condition.events.size()) + " events";
        }
    if (any && options.derivatives && !options.orthogonalise && options.orthogonaliseModulators)
        return "the modulators cannot be orthogonalised while the derivatives are kept raw; orthogonalise both or "
               "neither";
    return {};
}

double dot(const std::vector<double> &a, const std::vector<double> &b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

std::string optionsError(double tr, const DesignOptions &options) {
    if (!(tr > 0.0 && std::isfinite(tr))) return "the repetition time must be a positive number";
    if (!(options.sliceTimeReference >= 0.0 && options.sliceTimeReference < 1.0))
        return "the slice-timing reference must be at least 0 and less than 1";
    if (options.volumes == 0) return "the run must have at least one volume";
    if (options.volumes > kMaxDesignVolumes)
        return "the run would have " + std::to_string(options.volumes) + " volumes of " + formatNumber(tr) +
               " s, and a design may have at most " + std::to_string(kMaxDesignVolumes);
    return {};
}

// A model whose HRF is not a number somewhere (a dispersion of 0, a NaN
// parameter) gives regressors no analysis can use: refused, naming the first
// such value, rather than written as "nan".
std::string nonFiniteError(const std::vector<std::vector<double>> &columns, std::vector<std::string>::const_iterator name,
                           const std::vector<double> &times) {
    for (const std::vector<double> &column : columns) {
        const auto bad = std::find_if(column.begin(), column.end(), [](double v) { return !std::isfinite(v); });
        if (bad != column.end())
            return "the regressor \"" + *name + "\" is " + formatNumber(*bad) + " at " +
                   formatNumber(times[static_cast<std::size_t>(bad - column.begin())]) +
                   " s: the HRF is not a finite number there for these parameters";
        ++name;
    }
    return {};
}

} // namespace

double designRepetitionTime(double tr) {
    if (!(std::fabs(tr) <= static_cast<double>(std::numeric_limits<float>::max()))) return tr;
    const auto single = static_cast<float>(tr);
    if (static_cast<double>(single) != tr) return tr;
    const NumberRead<double> typed = readDouble(formatNumber(single));
    return typed.ok() ? typed.value : tr;
}

std::vector<double> volumeTimes(double tr, std::size_t volumes, double sliceTimeReference) {
    std::vector<double> times(volumes);
    for (std::size_t n = 0; n < volumes; ++n) times[n] = (static_cast<double>(n) + sliceTimeReference) * tr;
    return times;
}

std::size_t defaultVolumeCount(std::span<const DesignCondition> conditions, double tr, double kernelLength) {
    tr = designRepetitionTime(tr);
    double end = 0.0;
    for (const DesignCondition &condition : conditions)
        for (const DesignEvent &event : condition.events) end = std::max(end, event.onset + event.duration);
    const double volumes = std::ceil((end + kernelLength) / tr);
    // Written so that NaN fails the test: converting it would be undefined.
    if (!(volumes >= 1.0)) return 1;
    return volumes < static_cast<double>(kMaxCountedVolumes) ? static_cast<std::size_t>(volumes) : kMaxCountedVolumes;
}

std::string eventsOutsideRun(std::span<const DesignCondition> conditions, double tr, double kernelLength,
                             std::size_t volumes) {
    const double end = static_cast<double>(volumes) * tr;
    std::size_t count = 0;
    std::string named;
    for (const DesignCondition &condition : conditions)
        for (const DesignEvent &event : condition.events) {
            // An event reaches the times after its onset up to its end and the
            // kernel; the run's samples lie from 0 to before its end.
            if (!(event.onset >= end || event.onset + event.duration + kernelLength < 0.0)) continue;
            if (++count > kNamedOutsideEvents) continue;
            if (count > 1) named += ", ";
            named += quotedName(condition.name) + " at " + formatNumber(event.onset) + " s";
        }
    if (count == 0) return {};
    const bool one = count == 1;
    std::string note = std::to_string(count) + (one ? " event lies" : " events lie") + " outside the run (0 to " +
                       formatNumber(end) + " s) and " + (one ? "adds" : "add") + " nothing to the design: " + named;
    if (count > kNamedOutsideEvents) note += " and " + std::to_string(count - kNamedOutsideEvents) + " more";
    return note;
}

std::vector<std::string> designColumnNames(std::span<const DesignCondition> conditions, const DesignOptions &options) {
    if (options.basis == DesignBasis::Hrf) return designColumnNames(conditions, options.derivatives);
    // The FIR basis takes no modulators (buildDesignMatrix refuses them).
    std::vector<std::string> names;
    for (const DesignCondition &condition : conditions)
        for (int delay : options.firDelays) names.push_back(condition.name + "_delay_" + std::to_string(delay));
    return names;
}

double designKernelLength(const ParameterValues &values, const DesignOptions &options) {
    if (options.basis == DesignBasis::Hrf) return values[parameterIndex(Parameter::KernelLength)];
    const int last = options.firDelays.empty() ? 0 : *std::max_element(options.firDelays.begin(), options.firDelays.end());
    return (static_cast<double>(last) + 1.0) * designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
}

std::vector<std::string> designColumnNames(std::span<const DesignCondition> conditions, bool derivatives) {
    std::vector<std::string> names;
    const auto addGroup = [&](const std::string &name) {
        names.push_back(name);
        if (derivatives)
            for (const char *suffix : kDerivativeSuffixes) names.push_back(name + suffix);
    };
    for (const DesignCondition &condition : conditions) {
        addGroup(condition.name);
        for (const DesignModulator &modulator : condition.modulators)
            addGroup(modulatorColumnName(condition.name, modulator.name));
    }
    return names;
}

std::string modulatorColumnName(const std::string &condition, const std::string &modulator) {
    return condition + "_x_" + modulator;
}

std::vector<DesignEvent> modulatedEvents(const DesignCondition &condition, const DesignModulator &modulator,
                                         bool centre) {
    double mean = 0.0;
    if (centre && !modulator.values.empty()) {
        for (double value : modulator.values) mean += value;
        mean /= static_cast<double>(modulator.values.size());
    }
    std::vector<DesignEvent> events = condition.events;
    for (std::size_t i = 0; i < events.size() && i < modulator.values.size(); ++i)
        events[i].amplitude = modulator.values[i] - mean;
    return events;
}

DesignBuild buildDesignMatrix(const ParameterValues &values, std::span<const DesignCondition> conditions,
                              const DesignOptions &options) {
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    DesignBuild build;
    build.error = optionsError(tr, options);
    if (!build.ok()) return build;
    build.error = firError(conditions, options);
    if (!build.ok()) return build;
    build.error = modulatorError(conditions, options);
    if (!build.ok()) return build;
    const std::vector<std::string> names = designColumnNames(conditions, options);
    build.error = nameClashError(conditions, options, names);
    if (!build.ok()) return build;
    if (options.basis == DesignBasis::Fir) {
        build.matrix.times = volumeTimes(tr, options.volumes, options.sliceTimeReference);
        const double height = options.scale == HrfScale::Area ? 1.0 / tr : 1.0;
        auto name = names.begin();
        for (const DesignCondition &condition : conditions)
            for (int delay : options.firDelays) {
                std::vector<double> column(options.volumes, 0.0);
                addFirRegressor(condition.events, build.matrix.times, tr, delay, height, column);
                build.matrix.columns.push_back({*name++, std::move(column)});
            }
        return build;
    }

    DesignKernels kernels = designKernels(values, options);
    if (!kernels.error.empty()) return {{}, std::move(kernels.error), {}};

    DesignMatrix &matrix = build.matrix;
    matrix.times = volumeTimes(tr, options.volumes, options.sliceTimeReference);
    auto name = names.begin();
    const std::size_t perGroup = kernels.kernels.size();
    for (const DesignCondition &condition : conditions) {
        const std::size_t groups = 1 + condition.modulators.size();
        std::vector<std::vector<double>> columns(perGroup * groups, std::vector<double>(options.volumes, 0.0));
        const std::span<std::vector<double>> all(columns);
        addExactRegressors(kernels.kernels, condition.events, matrix.times, all.first(perGroup));
        for (std::size_t m = 0; m < condition.modulators.size(); ++m) {
            const std::vector<DesignEvent> events =
                modulatedEvents(condition, condition.modulators[m], options.centreModulators);
            addExactRegressors(kernels.kernels, events, matrix.times, all.subspan((m + 1) * perGroup, perGroup));
        }
        if (!options.allowNonFinite)
            if (std::string error = nonFiniteError(columns, name, matrix.times); !error.empty())
                return {{}, std::move(error), {}};
        if (options.orthogonaliseModulators && groups > 1) {
            build.combinations.push_back(orthogonaliseColumns(columns));
        } else if (options.orthogonalise) {
            // Each group (the main regressor, each modulator) with its own
            // derivatives only: the combination is block diagonal.
            Combination combination(columns.size(), std::vector<double>(columns.size(), 0.0));
            for (std::size_t g = 0; g < groups; ++g) {
                const Combination block = orthogonaliseColumns(all.subspan(g * perGroup, perGroup));
                for (std::size_t i = 0; i < perGroup; ++i)
                    for (std::size_t j = 0; j < perGroup; ++j) combination[g * perGroup + i][g * perGroup + j] = block[i][j];
            }
            build.combinations.push_back(std::move(combination));
        }
        for (std::vector<double> &column : columns) matrix.columns.push_back({*name++, std::move(column)});
    }
    return build;
}

DesignKernels designKernels(const ParameterValues &values, const DesignOptions &options) {
    std::vector<KernelKind> kinds{KernelKind::Hrf};
    if (options.derivatives) kinds.insert(kinds.end(), std::begin(kDerivativeKinds), std::end(kDerivativeKinds));
    DesignKernels kernels;
    for (KernelKind kind : kinds) {
        KernelBuild kernel = buildKernel(values, kind, options.scale);
        if (!kernel.kernel) return {{}, std::move(kernel.error)};
        kernels.kernels.push_back(std::move(*kernel.kernel));
    }
    return kernels;
}

Combination orthogonaliseColumns(std::span<std::vector<double>> columns) {
    Combination combination(columns.size(), std::vector<double>(columns.size(), 0.0));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::vector<double> &column = columns[i];
        std::vector<double> &weights = combination[i];
        weights[i] = 1.0;
        for (std::size_t j = 0; j < i; ++j) {
            const double norm = dot(columns[j], columns[j]);
            if (!(norm > 0.0)) continue;
            const double projection = dot(column, columns[j]) / norm;
            for (std::size_t k = 0; k < column.size(); ++k) column[k] -= projection * columns[j][k];
            for (std::size_t m = 0; m <= j; ++m) weights[m] -= projection * combination[j][m];
        }
    }
    return combination;
}

void combineColumns(const Combination &combination, std::span<std::vector<double>> columns) {
    const std::vector<std::vector<double>> raw(columns.begin(), columns.end());
    for (std::size_t i = 0; i < columns.size(); ++i)
        for (std::size_t k = 0; k < columns[i].size(); ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j <= i; ++j) sum += combination[i][j] * raw[j][k];
            columns[i][k] = sum;
        }
}
