#include "io/DesignJob.h"

#include "io/DesignExport.h"
#include "io/EventSet.h"
#include "io/MessageText.h"
#include "io/OutputFile.h"

#include <QIODevice>

#include <string>

DesignJobResult runDesignJob(const ParameterValues &values, const DesignJob &job) {
    using Status = DesignJobResult::Status;
    const bool toStandardOutput = job.exportPath == QLatin1String(kStandardOutputPath);
    if (toStandardOutput && job.format == SampleFormat::Fsl)
        return {Status::BadInput,
                QStringLiteral("--export-design: FSL's design is a folder of files, one per regressor; give a folder, "
                               "not - (the standard output takes csv, tsv or 1d)"),
                {}};
    const Outcome<EventSet> events = readEventFiles(job.eventPaths, job.read);
    if (!events.ok()) return {Status::BadInput, events.error(), {}};
    DesignOptions options = job.design;
    options.volumes = job.volumes.value_or(defaultVolumeCount(events.value().conditions,
                                                              values[parameterIndex(Parameter::Tr)],
                                                              values[parameterIndex(Parameter::KernelLength)]));
    const DesignBuild build = buildDesignMatrix(values, events.value().conditions, options);
    if (!build.ok())
        return {Status::BadInput, oneLineMessage(QStringLiteral("cannot make the design: %1").arg(QString::fromStdString(build.error))),
                events.value().notes};
    // "-" is the standard output, as for every other export of the command line.
    const QString problem =
        toStandardOutput ? writeOutput(job.exportPath,
                                       [&](QIODevice &device) {
                                           const std::string text = designText(build.matrix, job.format);
                                           return device.write(text.data(), qint64(text.size())) ==
                                                  qint64(text.size());
                                       })
                         : writeDesign(build.matrix, job.format, job.exportPath);
    if (!problem.isEmpty()) return {Status::WriteFailed, problem, events.value().notes};
    QStringList notes = events.value().notes;
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    const std::string outside = eventsOutsideRun(events.value().conditions, tr,
                                                 values[parameterIndex(Parameter::KernelLength)], options.volumes);
    if (!outside.empty()) notes << oneLineMessage(QString::fromStdString(outside));
    return {Status::Written, {}, notes};
}
