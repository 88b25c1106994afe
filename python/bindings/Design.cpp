// Events and design matrices as --events … --export-design reads and builds
// them, and a design's figures as --efficiency prints them: the io, design
// and efficiency layers the command line calls, with the same messages.
#include "Core.h"

#include "design/DesignMatrix.h"
#include "efficiency/Contrast.h"
#include "efficiency/DesignEfficiency.h"
#include "efficiency/DriftModel.h"
#include "io/DesignJob.h"
#include "io/EventFile.h"
#include "io/EventParsers.h"
#include "io/EventSet.h"
#include "model/NumberText.h"

#include <pybind11/stl.h>

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace hrfplot_python {

namespace {

// The command line's bounds on --afni-run and --volumes.
constexpr long long kMaxAfniRun = 1'000'000;

std::vector<std::string> noteList(const QStringList &notes) {
    std::vector<std::string> list;
    for (const QString &note : notes) list.push_back(utf8(note));
    return list;
}

EventReadOptions readOptions(const std::optional<std::string> &format, long long afniRun) {
    EventReadOptions options;
    if (format) {
        options.format = eventFormatForName(*format);
        if (!options.format) throw py::value_error("unknown format '" + *format + "'; use bids, fsl or afni");
    }
    if (afniRun < 1 || afniRun > kMaxAfniRun)
        throw py::value_error("'" + std::to_string(afniRun) + "' is not a run number from 1");
    options.afniRun = static_cast<int>(afniRun);
    return options;
}

QStringList pathList(const std::vector<std::string> &paths) {
    QStringList list;
    for (const std::string &path : paths) list << QString::fromStdString(path);
    return list;
}

// A refusal of the files: OSError when one of them cannot be read at all
// (missing, a folder, no permission), ValueError when one is not events.
[[noreturn]] void refuseFiles(const std::vector<std::string> &paths, const QString &message) {
    for (const std::string &path : paths) {
        const QFileInfo info(QString::fromStdString(path));
        if (!info.exists() || !info.isFile() || !info.isReadable()) {
            PyErr_SetString(PyExc_OSError, utf8(message).c_str());
            throw py::error_already_set();
        }
    }
    throw py::value_error(utf8(message));
}

// Each condition's name and its events as three arrays.
py::list conditionTables(const std::vector<DesignCondition> &conditions) {
    py::list tables;
    for (const DesignCondition &condition : conditions) {
        std::vector<double> onsets, durations, amplitudes;
        for (const DesignEvent &event : condition.events) {
            onsets.push_back(event.onset);
            durations.push_back(event.duration);
            amplitudes.push_back(event.amplitude);
        }
        const auto rows = static_cast<py::ssize_t>(onsets.size());
        tables.append(py::make_tuple(condition.name, ownedArray<double, double>(std::move(onsets), {rows}),
                                     ownedArray<double, double>(std::move(durations), {rows}),
                                     ownedArray<double, double>(std::move(amplitudes), {rows})));
    }
    return tables;
}

// The events of the files, as --events reads them: OSError for a file that
// cannot be read, ValueError for one that is not events; the notes beside.
py::tuple readEvents(const std::vector<std::string> &paths, const std::optional<std::string> &format, long long afniRun) {
    const EventReadOptions options = readOptions(format, afniRun);
    std::optional<Outcome<EventSet>> events;
    {
        py::gil_scoped_release release;
        events.emplace(readEventFiles(pathList(paths), options));
    }
    if (!events->ok()) refuseFiles(paths, events->error());
    return py::make_tuple(conditionTables(events->value().conditions), noteList(events->value().notes));
}

// Conditions given as (name, onsets, durations, amplitudes), held to what the
// events readers accept: finite numbers within ±1e15, durations of 0 or more,
// no more events than a file may hold. `rows` names each event's row for the
// messages.
std::vector<DesignCondition> conditionsOf(const py::list &tables) {
    std::vector<DesignCondition> conditions;
    std::size_t count = 0;
    static constexpr const char *kNames[] = {"onset", "duration", "modulation"};
    for (const py::handle item : tables) {
        const auto table = item.cast<py::tuple>();
        DesignCondition condition;
        condition.name = table[0].cast<std::string>();
        std::vector<double> columns[3];
        for (int i = 0; i < 3; ++i)
            columns[i] = doubles(table[i + 1].cast<py::array_t<double, py::array::c_style | py::array::forcecast>>());
        const std::vector<long long> rows = table[4].cast<std::vector<long long>>();
        for (std::size_t e = 0; e < columns[0].size(); ++e) {
            for (int i = 0; i < 3; ++i) {
                const std::string text = formatNumber(columns[i][e]);
                const QString problem = eventNumberProblem(text);
                if (!problem.isEmpty())
                    throw py::value_error("row " + std::to_string(rows[e]) + ": the " + kNames[i] + " " + text + " " +
                                          utf8(problem));
            }
            if (columns[1][e] < 0.0)
                throw py::value_error("row " + std::to_string(rows[e]) + ": the duration " +
                                      formatNumber(columns[1][e]) + " is negative");
            if (++count > kMaxEventsPerFile)
                throw py::value_error("more than " + std::to_string(kMaxEventsPerFile) + " events");
            condition.events.push_back({columns[0][e], columns[1][e], columns[2][e]});
        }
        conditions.push_back(std::move(condition));
    }
    return conditions;
}

DesignOptions designOptions(double sliceTimeReference, bool derivatives, bool orthogonalise, const std::string &scale) {
    DesignOptions options;
    if (!(sliceTimeReference >= 0.0 && sliceTimeReference < 1.0))
        throw py::value_error("'" + formatNumber(sliceTimeReference) + "' is not a number from 0 to below 1");
    options.sliceTimeReference = sliceTimeReference;
    options.derivatives = derivatives;
    options.orthogonalise = orthogonalise;
    if (scale == "area") options.scale = HrfScale::Area;
    else if (scale == "none") options.scale = HrfScale::None;
    else throw py::value_error("'" + scale + "' is neither area nor none");
    return options;
}

std::optional<std::size_t> volumeCount(const std::optional<long long> &volumes) {
    if (!volumes) return std::nullopt;
    if (*volumes < 1 || *volumes > static_cast<long long>(kMaxDesignVolumes))
        throw py::value_error("'" + std::to_string(*volumes) + "' is not a whole number from 1 to " +
                              std::to_string(kMaxDesignVolumes));
    return static_cast<std::size_t>(*volumes);
}

// The design as (times, column names, matrix of volumes × columns stored
// column by column, condition names, the repetition time, notes).
py::tuple designTuple(DesignJobInput input) {
    if (!input.error.isEmpty()) throw py::value_error(utf8(input.error));
    DesignMatrix &matrix = input.matrix;
    const auto rows = static_cast<py::ssize_t>(matrix.times.size());
    const auto columns = static_cast<py::ssize_t>(matrix.columns.size());
    std::vector<double> values;
    values.reserve(matrix.times.size() * matrix.columns.size());
    std::vector<std::string> names;
    for (DesignColumn &column : matrix.columns) {
        values.insert(values.end(), column.values.begin(), column.values.end());
        std::vector<double>().swap(column.values);
        names.push_back(column.name);
    }
    std::vector<std::string> conditions;
    for (const DesignCondition &condition : input.conditions) conditions.push_back(condition.name);
    return py::make_tuple(ownedArray<double, double>(std::move(matrix.times), {rows}), names,
                          ownedArray<double, double>(std::move(values), {rows, columns}, true), conditions,
                          noteList(input.notes));
}

py::tuple designOfFiles(const std::vector<double> &values, const std::vector<std::string> &paths,
                        const std::optional<std::string> &format, long long afniRun,
                        const std::optional<long long> &volumes, double sliceTimeReference, bool derivatives,
                        bool orthogonalise, const std::string &scale) {
    DesignJob job;
    job.eventPaths = pathList(paths);
    job.read = readOptions(format, afniRun);
    job.volumes = volumeCount(volumes);
    job.design = designOptions(sliceTimeReference, derivatives, orthogonalise, scale);
    const ParameterValues parameters = parameterValues(modelOf(values));
    DesignJobInput input;
    {
        py::gil_scoped_release release;
        input = readDesignJob(parameters, job);
    }
    if (!input.error.isEmpty() && input.conditions.empty()) refuseFiles(paths, input.error);
    return designTuple(std::move(input));
}

py::tuple designOfTables(const std::vector<double> &values, const py::list &tables,
                         const std::optional<long long> &volumes, double sliceTimeReference, bool derivatives,
                         bool orthogonalise, const std::string &scale) {
    std::vector<DesignCondition> conditions = conditionsOf(tables);
    if (conditions.empty()) throw py::value_error("no events");
    const DesignOptions options = designOptions(sliceTimeReference, derivatives, orthogonalise, scale);
    const std::optional<std::size_t> count = volumeCount(volumes);
    const ParameterValues parameters = parameterValues(modelOf(values));
    DesignJobInput input;
    {
        py::gil_scoped_release release;
        input = designOfConditions(parameters, std::move(conditions), options, count);
    }
    return designTuple(std::move(input));
}

double repetitionTime(const std::vector<double> &values) {
    return designRepetitionTime(modelOf(values).tr());
}

// --efficiency's JSON for a design given as its columns; the messages are the
// command line's, after the option they belong to.
std::string efficiency(const py::array_t<double, py::array::f_style | py::array::forcecast> &matrix,
                       const std::vector<std::string> &names, const std::vector<std::string> &mains, double tr,
                       const std::vector<std::string> &contrastTexts, const std::string &drift,
                       const std::optional<double> &highPass, const std::optional<long long> &polort, double ar1) {
    if (matrix.ndim() != 2 || static_cast<std::size_t>(matrix.shape(1)) != names.size())
        throw py::value_error("the design's columns and their names do not match");
    EfficiencyOptions options;
    const std::optional<DriftModel> model = driftModelNamed(drift);
    if (!model) throw py::value_error("--drift: unknown drift model '" + drift + "'; use spm, nilearn, afni or none");
    options.drift.model = *model;
    if (highPass) {
        if (!std::isfinite(*highPass) || !(*highPass > 0.0))
            throw py::value_error("--high-pass: '" + formatNumber(*highPass) + "' is not a positive number of seconds");
        if (*model != DriftModel::Spm && *model != DriftModel::Nilearn)
            throw py::value_error("--high-pass is for the cosine drifts: give --drift=spm or --drift=nilearn");
        options.drift.highPassSeconds = *highPass;
    }
    if (polort) {
        if (*polort < 0 || *polort > 1000)
            throw py::value_error("--polort: '" + std::to_string(*polort) + "' is not a whole number from 0 to 1000");
        if (*model != DriftModel::Afni) throw py::value_error("--polort is for AFNI's drifts: give --drift=afni");
        options.drift.polort = static_cast<int>(*polort);
    }
    if (!(ar1 >= 0.0 && ar1 < 1.0))
        throw py::value_error("--ar1: '" + formatNumber(ar1) + "' is not a number from 0 to below 1");
    options.ar1 = ar1;
    DesignMatrix design;
    const auto rows = static_cast<std::size_t>(matrix.shape(0));
    design.times = volumeTimes(tr, rows, 0.0);
    for (std::size_t c = 0; c < names.size(); ++c) {
        const double *column = matrix.data() + c * rows;
        design.columns.push_back({names[c], {column, column + rows}});
    }
    std::vector<Contrast> contrasts;
    for (const std::string &text : contrastTexts) {
        const ContrastRead read = readContrast(text, names);
        if (!read.ok()) throw py::value_error("--contrast=" + text + ": " + read.error);
        contrasts.push_back(read.contrast);
    }
    if (contrastTexts.empty()) contrasts = conditionContrasts(names, mains);
    std::optional<EfficiencyResult> result;
    {
        py::gil_scoped_release release;
        result.emplace(designEfficiency(design, tr, mains, contrasts, options));
    }
    if (!result->ok()) throw py::value_error("--efficiency: " + result->error);
    return efficiencyJson(result->report);
}

} // namespace

void bindDesign(py::module_ &module) {
    module.def("read_events", &readEvents, py::arg("paths"), py::arg("format"), py::arg("afni_run"),
               "The events of the files as --events reads them: a list of (condition, onsets, durations, "
               "amplitudes), and the notes the command line prints.");
    module.def("design_of_files", &designOfFiles, py::arg("values"), py::arg("paths"), py::arg("format"),
               py::arg("afni_run"), py::arg("volumes"), py::arg("slice_time_ref"), py::arg("derivatives"),
               py::arg("orthogonalise"), py::arg("hrf_scale"),
               "What --events … --export-design builds: (times, names, matrix, conditions, notes).");
    module.def("design_of_tables", &designOfTables, py::arg("values"), py::arg("tables"), py::arg("volumes"),
               py::arg("slice_time_ref"), py::arg("derivatives"), py::arg("orthogonalise"), py::arg("hrf_scale"),
               "The same design for conditions given as (name, onsets, durations, amplitudes, rows).");
    module.def("repetition_time", &repetitionTime, py::arg("values"),
               "The repetition time a design is sampled with (the decimal the TR is written as).");
    module.def("efficiency", &efficiency, py::arg("matrix"), py::arg("names"), py::arg("mains"), py::arg("tr"),
               py::arg("contrasts"), py::arg("drift"), py::arg("high_pass"), py::arg("polort"), py::arg("ar1"),
               "What --efficiency prints for the design, as JSON text.");
}

} // namespace hrfplot_python
