#pragma once

#include "design/DesignEvent.h"

#include <cstdint>
#include <string>

// Designs made without a file, for teaching: a block design and a fast
// event-related design. Each gives one condition, or an error saying which
// setting is out of range.
struct GeneratedDesign {
    DesignCondition condition;
    std::string error;

    bool ok() const { return error.empty(); }
};

// At most this many blocks or events.
inline constexpr int kMaxGeneratedEvents = 10'000;

// `count` blocks of `blockSeconds` (> 0), each after `restSeconds` (≥ 0) of
// rest: onsets rest, rest + (block + rest), …; named "block".
GeneratedDesign blockDesign(double blockSeconds, double restSeconds, int count);

// `count` events of `duration` seconds (≥ 0; 0 for impulses), named "event",
// whose intervals (onset to onset, the first from 0) are drawn uniformly from
// [mean − jitter, mean + jitter] (0 ≤ jitter < mean) by a generator seeded with
// `seed`: the same settings give the same design on every machine.
GeneratedDesign eventRelatedDesign(int count, double meanInterval, double jitter, double duration,
                                   std::uint64_t seed);
