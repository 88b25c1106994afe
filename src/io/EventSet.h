#pragma once

#include "io/EventFile.h"

#include <QString>
#include <QStringList>

#include <vector>

// The conditions of several events files together (one BIDS file, or one
// FSL or AFNI file per condition), in the order the files are given.
struct EventSet {
    std::vector<DesignCondition> conditions;
    // Each file's notes (EventTable::notes, after its path), and one line per
    // file that left rows out (skippedRowsNote).
    QStringList notes;
};

// Reads every file with the same options; all or nothing. Refused, besides
// each file's own refusals: no files, and two conditions of the same name
// (from two files, e.g. FSL files of the same stem in different folders),
// which the exports could not tell apart.
Outcome<EventSet> readEventFiles(const QStringList &paths, const EventReadOptions &options);
