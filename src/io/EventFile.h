#pragma once

#include "design/DesignEvent.h"
#include "io/Outcome.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
    // BIDS: columns whose numbers become each condition's parametric
    // modulators (DesignCondition::modulators), in this order. A condition
    // with "n/a" there for every event (a stop trial's reaction time) gets no
    // such modulator, with a note; one with "n/a" for some events only is
    // refused with the line, since leaving an event out of the modulator alone
    // would give it the condition's mean without a word.
    std::vector<std::string> modulatorColumns;
    // BIDS: the column the durations are read from instead of "duration"
    // (e.g. response_time, for epochs as long as the response); its "n/a"
    // leaves the row out as the duration's does.
    std::string durationColumn;

    friend bool operator==(const EventReadOptions &, const EventReadOptions &) = default;
};

struct EventTable {
    EventFormat format = EventFormat::Bids;
    std::vector<DesignCondition> conditions;
    // BIDS rows left out for an "n/a" in their onset, duration or amplitude.
    std::size_t skippedRows = 0;
    // What the user is told even when the file is read, without the path:
    // how the content chose the format ("read as FSL 3-column: …", not when
    // the format was given), a chosen AFNI run without events, trial types
    // read without the spaces around them.
    QStringList notes;
};

inline constexpr std::size_t kMaxEventsPerFile = 100'000;
// A larger file is refused by its size, unread.
inline constexpr std::int64_t kMaxEventFileSize = std::int64_t{64} << 20;

// "bids", "fsl", "afni", as the command line names them.
std::optional<EventFormat> eventFormatForName(std::string_view name);

// The format by content, after a byte order mark: a first line (that is not
// blank) whose tab-separated fields include "onset" and "duration" is BIDS; a
// file whose times carry '*' or ':', or whose name ends in ".1D", or whose
// lines all hold other than three fields, is AFNI; three numbers a line is
// FSL. Fitting none cleanly: a first line of words that is no BIDS header
// (a CSV, a header in capitals), and lines of three numbers mixed with
// lines of another count (a broken FSL file, or AFNI runs that
// happen to hold three times), which would otherwise be read in a way the
// user did not mean.
struct EventFormatGuess {
    // Nothing: the text fits no format cleanly.
    std::optional<EventFormat> format;
    // Why this format (", its header names onset and duration"), or why none
    // ("line 1: …"), in words that follow the format's name.
    QString reason;
};
EventFormatGuess guessEventFormat(std::string_view text, std::string_view fileName);

// The events in the text; `name` is the condition name FSL and AFNI files give
// (the file's stem). Refusals start with "line N: " where there is a line.
Outcome<EventTable> parseEvents(std::string_view text, const QString &name, const EventReadOptions &options);

// The events in the file; a refusal starts with the path.
Outcome<EventTable> readEventFile(const QString &path, const EventReadOptions &options);

// What the user is told about rows that were left out, or nothing.
QString skippedRowsNote(const QString &path, std::size_t skippedRows);
