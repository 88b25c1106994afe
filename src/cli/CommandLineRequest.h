#pragma once

#include "io/DesignJob.h"
#include "conventions/Package.h"
#include "conventions/Presets.h"
#include "io/OutputFile.h"
#include "io/SampleExport.h"
#include "io/SampleFormat.h"
#include "model/Parameter.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// What a command line asks for, parsed and checked, before anything is read
// or written. Only a request to open the window needs a display.
struct CommandLineRequest {
    enum class Action {
        OpenWindow,
        // Work without a window: --export, --export-plot, --export-design,
        // --metrics, in that order.
        Export,
        // Fit the model to a curve read from a file (--fit), without a window;
        // alone, never with Export's work.
        Fit,
        // Print the parameters in other packages' terms (--as), without a
        // window; alone, like Fit.
        PrintPackages,
        ShowHelp,
        ShowVersion,
        // The command line is wrong: error says how.
        Refuse,
    };
    Action action = Action::OpenWindow;
    // For Refuse: one line naming the option or file, without the program's name.
    QString error;

    // A parameter file to start from; empty for none.
    QString parameterFile;
    // Values given as options, by the parameter table's row; they override the file's.
    std::array<std::optional<float>, kParameterCount> parameters;
    // --preset=NAME: a published HRF over the file's parameters (the
    // repetition time stays).
    std::optional<Preset> preset;
    // --from=TEXT: another package's text (readPackageText), read over the
    // file's and the preset's parameters; the options above override it.
    QString fromText;

    // --as=PACKAGE: the packages whose texts to print (all six for "all").
    std::vector<Package> asPackages;

    // --export=PATH, --format=NAME as given, and the format they settle on.
    QString exportPath;
    QString formatName;
    std::optional<SampleFormat> exportFormat;
    // --normalise=none|sum|peak as given, and what it names.
    QString normaliseName;
    std::optional<SampleNormalisation> normalisation;

    // --derivatives with --export: the time and dispersion derivatives as
    // columns after the HRF, as the window exports them when it shows them.
    bool exportDerivatives = false;
    // --allow-nonfinite: an export (--export, --export-design) writes values
    // that are not finite numbers rather than refusing them.
    bool allowNonFinite = false;

    // --export-plot=PATH at --size=WxH points, in the format --plot-format
    // names or else PATH's extension (.png, .svg or .pdf).
    enum class PlotFormat { Png, Svg, Pdf };
    static constexpr int kDefaultPlotWidth = 800;
    static constexpr int kDefaultPlotHeight = 500;
    static constexpr int kMaxPlotSide = 8192;
    QString exportPlotPath;
    QString plotFormatName;
    std::optional<PlotFormat> plotFormat;
    QString sizeText;
    int plotWidth = kDefaultPlotWidth;
    int plotHeight = kDefaultPlotHeight;
    // --plot-titles and --plot-legend: the axes' titles and a legend of the
    // curves around the plot, which the window's picture has neither of.
    bool plotTitles = false;
    bool plotLegend = false;
    // --plot=regressors|matrix: which picture of the design --export-plot
    // draws with --events, and the Design view shows first in the window.
    // Nothing when not given: the regressors.
    enum class DesignFigure { Regressors, Matrix };
    std::optional<DesignFigure> designFigure;

    // --metrics: the shape metrics as one JSON object on standard output.
    bool metrics = false;

    // --export-design=PATH and the events and options it needs
    // (DesignCommandLine.h); the parameters are the request's. Without
    // --export-design the window opens with the design.
    std::optional<DesignJob> design;

    // --fit=PATH: the curve to fit. --fit-dt=SECONDS as given and its value
    // (a decimal read in double precision, finite, above 0): the interval
    // between the values of a file of one value a line; without it, the
    // repetition time. --fit-column=NAME: the column of values of a table that
    // has several.
    QString fitPath;
    QString fitIntervalText;
    std::optional<double> fitInterval;
    QString fitColumn;
    // --fit-hold=NAME,NAME: the shape parameters (by their option's key) the
    // fit keeps at the requested values.
    QString fitHoldText;
    std::vector<Parameter> fitHeld;

    // Whether anything on the command line sets a parameter.
    bool setsParameters() const;
    // Whether a path given to an option is the standard output ("-").
    static bool isStandardOutput(const QString &path) { return path == QLatin1String(kStandardOutputPath); }
};
