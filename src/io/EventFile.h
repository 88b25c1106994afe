#pragma once

#include "design/DesignEvent.h"
#include "io/Outcome.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Reading stimulus timing: the events of one or more conditions, in seconds
// from the first stored volume.
//
// - BIDS events.tsv: tab-separated with a header row; "onset" and "duration"
//   required, "trial_type" optional (one condition per value, in the order
//   they first appear; "n/a" or no column: one condition named "events"),
//   the amplitude from a "modulation" column when there is one, else 1. A row
//   with "n/a" in its onset, duration or amplitude is left out, and counted.
//   Other columns are ignored; a field in double quotes may hold a tab.
// - FSL 3-column: whitespace-separated onset, duration, weight, each line
//   holding whole events (normally one); one file is one condition, named
//   after the file's stem. A token that is not a number, or a line whose count
//   is not divisible by 3, is refused (FEAT stops reading at the first, and
//   reads the second shifted, without a word).
// - AFNI stim-times: one line per run, '*' alone for a run without events;
//   each time "onset", "onset*amplitude", "onset:duration" or
//   "onset*amplitude:duration"; one file is one condition named after the
//   file's stem. The run is chosen (1-based). Times before 0 or after the run
//   are kept: their response is exact, not dropped.
//
// Onsets may be negative; durations must be 0 (an impulse) or more. A UTF-8
// byte order mark is skipped, lines may end in "\r\n". A refusal names the
// file, the line and the problem.
enum class EventFormat { Bids, Fsl, Afni };

struct EventReadOptions {
    // Nothing: the content decides (see detectEventFormat).
    std::optional<EventFormat> format;
    // AFNI: the run whose line is read, from 1.
    int afniRun = 1;
};

struct EventTable {
    EventFormat format = EventFormat::Bids;
    std::vector<DesignCondition> conditions;
    // BIDS rows left out for an "n/a" in their onset, duration or amplitude.
    std::size_t skippedRows = 0;
};

inline constexpr std::size_t kMaxEventsPerFile = 100'000;
// A larger file is refused by its size, unread.
inline constexpr std::int64_t kMaxEventFileSize = std::int64_t{64} << 20;

// "bids", "fsl", "afni", as the command line names them.
std::optional<EventFormat> eventFormatForName(std::string_view name);

// The format by content: a first line (that is not blank) whose first two
// tab-separated fields are "onset" and "duration" is BIDS; a file whose times
// carry '*' or ':', or whose name ends in ".1D", or whose lines do not all hold
// exactly three fields, is AFNI; what is left (three numbers a line) is FSL.
EventFormat detectEventFormat(std::string_view text, std::string_view fileName);

// The events in the text; `name` is the condition name FSL and AFNI files give
// (the file's stem). Refusals start with "line N: " where there is a line.
Outcome<EventTable> parseEvents(std::string_view text, const QString &name, const EventReadOptions &options);

// The events in the file; a refusal starts with the path.
Outcome<EventTable> readEventFile(const QString &path, const EventReadOptions &options);

// What the user is told about rows that were left out, or nothing.
QString skippedRowsNote(const QString &path, std::size_t skippedRows);
