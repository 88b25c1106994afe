#include "app/window/WindowStart.h"

#include "document/HrfDocument.h"

#include "cli/CommandLineDriver.h"
#include "app/design/DesignActions.h"
#include "app/files/FileActions.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "app/hrf/PlotExport.h"
#include "app/window/StatusText.h"

#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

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
        QTimer::singleShot(0, window.get(), [shown = window.get(), job = *request.design] {
            DesignSettings settings{job.volumes, job.design};
            if (job.generator) shown->design().openGenerated(*job.generator, settings);
            else shown->design().openEvents(job.eventPaths, job.read, settings);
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

} // namespace

int exportPlotWithoutWindow(const CommandLineRequest &request, const HRF &parameters, QTextStream &err) {
    // The window's plot at start, every curve on, drawn from a document of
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
    QString error;
    if (!PlotExport::write(document, request.exportPlotPath, *format, QSize(request.plotWidth, request.plotHeight),
                           1.0, &error, PlotExtras{request.plotTitles, request.plotLegend})) {
        reportError(err, error);
        return kExitWriteFailed;
    }
    return kExitSuccess;
}
