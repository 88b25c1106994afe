#include "cli/CommandLine.h"
#include "cli/CommandLineDriver.h"
#include "front/SiblingProgram.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// The command line's program, hrfplot-cli, links Qt Core alone: exports,
// fits and designs start in a few milliseconds, on a compute cluster without
// a display too. hrfplot, which answers the commands that need no Qt at all,
// becomes this program for everything else. The window and the plot's
// pictures need Qt's GUI libraries, which load for tens of milliseconds; they
// live in the window's program, which this one becomes when the command line
// asks for either.
int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    const CommandLineRequest request = commandLine.parse(arguments);
    if (request.action == CommandLineRequest::Action::OpenWindow || !request.exportPlotPath.isEmpty())
        return becomeSiblingProgram(kWindowProgramName, "the window", argv);

    const QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runWithoutWindow(request, commandLine, out, err);
}
