#pragma once

#include "cli/CommandLine.h"
#include "model/HRF.h"

#include <memory>

class MainWindow;
class QTextStream;

// The window a command line opens, built and not yet shown: with the given
// parameters (the request's, from requestedParameters) when the command line
// sets any, otherwise exactly as the window starts by itself. Needs a
// QApplication.
std::unique_ptr<MainWindow> makeWindow(const CommandLineRequest &request, const HRF &parameters);

// Draws the plot of the parameters to the file --export-plot names, at --size,
// with no window on screen; needs a QApplication (on any platform, offscreen
// included). Returns the exit status, having reported any error.
int exportPlotWithoutWindow(const CommandLineRequest &request, const HRF &parameters, QTextStream &err);
