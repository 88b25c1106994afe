#pragma once

#include "cli/CommandLine.h"
#include "io/Outcome.h"
#include "model/HRF.h"

#include <memory>

class MainWindow;
class QTextStream;

// The window a command line opens, built and not yet shown: with the given
// parameters (the request's, from requestedParameters) when the command line
// sets any, otherwise exactly as the window starts by itself. A parameter
// file named on the command line becomes the window's document (its title,
// Save, the recent files). Parameters that could not be read leave the window
// as it starts by itself, and the window shows why as soon as it runs.
// Events without --export-design are opened in the window as soon as it
// runs, with the command line's reading and design options. Needs a
// QApplication.
std::unique_ptr<MainWindow> makeWindow(const CommandLineRequest &request, const Outcome<HRF> &parameters);

// Whether the environment names a display to show a window on.
bool displayNamed();

// Draws the plot of the parameters to the file --export-plot names, at --size,
// with no window on screen (with --events, their design as the Design view
// draws it, the picture --plot names); needs a QApplication (on any platform, offscreen
// included). Returns the exit status, having reported any error.
int exportPlotWithoutWindow(const CommandLineRequest &request, const HRF &parameters, QTextStream &err);
