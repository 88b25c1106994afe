#include "cli/CommandLinePlan.h"

#include "cli/DesignCommandLine.h"

#include <QFileInfo>

namespace {

using Request = CommandLineRequest;

QString formatNames() { return QString::fromLatin1(kSampleFormatNames.data(), static_cast<qsizetype>(kSampleFormatNames.size())); }

std::optional<Request::PlotFormat> plotFormatForPath(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return Request::PlotFormat::Png;
    if (suffix == QLatin1String("svg")) return Request::PlotFormat::Svg;
    if (suffix == QLatin1String("pdf")) return Request::PlotFormat::Pdf;
    return std::nullopt;
}

QString planSampleExport(Request &request) {
    // Without --export, --format may be --export-design's (planDesignExport).
    if (!request.formatName.isEmpty() && request.exportPath.isEmpty() && !request.design)
        return QStringLiteral("--format is for --export; give --export=PATH");
    if (!request.normaliseName.isEmpty() && request.exportPath.isEmpty())
        return QStringLiteral("--normalise is for --export; give --export=PATH");
    if (request.exportPath.isEmpty()) return {};
    if (!request.exportFormat) request.exportFormat = sampleFormatForPath(request.exportPath);
    if (!request.exportFormat)
        return QStringLiteral("--export: cannot tell the format of '%1' from its extension (.csv, .tsv, .1D or .txt); "
                              "give --format with %2")
            .arg(request.exportPath, formatNames());
    request.action = Request::Action::Export;
    return {};
}

QString planPlotExport(Request &request) {
    if (!request.sizeText.isEmpty() && request.exportPlotPath.isEmpty())
        return QStringLiteral("--size is for --export-plot; give --export-plot=PATH");
    if (!request.plotFormatName.isEmpty() && request.exportPlotPath.isEmpty())
        return QStringLiteral("--plot-format is for --export-plot; give --export-plot=PATH");
    if (request.plotTitles && request.exportPlotPath.isEmpty())
        return QStringLiteral("--plot-titles is for --export-plot; give --export-plot=PATH");
    if (request.plotLegend && request.exportPlotPath.isEmpty())
        return QStringLiteral("--plot-legend is for --export-plot; give --export-plot=PATH");
    if (request.exportPlotPath.isEmpty()) return {};
    if (!request.plotFormat) request.plotFormat = plotFormatForPath(request.exportPlotPath);
    if (!request.plotFormat)
        return QStringLiteral("--export-plot: cannot tell the format of '%1' from its extension; use .png, .svg or "
                              ".pdf, or give --plot-format")
            .arg(request.exportPlotPath);
    request.action = Request::Action::Export;
    return {};
}

// Two outputs on the standard output would run into each other.
QString planStandardOutput(const Request &request) {
    const bool designOut = request.design && Request::isStandardOutput(request.design->exportPath);
    const bool efficiency = request.design && request.design->efficiency;
    const int writers = int(Request::isStandardOutput(request.exportPath)) +
                        int(Request::isStandardOutput(request.exportPlotPath)) + int(designOut) + int(request.metrics) +
                        int(efficiency);
    if (writers > 1 && writers > int(request.metrics))
        return QStringLiteral("only one of --export=-, --export-plot=-, --export-design=-, --efficiency and --metrics "
                              "can write to the standard output");
    return {};
}

QString planDesignExport(Request &request) {
    if (!request.design) return {};
    // --derivatives alone with --export: the samples' derivative columns, as
    // the window writes them; it is no design. With --export-design too, it
    // is for both.
    if (request.design->design.derivatives && !request.exportPath.isEmpty()) {
        request.exportDerivatives = true;
        if (isDerivativesAlone(*request.design)) {
            request.design.reset();
            return {};
        }
    }
    request.design->design.allowNonFinite = request.allowNonFinite;
    if (!request.exportPath.isEmpty() && !request.formatName.isEmpty())
        return QStringLiteral("--format: with both --export and --export-design it is unclear which it is for; run "
                              "them separately");
    // The TR as written on the command line, as the design reads the model's.
    if (const std::optional<float> tr = request.parameters[parameterIndex(Parameter::Tr)])
        request.design->bidsTr = designRepetitionTime(*tr);
    if (QString problem = planDesign(*request.design, request.exportPath.isEmpty() ? request.formatName : QString());
        !problem.isEmpty())
        return problem;
    if (!request.design->exportPath.isEmpty() || request.design->efficiency || !request.design->saveEventsPath.isEmpty())
        request.action = Request::Action::Export;
    return {};
}

// With events, --export-plot draws their design, as the Design view does:
// one run's, with the HRF basis the view draws.
QString planDesignPlot(const Request &request) {
    if (request.designFigure && !request.design)
        return QStringLiteral("--plot chooses the picture of a design; give --events");
    if (!request.design || request.exportPlotPath.isEmpty()) return {};
    if (!request.design->bidsPath.isEmpty())
        return QStringLiteral("--export-plot draws one design; give the run's --events, not --bids");
    if (request.design->design.basis == DesignBasis::Fir)
        return QStringLiteral("--export-plot draws the design as the window does, with the HRF basis; --basis=fir is "
                              "for --export-design and --efficiency");
    return {};
}

// Events without --export-design are for the window (or drawn by
// --export-plot); work without a window would leave them unused.
QString planDesignWindow(const Request &request) {
    if (!request.design || !request.design->exportPath.isEmpty() || request.design->efficiency ||
        !request.exportPlotPath.isEmpty() || !request.design->saveEventsPath.isEmpty() ||
        request.action == Request::Action::OpenWindow)
        return {};
    return QStringLiteral("--events without --export-design opens the window; give --export-design=PATH to write "
                          "the design with the other work");
}

QString planFit(Request &request) {
    if (!request.fitIntervalText.isEmpty() && request.fitPath.isEmpty())
        return QStringLiteral("--fit-dt is for --fit; give --fit=PATH");
    if (!request.fitColumn.isEmpty() && request.fitPath.isEmpty())
        return QStringLiteral("--fit-column is for --fit; give --fit=PATH");
    if (!request.fitHoldText.isEmpty() && request.fitPath.isEmpty())
        return QStringLiteral("--fit-hold is for --fit; give --fit=PATH");
    if (request.fitPath.isEmpty()) return {};
    // One answer on standard output, one exit status: a fit does not share
    // a run with the other work.
    if (request.action == Request::Action::Export)
        return QStringLiteral("--fit works alone: run --export, --export-plot or --metrics separately");
    request.action = Request::Action::Fit;
    return {};
}

// The texts are the whole answer on the standard output, as a fit's JSON is.
QString planPackages(Request &request) {
    if (request.asPackages.empty()) return {};
    if (request.action != Request::Action::OpenWindow)
        return QStringLiteral("--as works alone: run --export, --export-plot, --metrics or --fit separately");
    request.action = Request::Action::PrintPackages;
    return {};
}

} // namespace

QString planRequest(CommandLineRequest &request) {
    for (QString (*step)(Request &) : {planSampleExport, planPlotExport, planDesignExport}) {
        if (QString problem = step(request); !problem.isEmpty()) return problem;
    }
    if (request.allowNonFinite && request.exportPath.isEmpty() && !request.design)
        return QStringLiteral("--allow-nonfinite is for --export or --export-design; give one of them");
    if (request.metrics) request.action = Request::Action::Export;
    if (QString problem = planStandardOutput(request); !problem.isEmpty()) return problem;
    if (QString problem = planDesignPlot(request); !problem.isEmpty()) return problem;
    if (QString problem = planFit(request); !problem.isEmpty()) return problem;
    if (QString problem = planPackages(request); !problem.isEmpty()) return problem;
    return planDesignWindow(request);
}
