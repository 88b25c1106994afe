#pragma once

#include "io/DesignJob.h"

#include <QString>

#include <optional>
#include <variant>

class QCommandLineParser;

// The command line's design options, kept apart from the rest so that the
// parser only adds them and hands them its values:
//
//   --events=PATH (repeatable) [--events-format=bids|fsl|afni] [--afni-run=K]
//   [--volumes=N] [--slice-time-ref=F] [--hrf-scale=area|none] [--derivatives]
//   [--orthogonalise=yes|no] --export-design=PATH [--format=csv|tsv|1d|fsl]

void addDesignOptions(QCommandLineParser &parser);

// Whether any design option is on the command line.
bool hasDesignOptions(const QCommandLineParser &parser);

// The design export the options ask for (the parameters are filled in later),
// or a one-line refusal naming the option. formatName is --format's value, if
// any, which --export-design shares with --export; only call this when
// hasDesignOptions().
std::variant<DesignJob, QString> designJobFrom(const QCommandLineParser &parser, const QString &formatName);
