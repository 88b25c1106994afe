#pragma once

#include "conventions/Package.h"
#include "front/RequestedModel.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The commands a process that loads no Qt library answers whole: --help and
// --version, --metrics and --as, with the parameter options, --preset and
// --from. Everything else (a parameter file, files to read or write, the
// window) and every command line that is wrong in any way is left to the
// command line's Qt program (cli/CommandLine.h), which then gives the one
// message for it: this reader never refuses, it declines.
struct PureRequest {
    enum class Action { ShowHelp, ShowVersion, Metrics, PrintPackages };
    Action action = Action::ShowHelp;
    // The program's name as it was run, which --help's usage line repeats.
    std::string program;
    ModelRequest model;
    std::vector<Package> packages;
};

// Reads the arguments (the program's name first) as the cli layer's
// CommandLine does, Qt's parser included: "--tr=1.5", "--tr 1.5", "-tr 1.5",
// "-h", "--h"; help and version win over everything the parser accepts. A
// request only where that reading would end in the same request with nothing
// refused; otherwise nothing.
std::optional<PureRequest> readPureCommandLine(std::span<const std::string_view> arguments);

// What the request prints: lines for the error stream (without the program's
// prefix), then the standard output's text. Nothing when the work is refused
// (a --from text that cannot be read, --as for a model that is not a finite
// curve), which the Qt program then says as it would have.
struct PureOutput {
    std::vector<std::string> messages;
    std::string out;
};
std::optional<PureOutput> pureOutput(const PureRequest &request);
