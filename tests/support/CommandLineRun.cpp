#include "support/CommandLineRun.h"

#include "cli/CommandLine.h"
#include "cli/CommandLineDriver.h"

#include <QTextStream>

int runCommandLineHere(const QStringList &arguments, QString *err) {
    CommandLine commandLine;
    const CommandLineRequest request = commandLine.parse(arguments);
    QString out, messages;
    QTextStream outStream(&out), errStream(&messages);
    const int status = runWithoutWindow(request, commandLine, outStream, errStream);
    errStream.flush();
    if (err) *err = messages;
    return status;
}
