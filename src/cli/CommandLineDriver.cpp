#include "cli/CommandLineDriver.h"

#include "conventions/PackageText.h"
#include "front/RequestedModel.h"
#include "efficiency/Contrast.h"
#include "design/ConcatenatedDesign.h"
#include "io/BidsSession.h"
#include "efficiency/DesignEfficiency.h"
#include "efficiency/DriftModel.h"
#include "io/DesignExport.h"
#include "io/DesignJob.h"
#include "front/CurveFitRun.h"
#include "io/CurveFile.h"
#include "io/FileText.h"
#include "io/MessageText.h"
#include "io/OutputFile.h"
#include "io/ParameterFile.h"
#include "io/SampleExport.h"
#include "model/HrfDerivatives.h"
#include "model/NumberText.h"
#include "model/SamplingNotice.h"

#include <QDir>
#include <QFileDevice>
#include <QIODevice>
#include <QLocale>
#include <QTextStream>

#include <cmath>

namespace {

using Request = CommandLineRequest;

// Counts read the same everywhere ("1,048,576"), whatever the user's locale,
// as in the window's status bar.
QString countText(std::int64_t count) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(count); }

// Prints on the standard output's stream and flushes it: a write or a flush
// that fails (a full disk, a closed pipe) is reported with the system's
// reason, since the output a script waits for is then lost.
int print(QTextStream &out, QTextStream &err, const QString &text) {
    out << text;
    out.flush();
    if (out.status() == QTextStream::Ok) return kExitSuccess;
    const auto *file = qobject_cast<const QFileDevice *>(out.device());
    const QString reason = file && !file->errorString().isEmpty() ? file->errorString() : QStringLiteral("the write failed");
    reportError(err, QStringLiteral("cannot write to %1: %2").arg(QLatin1String(kStandardOutputName), reason));
    return kExitWriteFailed;
}

// What the window's status bar says of the samples of a model: why there
// are none, or why they draw no proper curve; nothing when all is well.
std::optional<QString> samplingProblem(const HRF &model, const std::vector<ResponseSample> &samples) {
    const std::optional<std::string> notice = samplingNotice(model, samples);
    if (!notice) return std::nullopt;
    return QString::fromStdString(*notice);
}

// The request's parameters, with the notes on what --from did not set, or
// the reason there are none, said on err.
Outcome<HRF> parametersReported(const CommandLineRequest &request, QTextStream &err) {
    QStringList notes;
    Outcome<HRF> parameters = requestedParameters(request, &notes);
    if (!parameters.ok()) reportError(err, parameters.error());
    for (const QString &note : notes) reportError(err, note);
    return parameters;
}

// An export with no samples at all writes nothing: a file with a header and
// no rows would pass for a result.
int exportSamples(const CommandLineRequest &request, const HRF &parameters, QTextStream &err) {
    SampleExport exporter(parameters, *request.exportFormat);
    if (exporter.samples().empty()) {
        const QString reason =
            samplingProblem(exporter.samplingModel(), exporter.samples()).value_or(QStringLiteral("no samples"));
        reportError(err, QStringLiteral("--export: no samples to write: %1").arg(reason));
        return kExitUsage;
    }
    if (request.exportDerivatives) {
        SampledDerivatives derivatives = sampledDerivatives(exporter.samplingModel());
        exporter.addColumn({std::string(kTimeDerivativeColumn), std::move(derivatives.time)});
        exporter.addColumn({std::string(kDispersionDerivativeColumn), std::move(derivatives.dispersion)});
    }
    if (request.normalisation)
        if (const std::optional<std::string> refused = exporter.setNormalisation(*request.normalisation)) {
            reportError(err, QStringLiteral("--normalise=%1: %2").arg(request.normaliseName, QString::fromStdString(*refused)));
            return kExitUsage;
        }
    if (!request.allowNonFinite)
        if (const std::optional<std::string> bad = exporter.firstNonFiniteValue()) {
            reportError(err, QStringLiteral("--export: %1: the model is not a finite number there; "
                                            "--allow-nonfinite writes it all the same")
                                 .arg(QString::fromStdString(*bad)));
            return kExitUsage;
        }
    const QString error = writeOutput(request.exportPath, [&](QIODevice &device) { return exporter.writeTo(device); });
    if (!error.isEmpty()) {
        reportError(err, error);
        return kExitWriteFailed;
    }
    if (exporter.isTruncated())
        reportError(err, QStringLiteral("wrote the first %1 of %2 samples")
                             .arg(countText(static_cast<std::int64_t>(exporter.samples().size())),
                                  countText(exporter.requestedCount())));
    return kExitSuccess;
}

// The runs --bids chooses, their notes said on err; nothing, having said
// why, when the dataset is refused.
std::optional<std::vector<BidsRun>> reportedRuns(const DesignJob &job, QTextStream &err) {
    Outcome<std::vector<BidsRun>> runs = findBidsRuns(job.bidsPath, job.bids, job.bidsTr);
    if (!runs.ok()) {
        reportError(err, runs.error());
        return std::nullopt;
    }
    for (const BidsRun &run : runs.value())
        for (const QString &note : run.notes) reportError(err, note);
    return std::move(runs.value());
}

// --bids: every run chosen is found and its design made before any is
// written, so a refused run (its image, its events, its modulators) leaves
// nothing behind; then each run's design goes into the folder, with a line
// saying what it was made of.
int exportBidsDesigns(const DesignJob &job, const HRF &parameters, QTextStream &err) {
    const std::optional<std::vector<BidsRun>> runs = reportedRuns(job, err);
    if (!runs) return kExitUsage;
    if (const QString problem = bidsConfoundsProblem(job, runs->size()); !problem.isEmpty()) {
        reportError(err, problem);
        return kExitUsage;
    }
    std::vector<DesignJobInput> designs;
    for (const BidsRun &run : *runs) {
        DesignJobInput input = bidsRunDesign(parameterValues(parameters), job, run);
        for (const QString &note : input.notes) reportError(err, note);
        if (!input.error.isEmpty()) {
            reportError(err, QStringLiteral("run %1: %2").arg(run.name, input.error));
            return kExitUsage;
        }
        designs.push_back(std::move(input));
    }
    if (!QDir().mkpath(job.exportPath)) {
        reportError(err, QStringLiteral("cannot make the folder %1").arg(job.exportPath));
        return kExitWriteFailed;
    }
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const BidsRun &run = (*runs)[i];
        const QString path = QDir(job.exportPath).filePath(run.name + QStringLiteral("_design.tsv"));
        if (const QString problem = writeDesign(designs[i].matrix, SampleFormat::Tsv, path); !problem.isEmpty()) {
            reportError(err, QStringLiteral("run %1: %2").arg(run.name, problem));
            return kExitWriteFailed;
        }
        reportError(err, QStringLiteral("run %1: %2 volumes, TR %3 s -> %4")
                             .arg(run.name)
                             .arg(run.volumes)
                             .arg(QString::fromStdString(formatNumber(run.tr)), path));
    }
    return kExitSuccess;
}

// --concatenate: the runs found, checked, built and stacked as one session
// (readBidsSession, which the window's Open BIDS Run calls too), written as
// one TSV, with a line per run saying which rows and columns are its own. A
// run refused, runs of different TRs or drifts a run cannot hold leave
// nothing written.
int exportConcatenatedDesign(const DesignJob &job, const HRF &parameters, QTextStream &err) {
    const BidsSession session = readBidsSession(job, parameterValues(parameters));
    for (const QString &note : session.notes) reportError(err, note);
    if (!session.ok()) {
        reportError(err, session.option.isEmpty() ? session.error
                                                  : QStringLiteral("%1: %2").arg(session.option, session.error));
        return kExitUsage;
    }
    const std::vector<BidsRun> &runs = session.runs;
    const QString problem =
        Request::isStandardOutput(job.exportPath)
            ? writeOutput(job.exportPath,
                          [&](QIODevice &device) {
                              const std::string text = designText(session.matrix, SampleFormat::Tsv);
                              return device.write(text.data(), qint64(text.size())) == qint64(text.size());
                          })
            : writeDesign(session.matrix, SampleFormat::Tsv, job.exportPath);
    if (!problem.isEmpty()) {
        reportError(err, problem);
        return kExitWriteFailed;
    }
    std::size_t first = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t volumes = session.designs[r].matrix.times.size();
        reportError(err, QStringLiteral("run %1: %2 volumes, TR %3 s -> rows %4 to %5 of %6, its constant %7")
                             .arg(runs[r].name)
                             .arg(volumes)
                             .arg(QString::fromStdString(formatNumber(runs[r].tr)))
                             .arg(first + 1)
                             .arg(first + volumes)
                             .arg(job.exportPath, QString::fromStdString(runConstantName(r + 1))));
        first += volumes;
    }
    return kExitSuccess;
}

// A job's notes, and its reason when it failed; the exit status it ends with.
int reportJob(const DesignJobResult &result, QTextStream &err) {
    for (const QString &note : result.notes) reportError(err, note);
    switch (result.status) {
    case DesignJobResult::Status::Written: return kExitSuccess;
    case DesignJobResult::Status::BadInput: reportError(err, result.error); return kExitUsage;
    case DesignJobResult::Status::WriteFailed: reportError(err, result.error); return kExitWriteFailed;
    }
    return kExitUsage;
}

int exportDesign(const DesignJob &job, const HRF &parameters, QTextStream &err) {
    if (job.concatenate) return exportConcatenatedDesign(job, parameters, err);
    if (!job.bidsPath.isEmpty()) return exportBidsDesigns(job, parameters, err);
    return reportJob(runDesignJob(parameterValues(parameters), job), err);
}

// --save-events: the events as they were read or generated, before any design.
int saveEvents(const DesignJob &job, QTextStream &err) { return reportJob(saveJobEvents(job), err); }

// Without --contrast, a FIR design's one contrast per condition asks whether
// it has any response: a row per delay, as an F test over its columns would.
std::vector<Contrast> firContrasts(const std::vector<std::string> &columns, std::span<const DesignCondition> conditions,
                                   const std::vector<int> &delays) {
    std::vector<Contrast> contrasts;
    std::size_t column = 0;
    for (const DesignCondition &condition : conditions) {
        Contrast contrast{condition.name, {}};
        for (std::size_t d = 0; d < delays.size(); ++d, ++column) {
            std::vector<double> &row = contrast.rows.emplace_back(columns.size(), 0.0);
            row[column] = 1.0;
        }
        contrasts.push_back(std::move(contrast));
    }
    return contrasts;
}

// --efficiency: the figures of the design the job's events make, as JSON.
// Contrasts, a true HRF or a model that cannot be estimated are refused with
// exit 2 and the reason, never printed as NaN.
int printEfficiency(const DesignJob &job, const HRF &parameters, QTextStream &out, QTextStream &err) {
    const ParameterValues values = parameterValues(parameters);
    const DesignJobInput input = readDesignJob(values, job);
    for (const QString &note : input.notes) reportError(err, note);
    if (!input.error.isEmpty()) {
        reportError(err, input.error);
        return kExitUsage;
    }
    std::vector<std::string> columns, mains;
    for (const DesignColumn &column : input.matrix.columns) columns.push_back(column.name);
    for (const DesignCondition &condition : input.conditions) mains.push_back(condition.name);
    std::vector<Contrast> contrasts;
    for (const QString &text : job.contrasts) {
        const ContrastRead read = readContrast(text.toStdString(), columns);
        if (!read.ok()) {
            reportError(err, QStringLiteral("--contrast=%1: %2").arg(text, QString::fromStdString(read.error)));
            return kExitUsage;
        }
        contrasts.push_back(read.contrast);
    }
    if (job.contrasts.isEmpty()) contrasts = job.design.basis == DesignBasis::Fir
                                                 ? firContrasts(columns, input.conditions, job.design.firDelays)
                                                 : conditionContrasts(columns, mains);
    std::optional<DesignMatrix> trueDesign;
    if (!job.trueFrom.isEmpty()) {
        const PackageReading read = readPackageText(job.trueFrom.toStdString(), parameters);
        if (!read.model) {
            reportError(err, QStringLiteral("--true-from: %1").arg(QString::fromStdString(read.error)));
            return kExitUsage;
        }
        DesignBuild truth = buildDesignMatrix(parameterValues(*read.model), input.conditions, input.options);
        if (!truth.ok()) {
            reportError(err, QStringLiteral("--true-from: cannot make the design: %1").arg(QString::fromStdString(truth.error)));
            return kExitUsage;
        }
        trueDesign = std::move(truth.matrix);
    }
    const double tr = designRepetitionTime(values[parameterIndex(Parameter::Tr)]);
    const EfficiencyResult result = designEfficiency(input.matrix, tr, mains, contrasts, job.efficiencyOptions,
                                                     trueDesign ? &*trueDesign : nullptr);
    if (!result.ok()) {
        reportError(err, QStringLiteral("--efficiency: %1").arg(QString::fromStdString(result.error)));
        return kExitUsage;
    }
    return print(out, err, QString::fromStdString(efficiencyJson(result.report)) + '\n');
}

int exportPlot(const CommandLineRequest &request, const HRF &parameters, QTextStream &err,
               const PlotExporter &exporter) {
    if (!exporter) {
        reportError(err, QStringLiteral("--export-plot: this build cannot draw the plot"));
        return kExitUsage;
    }
    const int status = exporter(request, parameters, err);
    // An empty or broken plot is written all the same, as the window would
    // show it, with the status bar's word on it.
    if (status == kExitSuccess)
        if (const std::optional<QString> problem = samplingProblem(parameters, parameters.calculateHRF()))
            reportError(err, QStringLiteral("--export-plot: %1%2")
                                 .arg(parameters.sampleCount() == 0 ? QStringLiteral("the plot is empty: ") : QString(),
                                      *problem));
    return status;
}

// Each piece of work in turn; the first that fails ends the run. An export
// with nothing to write is refused before anything is written.
int runExports(const CommandLineRequest &request, QTextStream &out, QTextStream &err, const PlotExporter &plotter) {
    const Outcome<HRF> parameters = parametersReported(request, err);
    if (!parameters.ok()) return kExitUsage;
    const HRF &model = parameters.value();
    if (!request.exportPath.isEmpty())
        if (const int status = exportSamples(request, model, err); status != kExitSuccess) return status;
    if (!request.exportPlotPath.isEmpty())
        if (const int status = exportPlot(request, model, err, plotter); status != kExitSuccess) return status;
    if (request.design && !request.design->saveEventsPath.isEmpty())
        if (const int status = saveEvents(*request.design, err); status != kExitSuccess) return status;
    if (request.design && !request.design->exportPath.isEmpty())
        if (const int status = exportDesign(*request.design, model, err); status != kExitSuccess) return status;
    if (request.design && request.design->efficiency)
        return printEfficiency(*request.design, model, out, err);
    if (request.metrics)
        return print(out, err, QString::fromStdString(metricsText(model)));
    return kExitSuccess;
}

// The fit of the curve --fit names, as the program without Qt does it
// (CurveFitRun.h), once this one has read the file, or said why it cannot.
int runFit(const CommandLineRequest &request, QTextStream &out, QTextStream &err) {
    const Outcome<HRF> parameters = parametersReported(request, err);
    if (!parameters.ok()) return kExitUsage;
    const Outcome<QByteArray> bytes = readFileText(request.fitPath, kMaxCurveFileSize);
    if (!bytes.ok()) {
        reportError(err, bytes.error());
        return kExitUsage;
    }
    FitChoices choices{request.fitPath.toStdString(), std::nullopt, request.fitInterval, request.fitHeld};
    if (!request.fitColumn.isEmpty()) choices.column = request.fitColumn.toStdString();
    const FitAnswer answer = fitCurveText(
        choices, parameters.value(),
        std::string_view(bytes.value().constData(), static_cast<std::size_t>(bytes.value().size())));
    if (answer.refusal) {
        reportError(err, oneLineMessage(QString::fromStdString(*answer.refusal)));
        return answer.status();
    }
    for (const std::string &note : answer.notes) reportError(err, QString::fromStdString(note));
    if (const int status = print(out, err, QString::fromStdString(answer.json)); status != kExitSuccess)
        return status;
    if (answer.failure) reportError(err, QString::fromStdString(*answer.failure));
    return answer.status();
}

int printPackages(const CommandLineRequest &request, QTextStream &out, QTextStream &err) {
    const Outcome<HRF> parameters = parametersReported(request, err);
    if (!parameters.ok()) return kExitUsage;
    const PackagesText text = packagesText(request.asPackages, parameters.value());
    if (!text.error.empty()) {
        reportError(err, QString::fromStdString(text.error));
        return kExitUsage;
    }
    return print(out, err, QString::fromStdString(text.text));
}

} // namespace

void reportError(QTextStream &err, const QString &message) {
    err << kMessagePrefix << message << '\n';
    err.flush();
}

Outcome<HRF> requestedParameters(const CommandLineRequest &request, QStringList *notes) {
    HRF start;
    if (!request.parameterFile.isEmpty()) {
        Outcome<HRF> loaded = ParameterFile::read(request.parameterFile);
        if (!loaded.ok()) return loaded;
        start = loaded.value();
    }
    const ModelRequest given{request.parameters, request.preset, request.fromText.toStdString()};
    const RequestedModel requested = requestedModel(start, given);
    if (!requested.model) return Outcome<HRF>::failure(QString::fromStdString(requested.error));
    if (notes)
        for (const std::string &note : requested.notes) notes->append(QString::fromStdString(note));
    return Outcome<HRF>::success(*requested.model);
}

int runWithoutWindow(const CommandLineRequest &request, const CommandLine &commandLine, QTextStream &out,
                     QTextStream &err, const PlotExporter &exportPlot) {
    switch (request.action) {
    case CommandLineRequest::Action::ShowHelp:
        return print(out, err, commandLine.helpText());
    case CommandLineRequest::Action::ShowVersion:
        return print(out, err, CommandLine::versionText() + '\n');
    case CommandLineRequest::Action::Export:
        return runExports(request, out, err, exportPlot);
    case CommandLineRequest::Action::Fit:
        return runFit(request, out, err);
    case CommandLineRequest::Action::PrintPackages:
        return printPackages(request, out, err);
    case CommandLineRequest::Action::Refuse:
    case CommandLineRequest::Action::OpenWindow:
        break;
    }
    reportError(err, request.action == CommandLineRequest::Action::Refuse ? request.error
                                                                          : QStringLiteral("this needs a window"));
    return kExitUsage;
}
