/*
 * Turns event timings, read from files or made by a generator, into a design matrix and writes it,
 * or writes the events alone. For a matrix, control runs from runDesignJob through readDesignJob,
 * which gathers events and confounds, to designOfConditions, which builds the regressors; confound
 * columns go on last. Until the write, a problem travels as text in the error field of
 * DesignJobInput, where an empty string means success. Notes pile up along the way and are handed
 * back with failures too, so callers can show them in either case.
 */
#include "io/DesignJob.h"

#include "io/Confounds.h"
#include "io/DesignExport.h"
#include "io/EventSet.h"
#include "io/EventWriter.h"
#include "io/MessageText.h"
#include "io/OutputFile.h"

#include <QIODevice>

#include <algorithm>
#include <string>

// Works on its own copy of the conditions: constant modulators are removed first, so the default
// volume count, the matrix and the check for events outside the run all see the same reduced list.
DesignJobInput designOfConditions(const ParameterValues &values, std::vector<DesignCondition> conditions,
                                  const DesignOptions &options, std::optional<std::size_t> volumes) {
    DesignJobInput input;
    input.conditions = std::move(conditions);
    input.options = options;
    // A modulator with one value for all of a condition's events (a condition
    // of one event) is 0 once centred or orthogonalised: a column that only
    // makes the design singular. It is left out, and the user told.
    for (DesignCondition &condition : input.conditions)
        std::erase_if(condition.modulators, [&](const DesignModulator &modulator) {
            // The comparison is exact, so {2, 2, 2} is constant and {2, 2, 2.001} is not. The test
            // for an empty list is needed because all_of is true of an empty range.
            const bool constant =
                !modulator.values.empty() &&
                std::all_of(modulator.values.begin(), modulator.values.end(),
                            [&](double value) { return value == modulator.values.front(); });
            // Without centring or orthogonalising, a constant modulator is kept. With centring,
            // {2, 2, 2} has mean 2 and becomes {0, 0, 0}, which is the column being avoided.
            if (!constant || !(options.centreModulators || options.orthogonaliseModulators)) return false;
            input.notes << QStringLiteral("the modulator \"%1\" has one value for every event of \"%2\", so its "
                                          "regressor would be 0: left out")
                               .arg(QString::fromStdString(modulator.name), QString::fromStdString(condition.name));
            return true;
        });
    const double kernelLength = designKernelLength(values, options);
    // Any count already in the caller's options is overwritten here. The argument of value_or is
    // evaluated even when a count was given, so defaultVolumeCount runs either way.
    input.options.volumes = volumes.value_or(
        defaultVolumeCount(input.conditions, values[parameterIndex(Parameter::Tr)], kernelLength));
    DesignBuild build = buildDesignMatrix(values, input.conditions, input.options);
    if (!build.ok()) {
        // The early return still carries the conditions, the options and the notes on dropped
        // modulators; only the matrix is left empty.
        input.error = oneLineMessage(QStringLiteral("cannot make the design: %1").arg(QString::fromStdString(build.error)));
        return input;
    }
    input.matrix = std::move(build.matrix);
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    // Events outside the run give a note and not an error, so the design stays usable. The check
    // needs the settled volume count, which is why it reads input.options and not the parameter.
    const std::string outside = eventsOutsideRun(input.conditions, tr, kernelLength, input.options.volumes);
    if (!outside.empty()) input.notes << oneLineMessage(QString::fromStdString(outside));
    return input;
}

namespace {

DesignJobInput refusal(const QString &error) {
    DesignJobInput input;
    input.error = error;
    return input;
}

// The confounds' columns after the regressors; they may take no regressor's
// name, nor the time column's.
QString appendConfounds(DesignMatrix &matrix, ConfoundTable confounds, const QString &path) {
    // Each name is checked against the matrix as it grows, so two confounds sharing a name are
    // refused as well. After a refusal the earlier confounds are already in the matrix, so the
    // caller must treat it as unusable.
    for (DesignColumn &column : confounds.columns) {
        const bool taken = column.name == kDesignTimeColumn ||
                           std::any_of(matrix.columns.begin(), matrix.columns.end(),
                                       [&](const DesignColumn &c) { return c.name == column.name; });
        if (taken)
            return QStringLiteral("%1: the confound \"%2\" has the name of a column of the design already; rename it")
                .arg(path, QString::fromStdString(column.name));
        matrix.columns.push_back(std::move(column));
    }
    return {};
}

} // namespace

Outcome<EventSet> readJobEvents(const DesignJob &job) {
    // A generator takes precedence: when one is set, the event paths and read options are not
    // looked at.
    if (!job.generator) return readEventFiles(job.eventPaths, job.read);
    GeneratedDesign generated = generateDesign(*job.generator);
    if (!generated.ok())
        return Outcome<EventSet>::failure(QStringLiteral("--generate=%1: %2")
                                              .arg(QString::fromStdString(generatorText(*job.generator)),
                                                   QString::fromStdString(generated.error)));
    EventSet set;
    // A generated design is a set of exactly one condition, with no notes.
    set.conditions.push_back(std::move(generated.condition));
    return Outcome<EventSet>::success(std::move(set));
}

DesignJobInput readDesignJob(const ParameterValues &values, const DesignJob &job) {
    const Outcome<EventSet> events = readJobEvents(job);
    if (!events.ok()) return refusal(events.error());
    // Starts as the count the job asks for and may be filled from the confounds table below; if it
    // is still empty, designOfConditions works out a default.
    std::optional<std::size_t> volumes = job.volumes;
    std::optional<ConfoundTable> confounds;
    if (!job.confoundsPath.isEmpty()) {
        Outcome<ConfoundTable> table = readConfounds(job.confoundsPath, job.confoundPatterns);
        if (!table.ok()) return refusal(table.error());
        // Both counts must agree when both are known: 200 volumes asked for with a table of 198
        // rows is refused, while the same table with no count given makes a run of 198.
        if (volumes && *volumes != table.value().rows)
            return refusal(QStringLiteral("%1: %2 rows of confounds for a run of %3 volumes; a confounds table has one "
                                          "row per volume")
                               .arg(job.confoundsPath)
                               .arg(table.value().rows)
                               .arg(*volumes));
        volumes = table.value().rows;
        confounds = std::move(table.value());
    }
    DesignJobInput input = designOfConditions(values, events.value().conditions, job.design, volumes);
    // Joined before the error test so that a failed design still reports how its files were read;
    // the files' notes come first.
    input.notes = events.value().notes + input.notes;
    if (!input.error.isEmpty() || !confounds) return input;
    // Taken out now because the table is moved into appendConfounds on the next line.
    const std::size_t filled = confounds->filledColumns;
    if (const QString problem = appendConfounds(input.matrix, std::move(*confounds), job.confoundsPath);
        !problem.isEmpty()) {
        input.error = problem;
        return input;
    }
    if (filled > 0)
        input.notes << QStringLiteral("%1: the n/a of the first rows of %2 %3 written as 0")
                           .arg(job.confoundsPath)
                           .arg(filled)
                           .arg(filled == 1 ? QStringLiteral("column") : QStringLiteral("columns"));
    return input;
}

DesignJobResult runDesignJob(const ParameterValues &values, const DesignJob &job) {
    using Status = DesignJobResult::Status;
    const bool toStandardOutput = job.exportPath == QLatin1String(kStandardOutputPath);
    // Tested before anything is read, so an impossible destination is refused without touching the
    // input files.
    if (toStandardOutput && job.format == SampleFormat::Fsl)
        return {Status::BadInput,
                QStringLiteral("--export-design: FSL's design is a folder of files, one per regressor; give a folder, "
                               "not - (the standard output takes csv, tsv or 1d)"),
                {}};
    DesignJobInput input = readDesignJob(values, job);
    if (!input.error.isEmpty()) return {Status::BadInput, input.error, input.notes};
    // "-" is the standard output, as for every other export of the command line.
    const QString problem =
        toStandardOutput ? writeOutput(job.exportPath,
                                       [&](QIODevice &device) {
                                           const std::string text = designText(input.matrix, job.format);
                                           // A short write or the -1 of a failed one differs from
                                           // the text's size, and so counts as a failure.
                                           return device.write(text.data(), qint64(text.size())) ==
                                                  qint64(text.size());
                                       })
                         : writeDesign(input.matrix, job.format, job.exportPath);
    if (!problem.isEmpty()) return {Status::WriteFailed, problem, input.notes};
    return {Status::Written, {}, input.notes};
}

DesignJobResult saveJobEvents(const DesignJob &job) {
    using Status = DesignJobResult::Status;
    // Only the events are needed here: no parameters, confounds or matrix take part.
    const Outcome<EventSet> events = readJobEvents(job);
    if (!events.ok()) return {Status::BadInput, events.error(), {}};
    const EventFormat format = job.saveEventsFormat.value_or(EventFormat::Bids);
    const std::vector<DesignCondition> &conditions = events.value().conditions;
    // Asked before writing, so events that do not suit the format come back as BadInput, and
    // WriteFailed is left for the write itself.
    if (const QString problem = eventsProblem(conditions, format); !problem.isEmpty())
        return {Status::BadInput, QStringLiteral("--save-events: cannot write %1: %2").arg(job.saveEventsPath, problem),
                events.value().notes};
    if (const QString problem = writeEvents(conditions, format, job.saveEventsPath); !problem.isEmpty())
        return {Status::WriteFailed, problem, events.value().notes};
    return {Status::Written, {}, events.value().notes};
}
