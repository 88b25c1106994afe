#include "io/DesignJob.h"

#include "io/DesignExport.h"
#include "io/EventSet.h"
#include "io/MessageText.h"

DesignJobResult runDesignJob(const ParameterValues &values, const DesignJob &job) {
    using Status = DesignJobResult::Status;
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
    const QString problem = writeDesign(build.matrix, job.format, job.exportPath);
    if (!problem.isEmpty()) return {Status::WriteFailed, problem, events.value().notes};
    return {Status::Written, {}, events.value().notes};
}
