#pragma once

#include <string>
#include <vector>

// One event of a stimulus design, in seconds from the first stored volume.
// A duration of 0 is an impulse of unit area (BIDS's and SPM's meaning of a
// zero duration); a positive duration is a box of height `amplitude`. Onsets
// before 0 and after the run are kept: their response is computed exactly.
// Times, durations and amplitudes beyond this magnitude are refused, by the
// readers and the generators alike: no run is that long, and the regressors
// of 100,000 such events stay far inside double precision's range.
inline constexpr double kMaxEventMagnitude = 1e15;

struct DesignEvent {
    double onset = 0.0;
    double duration = 0.0;
    double amplitude = 1.0;
};

// A parametric modulator of a condition: one value per event (values[i] for
// events[i]), e.g. each trial's reaction time. It adds a regressor in which
// each event's response is scaled by its value (mean-centred within the
// condition unless asked not to), named "<condition>_x_<name>".
struct DesignModulator {
    std::string name;
    std::vector<double> values;
};

// The events of one condition (one regressor, and its derivatives when asked).
// Events may overlap and share onsets or offsets: their responses add.
struct DesignCondition {
    std::string name;
    std::vector<DesignEvent> events;
    std::vector<DesignModulator> modulators{};
};
