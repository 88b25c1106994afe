#pragma once

#include "model/Parameter.h"
#include "io/DesignJob.h"
#include "io/SampleFormat.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a command line asks for, parsed and checked, before anything is read
// or written. Only a request to open the window needs a display.
struct CommandLineRequest {
    enum class Action {
        OpenWindow,
        // Work without a window: --export, --export-plot, --metrics,
        // --export-design, in that order.
        Export,
        // Fit the model to a curve read from a file (--fit), without a window;
        // alone, never with Export's work.
        Fit,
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

    // --export=PATH, --format=NAME as given, and the format they settle on.
    QString exportPath;
    QString formatName;
    std::optional<SampleFormat> exportFormat;

    // --export-plot=PATH (.png, .svg or .pdf) at --size=WxH points.
    static constexpr int kDefaultPlotWidth = 800;
    static constexpr int kDefaultPlotHeight = 500;
    static constexpr int kMaxPlotSide = 8192;
    QString exportPlotPath;
    QString sizeText;
    int plotWidth = kDefaultPlotWidth;
    int plotHeight = kDefaultPlotHeight;

    // --metrics: the shape metrics as one JSON object on standard output.
    bool metrics = false;

    // --export-design=PATH and the events and options it needs
    // (DesignCommandLine.h); the parameters are the request's.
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

    // Whether anything on the command line sets a parameter.
    bool setsParameters() const;
};

// The program's command line: hrfplot [OPTIONS] [FILE.hrf.json]. Every
// parameter of the table is an option under its key, taking a number as
// parseNumber reads it (NumberText.h), "inf" and "nan" included; both
// "--tr=1.5" and "--tr 1.5" work, and so do negative values ("--onset -2").
// The other options are rows of one table in CommandLine.cpp.
class CommandLine {
public:
    CommandLine();

    // Parses the arguments, the program's name first. Needs no application object.
    CommandLineRequest parse(const QStringList &arguments);

    // For --help; needs a QCoreApplication (for the program's name).
    QString helpText() const;
    // For --version: "hrfplot" and the project's version.
    static QString versionText();

private:
    QCommandLineParser parser_;
    QCommandLineOption helpOption_;
    QCommandLineOption versionOption_;
};
