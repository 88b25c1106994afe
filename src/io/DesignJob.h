#pragma once

#include "design/DesignGenerator.h"
#include "design/DesignMatrix.h"
#include "efficiency/DesignEfficiency.h"
#include "io/BidsDataset.h"
#include "io/EventFile.h"
#include "io/EventSet.h"
#include "io/SampleFormat.h"
#include "model/Parameter.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

// A design matrix made from events files and written to a file, without a
// window: what the command line's --export-design does.
struct DesignJob {
    QStringList eventPaths;
    EventReadOptions read;
    // --generate=TEXT instead of events files: the generator's design.
    std::optional<GeneratorRequest> generator;
    // --save-events=PATH: the events written as --save-events-format says
    // (EventWriter.h), without a window.
    QString saveEventsPath;
    std::optional<EventFormat> saveEventsFormat;
    // Nothing: defaultVolumeCount of the events, the TR and the kernel length.
    std::optional<std::size_t> volumes;
    // The regressors; its volumes are replaced by the count above.
    DesignOptions design;
    // Whether --fir-delays was given (it is for --basis=fir only).
    bool firDelaysGiven = false;
    // Whether --modulator-centre or --modulator-orthogonalise was given (they
    // are for --modulator only).
    bool modulatorOptionsGiven = false;
    // --confounds=FILE and --confound-columns: columns of a confounds table
    // added to the design after its regressors (readConfounds). Without
    // --volumes, the run has as many volumes as the table has rows.
    QString confoundsPath;
    QStringList confoundPatterns;
    // --bids=PATH instead of events files: each run's events, TR and volumes
    // from the dataset (findBidsRuns), its design written into the folder
    // exportPath names as <run>_design.tsv; the runs chosen by --task,
    // --subject, --session and --run; --tr, when given, over the sidecars'.
    QString bidsPath;
    BidsSelection bids;
    std::optional<double> bidsTr;
    // --concatenate: the runs as one session (ConcatenatedDesign.h), written
    // as one TSV at exportPath, with each run's drifts when --drift,
    // --high-pass or --polort asks for them (driftGiven: --drift was given).
    bool concatenate = false;
    bool driftGiven = false;
    QString exportPath;
    SampleFormat format = SampleFormat::Csv;
    // --efficiency: the design's figures as JSON on the standard output, with
    // the contrasts (--contrast, each as readContrast reads it; none: one per
    // condition), the drifts and noise, and the true HRF's text (--true-from,
    // read as --from reads it) when given.
    bool efficiency = false;
    QStringList contrasts;
    EfficiencyOptions efficiencyOptions;
    QString trueFrom;
};

// The job's events: its files read (all or nothing) or its generator's
// design; a refusal names the file or --generate.
Outcome<EventSet> readJobEvents(const DesignJob &job);

// A job's events read and its design built, or why not.
struct DesignJobInput {
    std::vector<DesignCondition> conditions;
    DesignOptions options; // with the run's volumes
    DesignMatrix matrix;
    // One line when there is no design; the files' notes either way.
    QString error;
    QStringList notes;
};
DesignJobInput readDesignJob(const ParameterValues &values, const DesignJob &job);

// The design of conditions already read (a job's files, or events given as a
// table by the Python module), for `volumes` volumes (nothing:
// defaultVolumeCount), built as readDesignJob builds it, with its note on
// events outside the run.
DesignJobInput designOfConditions(const ParameterValues &values, std::vector<DesignCondition> conditions,
                                  const DesignOptions &options, std::optional<std::size_t> volumes);

struct DesignJobResult {
    enum class Status {
        Written,
        // An events file, or parameters the design cannot use; nothing written.
        BadInput,
        // The write failed; nothing was left half written.
        WriteFailed,
    };
    Status status = Status::Written;
    // One line for BadInput and WriteFailed.
    QString error;
    // Lines to show even on success: how each file was read, rows left out of
    // BIDS files, events that lie outside the run.
    QStringList notes;
};

// Reads every file, builds the design for the parameters and writes it.
DesignJobResult runDesignJob(const ParameterValues &values, const DesignJob &job);

// Writes the job's events to its saveEventsPath in its saveEventsFormat:
// BadInput for events that cannot be read or saved so as to read back the
// same, WriteFailed for a failed write (nothing left half written).
DesignJobResult saveJobEvents(const DesignJob &job);
