#pragma once

#include "design/ConcatenatedDesign.h"
#include "io/BidsDataset.h"
#include "io/DesignJob.h"
#include "model/Parameter.h"

#include <QString>
#include <QStringList>

#include <vector>

// One run of a dataset as a design job of its own: its events file (BIDS by
// definition) and its volumes, with the dataset's job's other options.
DesignJob bidsRunJob(const DesignJob &job, const BidsRun &run);

// One run's events read and its design built with its own TR.
DesignJobInput bidsRunDesign(const ParameterValues &values, const DesignJob &job, const BidsRun &run);

// Why a job's confounds table cannot go with these runs (it is one run's,
// and there are several), or empty.
QString bidsConfoundsProblem(const DesignJob &job, std::size_t runs);

// The runs of a dataset as one concatenated session, as --concatenate writes
// it and the window opens it.
struct BidsSession {
    std::vector<BidsRun> runs;
    // Each run's events read and its design built, in the runs' order.
    std::vector<DesignJobInput> designs;
    // The runs stacked (concatenateRuns), with their drifts when asked.
    DesignMatrix matrix;
    // Lines to show even when the session is refused: the runs' notes (a TR
    // from the command line), each run's events files' notes.
    QStringList notes;
    // Why there is no session, one line naming the run; and the option the
    // refusal is of on the command line (--concatenate, --drift), or empty
    // when the message names its run or its file itself.
    QString error;
    QString option;
    bool ok() const { return error.isEmpty(); }
};

// The runs job.bidsPath, job.bids and job.bidsTr choose (findBidsRuns), each
// built as bidsRunDesign builds it for the parameters, with the drift columns
// of job.efficiencyOptions.drift for the run alone when job.driftGiven or the
// drift options are not the defaults, stacked in their order. Refused before
// anything is built: the dataset (as findBidsRuns refuses it), a confounds
// table with several runs, runs of two TRs (both named), drift options that
// cannot be used; then a run whose events or design are refused, a run too
// short for its drifts and constant, and what concatenateRuns refuses.
BidsSession readBidsSession(const DesignJob &job, const ParameterValues &values);
