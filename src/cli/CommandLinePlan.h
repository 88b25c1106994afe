#pragma once

#include "cli/CommandLineRequest.h"

#include <QString>

// The last step of reading a command line, once each option's value has been
// read: the rules between options (--format goes with --export, --fit works
// alone, one output on the standard output, ...) and the work the request
// asks for, set as its action. Returns why the options do not go together,
// or nothing.
QString planRequest(CommandLineRequest &request);
