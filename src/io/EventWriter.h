#pragma once

#include "design/DesignEvent.h"
#include "io/EventFile.h"
#include "io/Outcome.h"

#include <QString>

#include <string>
#include <vector>

// Writing stimulus timing, so that the readers (EventFile.h) give back the
// very same events: every number in its shortest text that reads back to the
// same bits (NumberText.h).
//
// - BIDS: one events.tsv with the columns onset, duration and trial_type,
//   and modulation (the amplitude) when an event's is not 1. The rows are in
//   order of onset when that reads back the same (each condition's events in
//   their order, the conditions in theirs); otherwise condition by condition.
// - FSL 3-column: one file per condition, "<condition>.txt", a line per event
//   (onset, duration, weight).
// - AFNI stim-times: one file per condition, "<condition>.1D", one line (one
//   run) of times, "*" for a condition without events; "*amplitude" when an
//   amplitude is not 1 and ":duration" when a duration is not 0, for every
//   time of the file alike, as AFNI asks.
//
// Refused, with the condition named: no conditions; a condition without
// events, which only AFNI's '*' can hold; a BIDS trial_type that would read
// back as another (empty, "n/a", spaces around it, a line break); a condition
// name that cannot be a file's (FSL, AFNI); more events than a file may hold.

// The text of a BIDS events.tsv of the conditions.
Outcome<std::string> bidsEventsText(const std::vector<DesignCondition> &conditions);

// The text of one condition's FSL or AFNI file.
Outcome<std::string> conditionEventsText(const DesignCondition &condition, EventFormat format);

// The file a condition's FSL or AFNI events go to: "<condition>.txt" or
// "<condition>.1D".
QString conditionEventsFileName(const DesignCondition &condition, EventFormat format);

// Why the conditions cannot be saved in the format so as to read back the
// same (the refusals above, without a path), or empty.
QString eventsProblem(const std::vector<DesignCondition> &conditions, EventFormat format);

// Writes the events, all or nothing: BIDS to the file at path (atomically),
// FSL and AFNI into the folder at path (FolderWrite.h). Empty on success,
// otherwise a one-line message naming the path and the reason.
QString writeEvents(const std::vector<DesignCondition> &conditions, EventFormat format, const QString &path);
