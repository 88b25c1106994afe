#include "app/window/ApplicationIdentity.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineDriver.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowStart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

// Work that needs no window (an export, help, a refused command line) runs
// without a display, on a compute cluster for instance: the command line is
// read first, and only the window gets a QApplication, which needs one.
int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    const CommandLineRequest request = commandLine.parse(arguments);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (request.action != CommandLineRequest::Action::OpenWindow) {
        if (request.exportPlotPath.isEmpty()) {
            const QCoreApplication application(argc, argv);
            return runWithoutWindow(request, commandLine, out, err);
        }
        // Drawing needs a GUI application but never a screen: the offscreen
        // platform gives the same picture with or without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt wants a private runtime folder and complains on stderr without
        // one, as under cron or a batch scheduler; give it one for the run.
        QTemporaryDir runtime;
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        const QApplication application(argc, argv);
        return runWithoutWindow(request, commandLine, out, err, exportPlotWithoutWindow);
    }

    // A parameter file that cannot be used is refused on stderr, and where
    // there is a display the window opens and says it too.
    QStringList notes;
    const Outcome<HRF> parameters = requestedParameters(request, &notes);
    for (const QString &note : notes) reportError(err, note);
    if (!parameters.ok()) {
        reportError(err, parameters.error());
        if (!displayNamed()) return kExitUsage;
    }
    QApplication application(argc, argv);
    QGuiApplication::setWindowIcon(applicationIcon());
    QGuiApplication::setDesktopFileName(applicationId());
    const std::unique_ptr<MainWindow> window = makeWindow(request, parameters);
    window->show();
    return QApplication::exec();
}
