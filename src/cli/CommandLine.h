#pragma once

#include "cli/CommandLineRequest.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's command line: hrfplot [OPTIONS] [FILE.hrf.json]. Every
// parameter of the table is an option under its key, taking a number as
// readFloat reads it (NumberText.h), "inf" and "nan" included; both
// "--tr=1.5" and "--tr 1.5" work, and so do negative values ("--onset -2").
// The other options are the rows of optionRows() (CommandLineOptions.h).
// Each option may be given once.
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

    // For --help; needs a QCoreApplication (for the program's name).
    QString helpText() const;
    // For --version: "hrfplot" and the project's version.
    static QString versionText();

private:
    QString readArguments(const QStringList &arguments, CommandLineRequest &request);
    QString readValues(CommandLineRequest &request) const;

    QCommandLineParser parser_;
    QCommandLineOption helpOption_;
    QCommandLineOption versionOption_;
};
