#pragma once

#include "design/DesignMatrix.h"

#include <span>
#include <string>
#include <vector>

// Several runs as one concatenated session, as SPM models one after
// spm_fmri_concatenate: the runs' volumes one after the other, each condition
// one column over them all (one estimate per condition), each run's part of
// it that run's own regressor (computed from its own events, so that no
// response runs over into the next run), and per run a constant and, when
// asked, its drifts, which are 0 in the other runs' rows.
struct SessionRun {
    // The run's design: its times from its own first volume, its columns.
    DesignMatrix design;
    // The run's drift columns, in its volumes (none without drifts).
    std::vector<DesignColumn> drifts;
};

struct ConcatenatedDesign {
    DesignMatrix matrix;
    // Why the runs cannot be one session, or empty.
    std::string error;
    bool ok() const { return error.empty(); }
};

// The name of run `run`'s (from 1) constant, and of its drift named `drift`:
// run2_constant, run2_drift_1.
std::string runConstantName(std::size_t run);
std::string runDriftName(std::size_t run, const std::string &drift);

// The runs stacked, in their order, `tr` seconds apart throughout: run r's
// times move on by the length of the runs before it (their volumes times
// tr). The columns are the conditions' (every name any run has, in the order
// first met, 0 in a run that lacks it), then each run's drifts, then each
// run's constant (SPM's session constants come last). Refused: no runs, a
// run whose columns are not as long as its times, a column name given twice.
ConcatenatedDesign concatenateRuns(std::span<const SessionRun> runs, double tr);
