#pragma once

#include "io/DesignJob.h"

#include <QString>

#include <span>
#include <string_view>
#include <optional>

class QCommandLineParser;

// The command line's design options:
//
//   --events=PATH (repeatable) [--events-format=bids|fsl|afni] [--afni-run=K]
//   [--volumes=N] [--slice-time-ref=F] [--hrf-scale=area|none] [--derivatives]
//   [--orthogonalise=yes|no] [--export-design=PATH [--format=csv|tsv|1d|fsl]]
//
// One row per option, each with the function that reads its value into a
// design job; planDesign then checks what goes together.
struct DesignOptionRow {
    std::string_view name;
    std::string_view valueName; // empty for a flag
    std::string_view description;
    // Reads the value (empty for a flag) into the job: empty on success,
    // otherwise why not, to follow "--name: ".
    QString (*read)(const QString &value, DesignJob &job);
    // May be given more than once (--events).
    bool repeatable = false;

    bool isFlag() const { return valueName.empty(); }
};

std::span<const DesignOptionRow> designOptionRows();

// After every design option is read: refuses a design without events, and
// settles the format from --format's name (empty
// when not given) or the path's extension (.csv, .tsv, .1D; FSL's folder only
// by name). Without --export-design the job is the window's (no format is
// settled, and --format is refused). Empty on success, otherwise a whole message.
QString planDesign(DesignJob &job, const QString &formatName);

// Whether the only design option given is --derivatives (which --export
// takes for the samples' derivative columns).
bool isDerivativesAlone(const DesignJob &job);

// The rows on a parser; whether an option may be given more than once.
void addDesignOptions(QCommandLineParser &parser);
bool isRepeatableDesignOption(const QString &name);

// Reads the design options set on the parser into job, made when any is set:
// empty on success, otherwise "--name: " and why not.
QString readDesignOptions(const QCommandLineParser &parser, std::optional<DesignJob> &job);
