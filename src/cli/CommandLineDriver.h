#pragma once

#include "cli/CommandLine.h"
#include "io/Outcome.h"
#include "model/HRF.h"

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

// Exit statuses of the program.
inline constexpr int kExitSuccess = 0;
// A file or the standard output could not be written; no file was left half
// written.
inline constexpr int kExitWriteFailed = 1;
// --fit found no parameters that draw the curve; its JSON was printed anyway.
inline constexpr int kExitFitFailed = 1;
// The window, or the plot's picture, was asked for and its program could not
// be started.
inline constexpr int kExitCannotStart = 1;
// A wrong command line, a parameter file or curve file that cannot be used,
// or an export with nothing to write.
inline constexpr int kExitUsage = 2;

// Messages on the error stream start with this.
inline constexpr char kMessagePrefix[] = "hrfplot: ";

// The parameters a request asks for: the defaults, replaced by the parameter
// file's if there is one, then by the preset and the pasted text (--from),
// then by those given as options. --tr is set before the preset and the text
// too, so that a nilearn onset of a step of TR follows the TR given. An error
// when the file or the text cannot be used (the message names it). What
// --from's text holds but does not set (its repetition time) is added to
// `notes`, when given.
Outcome<HRF> requestedParameters(const CommandLineRequest &request, QStringList *notes = nullptr);

// Draws the plot of the parameters for --export-plot; returns an exit status
// and reports its own errors. Given by the caller, which has the plot.
using PlotExporter = std::function<int(const CommandLineRequest &, const HRF &, QTextStream &err)>;

// Carries out a request that needs no window (help, version, a refusal, an
// export, a fit) and returns the exit status. Help, version, the metrics and
// the fit go to out, which must be the standard output's stream, checked
// once flushed; messages go to err, one line each with kMessagePrefix. An
// export that is cut at HRF::kMaxSamples says so on err and still succeeds;
// one with no samples at all writes nothing and fails with the reason the
// window's status bar gives. Needs a QCoreApplication.
int runWithoutWindow(const CommandLineRequest &request, const CommandLine &commandLine, QTextStream &out,
                     QTextStream &err, const PlotExporter &exportPlot = {});

// Writes one message line on err.
void reportError(QTextStream &err, const QString &message);
