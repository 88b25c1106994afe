#pragma once

#include "io/Outcome.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

// Which runs of a BIDS dataset to take: an empty field takes every value.
// Labels are compared as written, and numerically when both are whole
// numbers (run-1 is run-01).
struct BidsSelection {
    QString task;
    QString subject;
    QString session;
    QString run;

    friend bool operator==(const BidsSelection &, const BidsSelection &) = default;
};

// One run found: its events, its image, and what its design needs.
struct BidsRun {
    // The run's file name up to its suffix, e.g. "sub-01_ses-1_task-x_run-1".
    QString name;
    QString eventsPath;
    QString imagePath;
    // The repetition time used, in seconds, and the image's volumes.
    double tr = 0.0;
    std::size_t volumes = 0;
    // Lines to show: a TR given on the command line over the dataset's.
    QStringList notes;
};

// The runs under `path` (a dataset's root, a subject's or session's folder, a
// func/ folder, or one *_bold.nii or *_bold.nii.gz), in the order of their
// names. Each run is an events file *_events.tsv in a func/ folder with its
// image of the same name ending _bold.nii.gz or _bold.nii; the TR is the
// RepetitionTime of its JSON sidecars, read by the inheritance principle
// (every *_bold.json from the dataset's root, the folder holding
// dataset_description.json, down to the run's folder whose entities the run
// has; the nearest folder wins); the volumes are the image header's fourth
// dimension (NIfTI-1 or NIfTI-2, gzip-compressed or not; only the header is
// read). Refused, naming the run: no image, an image that cannot be read, no
// RepetitionTime, an image whose TR (pixdim[4] in its time unit) differs from
// the sidecar's. `commandLineTr` (--tr), when given, is used instead of the
// sidecar's, with a note where they differ or the sidecar has none. Refused
// as well: a path that is none of these, and no run that the selection takes.
Outcome<std::vector<BidsRun>> findBidsRuns(const QString &path, const BidsSelection &selection,
                                          std::optional<double> commandLineTr);

// One run's events file found under a path, not yet read: what the window
// lists to choose from before reading the one chosen.
struct BidsRunFile {
    // As BidsRun::name.
    QString name;
    QString eventsPath;
    // Where the dataset's root is taken to be when no dataset_description.json
    // is found above the run.
    QString fallbackRoot;
};

// The events files of the runs under path that the selection takes, in the
// order of their names, unread (none: an empty list); refused as findBidsRuns
// refuses a path.
Outcome<std::vector<BidsRunFile>> bidsRunFiles(const QString &path, const BidsSelection &selection);

// The run of one events file, read and checked as findBidsRuns reads each.
Outcome<BidsRun> readBidsRun(const BidsRunFile &file, std::optional<double> commandLineTr);

// The number of volumes and the TR in seconds (nothing when the header gives
// none or no time unit) of a NIfTI image's header, or why it cannot be read.
struct NiftiHeader {
    std::size_t volumes = 0;
    std::optional<double> tr;
};
Outcome<NiftiHeader> readNiftiHeader(const QString &path);
