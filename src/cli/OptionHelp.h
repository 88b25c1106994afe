#pragma once

#include "cli/CommandLineOptions.h"

#include <QString>

#include <span>

// No line of --help is longer than this, so that it reads in a terminal of
// 80 columns.
inline constexpr int kHelpWidth = 80;

// The options' part of --help: each category's heading ("Parameters:") and
// under it its rows, each "--name=VALUE" (or "-h, --help") two spaces in and
// its help wrapped beside it, in one column for every row; then the FILE
// argument under "Arguments:". A category without rows is left out.
//
// help2man reads this layout into the manual page: "Options:" opens its
// OPTIONS section, every other heading followed by an indented line becomes a
// subsection, and an option's wrapped lines stay its paragraph because they
// start at its help's column.
QString optionHelp(std::span<const OptionRow> rows);

// The option as --help shows it: "--tr=SECONDS", "--metrics", "-h, --help".
QString optionTerm(const OptionRow &row);
