#pragma once

#include "design/DesignEvent.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The generators' settings as one text, the command line's --generate and
// what the generator dialogs show: "block:length=20,rest=20,count=8" or
// "event:count=60,interval=4,jitter=2,duration=0,seed=1". A setting left out
// takes its default (the dialogs' first values); the same text gives the
// same design everywhere.
enum class GeneratorKind { Block, EventRelated };

struct GeneratorSetting {
    std::string_view key;
    // For messages: "block length".
    std::string_view name;
    // Counts and seeds: whole numbers from 0 to kMaxGeneratorWhole.
    bool whole;
    double initial;
};

inline constexpr double kMaxGeneratorWhole = 2147483647.0;

// Blocks of 20 s with 20 s of rest, eight of them: the classic block design.
inline constexpr GeneratorSetting kBlockSettings[] = {
    {"length", "block length", false, 20.0},
    {"rest", "rest length", false, 20.0},
    {"count", "number of blocks", true, 8.0},
};
// A fast event-related design: impulses 4 s apart on average, ±2 s.
inline constexpr GeneratorSetting kEventSettings[] = {
    {"count", "number of events", true, 60.0},
    {"interval", "mean interval", false, 4.0},
    {"jitter", "jitter", false, 2.0},
    {"duration", "duration", false, 0.0},
    {"seed", "seed", true, 1.0},
};

std::span<const GeneratorSetting> generatorSettings(GeneratorKind kind);
// "block" or "event".
std::string_view generatorKindName(GeneratorKind kind);

// A generator and its settings' values, in the order of generatorSettings.
struct GeneratorRequest {
    GeneratorKind kind = GeneratorKind::Block;
    std::vector<double> values;
    friend bool operator==(const GeneratorRequest &, const GeneratorRequest &) = default;
};

// The request with every setting at its default.
GeneratorRequest defaultGeneratorRequest(GeneratorKind kind);

// Reads one setting's value with the one number reader; empty, or why not,
// in words that follow the quoted text ("is not a whole number").
std::string readGeneratorValue(const GeneratorSetting &setting, std::string_view text, double &value);

struct GeneratorRead {
    GeneratorRequest request;
    // Empty when read: otherwise one line, in lower case, naming the setting.
    std::string error;
    bool ok() const { return error.empty(); }
};
GeneratorRead readGeneratorText(std::string_view text);

// The text that reads back as the request, every setting written.
std::string generatorText(const GeneratorRequest &request);

// The design the request makes (blockDesign or eventRelatedDesign).
GeneratedDesign generateDesign(const GeneratorRequest &request);
