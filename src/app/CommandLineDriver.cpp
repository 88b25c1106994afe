#include "app/CommandLineDriver.h"

#include "io/CurveFile.h"
#include "fit/CurveFit.h"
#include "fit/FitJson.h"
#include "model/MetricsJson.h"
#include "io/NumberText.h"
#include "io/ParameterFile.h"
#include "model/ShapeMetrics.h"
#include "model/SpmVector.h"
#include "io/SampleExport.h"

#include <QLocale>
#include <QTextStream>

#include <cmath>

namespace {

// Counts read the same everywhere ("1,048,576"), whatever the user's locale,
// as in the window's status bar.
QString countText(std::int64_t count) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(count); }

int exportSamples(const CommandLineRequest &request, const HRF &parameters, QTextStream &err) {
    const SampleExport exporter(parameters, *request.exportFormat);
    if (const QString error = exporter.writeFile(request.exportPath); !error.isEmpty()) {
        reportError(err, error);
        return kExitWriteFailed;
    }
    if (exporter.isTruncated())
        reportError(err, QStringLiteral("wrote the first %1 of %2 samples")
                             .arg(countText(static_cast<std::int64_t>(exporter.samples().size())),
                                  countText(exporter.requestedCount())));
    return kExitSuccess;
}

int exportDesign(const DesignJob &job, const HRF &parameters, QTextStream &err) {
    const DesignJobResult result = runDesignJob(parameterValues(parameters), job);
    for (const QString &note : result.notes) reportError(err, note);
    switch (result.status) {
    case DesignJobResult::Status::Written: return kExitSuccess;
    case DesignJobResult::Status::BadInput: reportError(err, result.error); return kExitUsage;
    case DesignJobResult::Status::WriteFailed: reportError(err, result.error); return kExitWriteFailed;
    }
    return kExitUsage;
}

// Each piece of work in turn; the first that fails ends the run.
int runExports(const CommandLineRequest &request, QTextStream &out, QTextStream &err, const PlotExporter &exportPlot) {
    const Outcome<HRF> parameters = requestedParameters(request);
    if (!parameters.ok()) {
        reportError(err, parameters.error());
        return kExitUsage;
    }
    if (!request.exportPath.isEmpty())
        if (const int status = exportSamples(request, parameters.value(), err); status != kExitSuccess) return status;
    if (!request.exportPlotPath.isEmpty()) {
        if (!exportPlot) {
            reportError(err, QStringLiteral("--export-plot: this build cannot draw the plot"));
            return kExitUsage;
        }
        if (const int status = exportPlot(request, parameters.value(), err); status != kExitSuccess) return status;
    }
    if (request.metrics) {
        const HRF &model = parameters.value();
        out << QString::fromStdString(metricsJson(computeShapeMetrics(model), toSpm(model))) << '\n';
        out.flush();
    }
    if (request.design) return exportDesign(*request.design, parameters.value(), err);
    return kExitSuccess;
}

// The curve --fit names, read with the command line's choices; the
// repetition time is the interval of a file of one value a line unless
// --fit-dt gives one.
Outcome<Curve> curveToFit(const CommandLineRequest &request, const HRF &parameters) {
    using Result = Outcome<Curve>;
    const Outcome<CurveFileShape> shape = inspectCurveFile(request.fitPath);
    if (!shape.ok()) return Result::failure(shape.error());
    CurveReadOptions options;
    if (!request.fitColumn.isEmpty()) options.column = request.fitColumn.toStdString();
    options.interval = request.fitInterval;
    if (shape.value().needsInterval && !options.interval) {
        const float tr = parameters.tr();
        if (!std::isfinite(tr) || !(tr > 0.0f))
            return Result::failure(QStringLiteral("%1: one value a line, and the repetition time (%2) is no interval "
                                                  "between values; give --fit-dt=SECONDS")
                                       .arg(request.fitPath, QString::fromStdString(formatNumber(tr))));
        options.interval = tr;
    }
    Result curve = readCurve(request.fitPath, options);
    if (!curve.ok() && shape.value().hasHeader && !shape.value().chosenColumn && !options.column)
        return Result::failure(curve.error() + QStringLiteral(" with --fit-column=NAME"));
    return curve;
}

// Prints the fit's JSON whether or not it succeeded: a script reads the
// numbers of the closest fit found, and the exit status says which it was.
int runFit(const CommandLineRequest &request, QTextStream &out, QTextStream &err) {
    const Outcome<HRF> parameters = requestedParameters(request);
    if (!parameters.ok()) {
        reportError(err, parameters.error());
        return kExitUsage;
    }
    const Outcome<Curve> curve = curveToFit(request, parameters.value());
    if (!curve.ok()) {
        reportError(err, curve.error());
        return kExitUsage;
    }
    const FitResult result = fitCurve(curve.value().times, curve.value().values);
    out << QString::fromStdString(fitJson(result)) << '\n';
    out.flush();
    if (!result.succeeded()) {
        reportError(err, QString::fromStdString(result.error));
        return kExitFitFailed;
    }
    return kExitSuccess;
}

} // namespace

void reportError(QTextStream &err, const QString &message) {
    err << kMessagePrefix << message << '\n';
    err.flush();
}

Outcome<HRF> requestedParameters(const CommandLineRequest &request) {
    HRF parameters;
    if (!request.parameterFile.isEmpty()) {
        Outcome<HRF> loaded = ParameterFile::read(request.parameterFile);
        if (!loaded.ok()) return loaded;
        parameters = loaded.value();
    }
    for (const ParameterInfo &row : kParameters)
        if (const std::optional<float> value = request.parameters[parameterIndex(row.id)]) parameters.set(row.id, *value);
    return Outcome<HRF>::success(parameters);
}

int runWithoutWindow(const CommandLineRequest &request, const CommandLine &commandLine, QTextStream &out,
                     QTextStream &err, const PlotExporter &exportPlot) {
    switch (request.action) {
    case CommandLineRequest::Action::ShowHelp:
        out << commandLine.helpText();
        out.flush();
        return kExitSuccess;
    case CommandLineRequest::Action::ShowVersion:
        out << CommandLine::versionText() << '\n';
        out.flush();
        return kExitSuccess;
    case CommandLineRequest::Action::Export:
        return runExports(request, out, err, exportPlot);
    case CommandLineRequest::Action::Fit:
        return runFit(request, out, err);
    case CommandLineRequest::Action::Refuse:
    case CommandLineRequest::Action::OpenWindow:
        break;
    }
    reportError(err, request.action == CommandLineRequest::Action::Refuse ? request.error
                                                                          : QStringLiteral("this needs a window"));
    return kExitUsage;
}
