#pragma once

#include "cli/CommandLineRequest.h"

#include <QString>

#include <span>
#include <string_view>

// The options other than the parameters (each parameter of the table is an
// option under its key), one row each: its name, the name of its value
// (empty for a flag), its help, and the function that reads its value into
// the request. Adding an option is adding a row, its member in
// CommandLineRequest, and where it goes with other options a rule in
// planRequest (CommandLinePlan.h).
struct OptionRow {
    std::string_view name;
    std::string_view valueName;
    std::string_view description;
    // Reads the value as given (empty for a flag, never empty otherwise) into
    // the request: empty on success, otherwise why not, to follow "--name: ".
    QString (*read)(const QString &value, CommandLineRequest &request);

    bool isFlag() const { return valueName.empty(); }
};

std::span<const OptionRow> optionRows();

// Reads the value of a parameter's option into the request, as readFloat
// reads a number (NumberText.h): empty on success, otherwise why not.
QString readParameterOption(Parameter parameter, const QString &value, CommandLineRequest &request);
