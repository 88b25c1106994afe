#include "app/WindowStart.h"

#include "document/HrfDocument.h"

#include "cli/CommandLineDriver.h"
#include "app/HRFView.h"
#include "app/MainWindow.h"
#include "app/PlotExport.h"

#include <QTextStream>

std::unique_ptr<MainWindow> makeWindow(const CommandLineRequest &request, const HRF &parameters) {
    auto window = std::make_unique<MainWindow>();
    // Left alone without parameters on the command line, so that the start-up
    // picture is the window's own.
    if (request.setsParameters()) window->view()->setParameters(parameters);
    return window;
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
                           1.0, &error)) {
        reportError(err, error);
        return kExitWriteFailed;
    }
    return kExitSuccess;
}
