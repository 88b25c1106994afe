#pragma once

#include <filesystem>

// The window's program, beside this one in a build tree, or where the
// installation keeps programs that only hrfplot starts. Empty when neither
// exists.
std::filesystem::path windowProgram();

// Replaces this process by the window's program with the same arguments, so
// that the window (or the plot's picture) is made exactly as if that program
// had been started. Returns only if that fails, with the exit status, having
// said why on the standard error.
int becomeWindowProgram(char *argv[]);
