#pragma once

#include "cli/CommandLineRequest.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's command line: hrfplot [OPTIONS] [FILE.hrf.json]. The options
// are the rows of the option table, optionRows() (front/OptionTable.h), each
// read by its reader (cli/CommandLineOptions.h): every
// parameter of the parameter table under its key, taking a number as readFloat
// reads it (NumberText.h), "inf" and "nan" included, and the other options;
// both "--tr=1.5" and "--tr 1.5" work, and so do negative values ("--onset
// -2"). Each option may be given once, but for the table's repeatable rows.
//
// parse() reads a command line in three steps, each stopping at the first
// problem:
//   1. the arguments as the parser splits them: an unknown or repeated
//      option, a missing value or a second file is refused; help and version
//      win over everything else;
//   2. each option's value, read by its own row (a number, a format's name, a
//      size);
//   3. the rules between options and the work to do (planRequest).
class CommandLine {
public:
    CommandLine();

    // Parses the arguments, the program's name first. Needs no application object.
    CommandLineRequest parse(const QStringList &arguments);

    // For --help: commandLineHelp (front/OptionHelp.h) for the program's name
    // as it was run. Needs a QCoreApplication (for that name).
    QString helpText() const;
    // For --version: "hrfplot" and the project's version.
    static QString versionText();

private:
    QString readArguments(const QStringList &arguments, CommandLineRequest &request);
    QString readValues(CommandLineRequest &request) const;

    QCommandLineParser parser_;
};
