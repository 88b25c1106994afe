#pragma once

#include <filesystem>
#include <string_view>

// hrfplot is several programs, each loading only the libraries its work
// needs: hrfplot (no Qt), the command line's hrfplot-cli (Qt Core) and the
// window's hrfplot-window (Qt's GUI). Only hrfplot is on the PATH; the others
// lie beside it in a build tree, and where the installation keeps programs
// that only hrfplot starts (libexec/hrfplot/), beside each other.
inline constexpr char kCommandLineProgramName[] = "hrfplot-cli";
inline constexpr char kWindowProgramName[] = "hrfplot-window";

// The program of that name beside this process's own, or in the installed
// programs' folder; empty when neither exists.
std::filesystem::path siblingProgram(std::string_view name);

// Replaces this process by the program of that name with the same arguments
// (argv[0] stays the user's, so messages and the window's identity are those
// of hrfplot), so that it does the work exactly as if it had been started.
// Returns only if that fails, with the exit status, having said on the
// standard error that `what` ("the window") cannot start, and why.
int becomeSiblingProgram(std::string_view name, std::string_view what, char *argv[]);
