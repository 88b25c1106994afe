#pragma once

#include "io/DesignJob.h"

#include <QString>

// The rules between the command line's design options:
//
//   --events=PATH (repeatable) [--events-format=bids|fsl|afni] [--afni-run=K]
//   [--volumes=N] [--slice-time-ref=F] [--hrf-scale=area|none] [--derivatives]
//   [--orthogonalise=yes|no] [--modulator=COLUMN … [--modulator-centre=mean|none]
//   [--modulator-orthogonalise=yes|no]] [--duration-column=COLUMN]
//   [--confounds=FILE --confound-columns=NAMES]
//   [--export-design=PATH [--format=csv|tsv|1d|fsl]]
//   [--bids=PATH [--task …] [--concatenate [--drift=MODEL …]]]
//   [--efficiency [--contrast=TEXT …] [--drift=MODEL] [--high-pass=SECONDS]
//    [--polort=N] [--ar1=RHO] [--true-from=TEXT]]
//
// Their rows, with the functions that read each value into the request's
// design job, are in the option table (CommandLineOptions.h), under Design and
// Efficiency; the job is made by the first of them given.

// After every design option is read: refuses a design without events, options
// that need another (--modulator-centre without --modulator, --confounds
// without its columns), modulators with the FIR basis or non-BIDS files, and
// modulators, durations from a column or confounds for the window; and
// settles the format from --format's name (empty
// when not given) or the path's extension (.csv, .tsv, .1D; FSL's folder only
// by name). Without --export-design the job is the window's (no format is
// settled, and --format is refused). Empty on success, otherwise a whole message.
QString planDesign(DesignJob &job, const QString &formatName);

// Whether the only design option given is --derivatives (which --export
// takes for the samples' derivative columns).
bool isDerivativesAlone(const DesignJob &job);
