#pragma once

// Exit statuses of the program, whichever of its processes ends it.
inline constexpr int kExitSuccess = 0;
// A file or the standard output could not be written; no file was left half
// written.
inline constexpr int kExitWriteFailed = 1;
// --fit found no parameters that draw the curve; its JSON was printed anyway.
inline constexpr int kExitFitFailed = 1;
// The window, the plot's picture or the command line's program was needed and
// could not be started.
inline constexpr int kExitCannotStart = 1;
// A wrong command line, a parameter file or curve file that cannot be used,
// or an export with nothing to write.
inline constexpr int kExitUsage = 2;

// Messages on the error stream start with this.
inline constexpr char kMessagePrefix[] = "hrfplot: ";
// What a message calls the standard output.
inline constexpr char kStandardOutputText[] = "the standard output";
