#pragma once

#include "design/DesignComputation.h"
#include "design/DesignEvent.h"
#include "design/DesignMatrix.h"
#include "model/Parameter.h"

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

// A session as the window keeps it: each run's name, its events (onsets from
// its own first volume) and its length in volumes.
struct SessionRunEvents {
    std::string name;
    std::vector<DesignCondition> conditions;
    std::size_t volumes = 0;
};

// The session's conditions as one list, for what names a session's
// conditions (the contrasts): each name any run has, in the order first met,
// with every run's events at their times in the session (run r's onsets
// moved on by the runs before it).
std::vector<DesignCondition> sessionConditions(std::span<const SessionRunEvents> runs, double tr);

// The session's design as a view shows it: each run computed as
// computeDesign computes one run (options.volumes replaced by the run's), its
// matrix stacked by concatenateRuns (no drifts: the constants alone), its
// curves and events moved on to the session's times, and where each run
// after the first starts. The curves are the conditions' columns', 0 in a
// run without the condition (the constants, which the matrix ends with, have
// none). Refused with the run named: a run
// whose design is refused; refused as concatenateRuns refuses.
DesignResult computeSession(const ParameterValues &values, std::span<const SessionRunEvents> runs,
                            const DesignOptions &options);

// The work computeSession does, as designWork counts it.
double sessionWork(const ParameterValues &values, std::span<const SessionRunEvents> runs, const DesignOptions &options);
