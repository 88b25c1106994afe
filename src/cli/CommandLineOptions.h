#pragma once

#include "cli/CommandLineRequest.h"
#include "front/OptionTable.h"

#include <QString>

#include <span>
#include <string_view>

// Reads an option's value as given (empty for a flag, never empty otherwise)
// into the request: empty on success, otherwise why not, to follow "--name: ".
using OptionReader = QString (*)(const QString &value, CommandLineRequest &request);

struct NamedOptionReader {
    std::string_view name;
    OptionReader read;
};

// The readers of the option table's rows (front/OptionTable.h), one for each
// row under the row's name: the table is Qt-free, for the program that runs
// without Qt, and these fill a request that holds Qt's strings. The
// parameters' readers come from the parameter table, each reading its
// parameter as readFloat reads a number (model/NumberText.h).
std::span<const NamedOptionReader> optionReaders();

// The row's reader; none only for a row without one, which a test rules out.
OptionReader optionReader(const OptionRow &row);
