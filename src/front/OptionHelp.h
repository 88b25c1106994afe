#pragma once

#include "front/OptionTable.h"

#include <span>
#include <string>
#include <string_view>

// No line of --help is longer than this, so that it reads in a terminal of
// 80 columns.
inline constexpr int kHelpWidth = 80;

// The options' part of --help: each category's heading ("Parameters:") and
// under it its rows, each "--name=VALUE" (or "-h, --help") two spaces in and
// its help wrapped beside it, in one column for every row; then the FILE
// argument under "Arguments:". A category without rows is left out. Widths
// count characters, not the bytes of their UTF-8.
//
// help2man reads this layout into the manual page: "Options:" opens its
// OPTIONS section, every other heading followed by an indented line becomes a
// subsection, and an option's wrapped lines stay its paragraph because they
// start at its help's column.
std::string optionHelp(std::span<const OptionRow> rows);

// The option as --help shows it: "--tr=SECONDS", "--metrics", "-h, --help".
std::string optionTerm(const OptionRow &row);

// All of --help for the program run as `program` (its name as typed, which
// the usage line repeats): the usage, the options (optionHelp), examples,
// how numbers are read, the exit status.
std::string commandLineHelp(std::string_view program);

// For --version: "hrfplot" and the project's version.
std::string versionText();
