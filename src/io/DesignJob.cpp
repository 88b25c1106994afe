#include "io/DesignJob.h"

#include "io/DesignExport.h"
#include "io/EventSet.h"
#include "io/EventWriter.h"
#include "io/MessageText.h"
#include "io/OutputFile.h"

#include <QIODevice>

#include <string>

DesignJobInput designOfConditions(const ParameterValues &values, std::vector<DesignCondition> conditions,
                                  const DesignOptions &options, std::optional<std::size_t> volumes) {
    DesignJobInput input;
    input.conditions = std::move(conditions);
    input.options = options;
    const double kernelLength = designKernelLength(values, options);
    input.options.volumes = volumes.value_or(
        defaultVolumeCount(input.conditions, values[parameterIndex(Parameter::Tr)], kernelLength));
    DesignBuild build = buildDesignMatrix(values, input.conditions, input.options);
    if (!build.ok()) {
        input.error = oneLineMessage(QStringLiteral("cannot make the design: %1").arg(QString::fromStdString(build.error)));
        return input;
    }
    input.matrix = std::move(build.matrix);
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    const std::string outside = eventsOutsideRun(input.conditions, tr, kernelLength, input.options.volumes);
    if (!outside.empty()) input.notes << oneLineMessage(QString::fromStdString(outside));
    return input;
}

Outcome<EventSet> readJobEvents(const DesignJob &job) {
    if (!job.generator) return readEventFiles(job.eventPaths, job.read);
    GeneratedDesign generated = generateDesign(*job.generator);
    if (!generated.ok())
        return Outcome<EventSet>::failure(QStringLiteral("--generate=%1: %2")
                                              .arg(QString::fromStdString(generatorText(*job.generator)),
                                                   QString::fromStdString(generated.error)));
    EventSet set;
    set.conditions.push_back(std::move(generated.condition));
    return Outcome<EventSet>::success(std::move(set));
}

DesignJobInput readDesignJob(const ParameterValues &values, const DesignJob &job) {
    const Outcome<EventSet> events = readJobEvents(job);
    if (!events.ok()) {
        DesignJobInput input;
        input.error = events.error();
        return input;
    }
    DesignJobInput input = designOfConditions(values, events.value().conditions, job.design, job.volumes);
    input.notes = events.value().notes + input.notes;
    return input;
}

DesignJobResult runDesignJob(const ParameterValues &values, const DesignJob &job) {
    using Status = DesignJobResult::Status;
    const bool toStandardOutput = job.exportPath == QLatin1String(kStandardOutputPath);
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
                                           return device.write(text.data(), qint64(text.size())) ==
                                                  qint64(text.size());
                                       })
                         : writeDesign(input.matrix, job.format, job.exportPath);
    if (!problem.isEmpty()) return {Status::WriteFailed, problem, input.notes};
    return {Status::Written, {}, input.notes};
}

DesignJobResult saveJobEvents(const DesignJob &job) {
    using Status = DesignJobResult::Status;
    const Outcome<EventSet> events = readJobEvents(job);
    if (!events.ok()) return {Status::BadInput, events.error(), {}};
    const EventFormat format = job.saveEventsFormat.value_or(EventFormat::Bids);
    const std::vector<DesignCondition> &conditions = events.value().conditions;
    if (const QString problem = eventsProblem(conditions, format); !problem.isEmpty())
        return {Status::BadInput, QStringLiteral("--save-events: cannot write %1: %2").arg(job.saveEventsPath, problem),
                events.value().notes};
    if (const QString problem = writeEvents(conditions, format, job.saveEventsPath); !problem.isEmpty())
        return {Status::WriteFailed, problem, events.value().notes};
    return {Status::Written, {}, events.value().notes};
}
