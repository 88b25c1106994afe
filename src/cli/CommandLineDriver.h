#pragma once

#include "cli/CommandLine.h"
#include "front/ProgramExit.h"
#include "io/Outcome.h"
#include "model/HRF.h"

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

// The parameters a request asks for: the defaults, replaced by the parameter
// file's if there is one, then as requestedModel (front/RequestedModel.h)
// replaces them by the preset, the pasted text (--from) and the options. An error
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
