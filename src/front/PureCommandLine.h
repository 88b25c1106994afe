#pragma once

#include "conventions/Package.h"
#include "front/CurveFitRun.h"
#include "front/ProgramExit.h"
#include "front/RequestedModel.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The commands a process that loads no Qt library answers whole: --help and
// --version, --metrics and --as, and --fit with --fit-dt, --fit-column and
// --fit-hold, with the parameter options, --preset and --from. Everything else
// (a parameter file, files to write, the window) and every command line that
// is wrong in any way is left to the command line's Qt program
// (cli/CommandLine.h), which then gives the one message for it: this reader
// never refuses, it declines.
struct PureRequest {
    enum class Action { ShowHelp, ShowVersion, Metrics, PrintPackages, Fit };
    Action action = Action::ShowHelp;
    // The program's name as it was run, which --help's usage line repeats.
    std::string program;
    ModelRequest model;
    std::vector<Package> packages;
    // --fit and its options, for Action::Fit.
    FitChoices fit;
};

// Reads the arguments (the program's name first) as the cli layer's
// CommandLine does, Qt's parser included: "--tr=1.5", "--tr 1.5", "-tr 1.5",
// "-h", "--h"; help and version win over everything the parser accepts. A
// request only where that reading would end in the same request with nothing
// refused; otherwise nothing.
std::optional<PureRequest> readPureCommandLine(std::span<const std::string_view> arguments);

// What the request prints: lines for the error stream (without the program's
// prefix), then the standard output's text, then lines for the error stream
// again (a fit that found no match says so after its JSON), and the exit
// status. Nothing when the work is refused (a --from text that cannot be
// read, --as for a model that is not a finite curve, a curve file that is not
// a regular file this process can read or that the fit refuses), which the
// Qt program then says as it would have.
struct PureOutput {
    std::vector<std::string> messages;
    std::string out;
    std::vector<std::string> closing;
    int status = kExitSuccess;
};
std::optional<PureOutput> pureOutput(const PureRequest &request);
