#include "app/window/WindowStart.h"

#include "document/HrfDocument.h"

#include "cli/CommandLineDriver.h"
#include "app/design/DesignActions.h"
#include "app/design/DesignPanel.h"
#include "app/design/DesignPicture.h"
#include "app/files/FileActions.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "app/hrf/PlotExport.h"
#include "app/window/StatusText.h"

#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>

std::unique_ptr<MainWindow> makeWindow(const CommandLineRequest &request, const Outcome<HRF> &parameters) {
    auto window = std::make_unique<MainWindow>();
    if (!parameters.ok()) {
        // The window starts as it does by itself and says, once it shows,
        // what was wrong with the command line's file.
        QTimer::singleShot(0, window.get(), [shown = window.get(), message = parameters.error()] {
            QMessageBox::warning(shown, QObject::tr("Open Parameters"), sentenceText(message));
        });
        return window;
    }
    // Left alone without parameters on the command line, so that the start-up
    // picture is the window's own.
    if (request.setsParameters()) window->view()->setParameters(parameters.value());
    // The file named is the window's document; options that override its
    // values leave it unsaved.
    if (!request.parameterFile.isEmpty()) {
        const bool overridden = std::any_of(request.parameters.begin(), request.parameters.end(),
                                            [](const std::optional<float> &value) { return value.has_value(); });
        window->files().adoptFile(request.parameterFile, overridden);
    }
    window->files().beginSession();
    // Events given without --export-design: the window shows their design,
    // read and sampled as the command line says. A file that cannot be used
    // is refused once the window shows, as in File ▸ Open Events….
    if (request.design && request.design->exportPath.isEmpty()) {
        QTimer::singleShot(0, window.get(), [shown = window.get(), job = *request.design,
                                             figure = request.designFigure] {
            DesignSettings settings{job.volumes, job.design};
            if (job.generator) shown->design().openGenerated(*job.generator, settings);
            else shown->design().openEvents(job.eventPaths, job.read, settings);
            if (figure == CommandLineRequest::DesignFigure::Matrix)
                shown->design().panel()->showFigure(DesignPicture::Figure::Matrix);
        });
    }
    return window;
}

bool displayNamed() {
    // X11 and Wayland are found through these; a platform named outright
    // (offscreen, vnc…) brings its own.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

namespace {

std::optional<PlotExport::Format> plotFormatOf(const CommandLineRequest &request) {
    if (!request.plotFormat) return std::nullopt;
    switch (*request.plotFormat) {
    case CommandLineRequest::PlotFormat::Png:
        return PlotExport::Format::Png;
    case CommandLineRequest::PlotFormat::Svg:
        return PlotExport::Format::Svg;
    case CommandLineRequest::PlotFormat::Pdf:
        return PlotExport::Format::Pdf;
    }
    return std::nullopt;
}

// --events with --export-plot: the design's picture, computed and drawn as
// the Design view computes and draws it, read as --export-design reads it.
int exportDesignPlot(const CommandLineRequest &request, const HRF &parameters, PlotExport::Format format,
                     SampleStyle samples, QTextStream &err) {
    const DesignJob &job = *request.design;
    const ParameterValues values = parameterValues(parameters);
    const DesignJobInput input = readDesignJob(values, job);
    // The design's own work says the files' notes when it runs too.
    if (job.exportPath.isEmpty() && !job.efficiency)
        for (const QString &note : input.notes) reportError(err, note);
    if (!input.error.isEmpty()) {
        reportError(err, input.error);
        return kExitUsage;
    }
    auto result = std::make_shared<const DesignResult>(computeDesign(values, input.conditions, input.options));
    if (!result->ok()) {
        reportError(err, QStringLiteral("--export-plot: no design: %1").arg(QString::fromStdString(result->error)));
        return kExitUsage;
    }
    const DesignPicture::Figure figure = request.designFigure == CommandLineRequest::DesignFigure::Matrix
                                             ? DesignPicture::Figure::Matrix
                                             : DesignPicture::Figure::Regressors;
    const PlotExport::Drawing drawing =
        DesignPicture::drawingOf(std::move(result), samples, figure, PlotExtras{request.plotTitles, request.plotLegend});
    QString error;
    if (!PlotExport::write(drawing, request.exportPlotPath, format, QSize(request.plotWidth, request.plotHeight), 1.0,
                           &error)) {
        reportError(err, error);
        return kExitWriteFailed;
    }
    return kExitSuccess;
}

} // namespace

int exportPlotWithoutWindow(const CommandLineRequest &request, const HRF &parameters, QTextStream &err) {
    // The window's plot at start (or with events, its Design view's), every curve on, drawn from a document of
    // its own: no window is needed.
    HrfDocument document;
    document.setParameters(parameters);
    // The command line has settled the format, from --plot-format or the
    // path's extension.
    const std::optional<PlotExport::Format> format = plotFormatOf(request);
    if (!format) {
        reportError(err, QStringLiteral("--export-plot: cannot tell the format of '%1'").arg(request.exportPlotPath));
        return kExitUsage;
    }
    if (request.design) return exportDesignPlot(request, parameters, *format, document.visibility().samples, err);
    QString error;
    if (!PlotExport::write(document, request.exportPlotPath, *format, QSize(request.plotWidth, request.plotHeight),
                           1.0, &error, PlotExtras{request.plotTitles, request.plotLegend})) {
        reportError(err, error);
        return kExitWriteFailed;
    }
    return kExitSuccess;
}
