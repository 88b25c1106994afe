#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// What an option is for: --help lists the options under these headings, in
// this order, and the manual page (help2man, from --help) makes each heading
// a subsection of its OPTIONS.
enum class OptionCategory { General, Parameters, Exports, Design, Efficiency, Fit, Packages };

struct OptionCategoryInfo {
    OptionCategory id;
    std::string_view heading;
};

// General's heading is "Options": that line is where help2man starts the
// manual page's OPTIONS section, which the other headings are subsections of.
inline constexpr std::array<OptionCategoryInfo, 7> kOptionCategories = {{
    {OptionCategory::General, "Options"},
    {OptionCategory::Parameters, "Parameters"},
    {OptionCategory::Exports, "Exports"},
    {OptionCategory::Design, "Design"},
    {OptionCategory::Efficiency, "Efficiency"},
    {OptionCategory::Fit, "Fit"},
    {OptionCategory::Packages, "Packages"},
}};

// The command line's option table: every option, once, with its category,
// its name, the name of its value (empty for a flag) and its help. The
// parsers (Qt's in the cli layer, the pure command line's here), --help, the
// manual page and the once-only rule all come from it. The parameters' rows
// are made from the parameter table (model/Parameter.h): one option under
// each parameter's key. Each row's reader, which fills the cli layer's
// request and so needs Qt, is found by the row's name (cli/CommandLineOptions.h);
// the table itself is Qt-free, so that a process that loads no Qt library
// reads the same options and prints the same --help.
//
// Adding an option is adding a row, its reader and its member in
// CommandLineRequest, and where it goes with other options a rule in
// planRequest (cli/CommandLinePlan.h).
struct OptionRow {
    OptionCategory category;
    std::string_view name;
    std::string_view valueName;
    std::string description;
    // May be given more than once, each value read in turn (--events).
    bool repeatable = false;
    // A one-letter name besides the long one (-h), or none.
    char shortName = 0;

    bool isFlag() const { return valueName.empty(); }
};

// The table, in the order the values are read (and so the order in which a
// command line's first problem is found): help and version, the parameters,
// then the other options. --help lists them by category, each category's rows
// in this order.
std::span<const OptionRow> optionRows();

const OptionCategoryInfo &optionCategoryInfo(OptionCategory category);

// The row a command line's option names, by its long name or its one letter
// ("tr", "h"), as Qt's parser takes either after "-" or "--"; none for a name
// the table does not have.
const OptionRow *optionRowNamed(std::string_view name);
