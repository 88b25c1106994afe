#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Where the command line writes a file: "-" is the standard output, written
// and flushed there; any other path is written atomically (AtomicWrite.h).
// writeContent writes everything to the device and returns false at the
// first write that fails. The result is empty on success, otherwise a
// one-line message with the system's reason.
QString writeOutput(const QString &path, const std::function<bool(QIODevice &)> &writeContent);

// The name a message gives the standard output, and the path that stands for it.
inline constexpr char kStandardOutputName[] = "the standard output";
inline constexpr char kStandardOutputPath[] = "-";
