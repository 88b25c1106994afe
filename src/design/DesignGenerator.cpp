#include "design/DesignGenerator.h"

#include "model/NumberText.h"
#include "model/OneLineText.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

bool isFinite(double x) { return std::isfinite(x); }

std::string countError(int count) {
    if (count < 1 || count > kMaxGeneratedEvents) return "the count must be from 1 to 10000";
    return {};
}

// The last event's end, which is the design's furthest time, within the
// bound every events file keeps to.
std::string reachError(const DesignCondition &condition) {
    const DesignEvent &last = condition.events.back();
    if (last.onset + last.duration <= kMaxEventMagnitude) return {};
    return "the design would reach " + formatNumber(last.onset + last.duration) + " s, beyond the 1e+15 s an events file may hold; use fewer or shorter blocks or intervals";
}

// A uniform number in [0, 1) from the top 53 bits: std::mt19937_64's output is
// the same everywhere, the standard distributions' are not.
double unitUniform(std::mt19937_64 &random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

} // namespace

GeneratedDesign blockDesign(double blockSeconds, double restSeconds, int count) {
    GeneratedDesign design{{"block", {}}, countError(count)};
    if (!(blockSeconds > 0.0 && isFinite(blockSeconds))) design.error = "the block length must be a positive number of seconds";
    else if (!(restSeconds >= 0.0 && isFinite(restSeconds))) design.error = "the rest length must be 0 or more seconds";
    if (!design.ok()) return design;
    for (int i = 0; i < count; ++i)
        design.condition.events.push_back({restSeconds + i * (blockSeconds + restSeconds), blockSeconds, 1.0});
    design.error = reachError(design.condition);
    if (!design.ok()) design.condition.events.clear();
    return design;
}

GeneratedDesign eventRelatedDesign(int count, double meanInterval, double jitter, double duration,
                                   std::uint64_t seed) {
    GeneratedDesign design{{"event", {}}, countError(count)};
    if (!(meanInterval > 0.0 && isFinite(meanInterval))) design.error = "the mean interval must be a positive number of seconds";
    else if (!(jitter >= 0.0 && jitter < meanInterval)) design.error = "the jitter must be 0 or more and less than the mean interval";
    else if (!(duration >= 0.0 && isFinite(duration))) design.error = "the duration must be 0 or more seconds";
    if (!design.ok()) return design;
    std::mt19937_64 random(seed);
    double onset = 0.0;
    for (int i = 0; i < count; ++i) {
        onset += meanInterval + jitter * (2.0 * unitUniform(random) - 1.0);
        design.condition.events.push_back({onset, duration, 1.0});
    }
    design.error = reachError(design.condition);
    if (!design.ok()) design.condition.events.clear();
    return design;
}

std::span<const GeneratorSetting> generatorSettings(GeneratorKind kind) {
    if (kind == GeneratorKind::Block) return kBlockSettings;
    return kEventSettings;
}

std::string_view generatorKindName(GeneratorKind kind) { return kind == GeneratorKind::Block ? "block" : "event"; }

GeneratorRequest defaultGeneratorRequest(GeneratorKind kind) {
    GeneratorRequest request{kind, {}};
    for (const GeneratorSetting &setting : generatorSettings(kind)) request.values.push_back(setting.initial);
    return request;
}

std::string readGeneratorValue(const GeneratorSetting &setting, std::string_view text, double &value) {
    const NumberRead<double> number = readDouble(text);
    if (!number.ok()) return std::string(refusalReason(number.status, true));
    // Counts and seeds: within what they are stored in.
    if (setting.whole && !(std::floor(number.value) == number.value && number.value >= 0.0 &&
                           number.value <= kMaxGeneratorWhole))
        return "is not a whole number from 0 to " + formatNumber(kMaxGeneratorWhole);
    value = number.value;
    return {};
}

GeneratorRead readGeneratorText(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string_view kindText = text.substr(0, colon);
    GeneratorRead read;
    if (kindText == generatorKindName(GeneratorKind::Block)) read.request = defaultGeneratorRequest(GeneratorKind::Block);
    else if (kindText == generatorKindName(GeneratorKind::EventRelated))
        read.request = defaultGeneratorRequest(GeneratorKind::EventRelated);
    else {
        read.error = "\"" + oneLineText(kindText) + "\" is no generator; use block:SETTINGS or event:SETTINGS";
        return read;
    }
    const std::span<const GeneratorSetting> settings = generatorSettings(read.request.kind);
    std::string keys;
    for (const GeneratorSetting &setting : settings) keys += (keys.empty() ? "" : ", ") + std::string(setting.key);
    std::vector<bool> given(settings.size(), false);
    const std::string_view list = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    // Every item between commas, an empty one included ("length=20,").
    for (std::size_t at = 0; !list.empty() && at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view item = list.substr(at, comma - at);
        at = comma + 1;
        const std::size_t equals = item.find('=');
        const std::string_view key = item.substr(0, equals);
        std::size_t index = 0;
        while (index < settings.size() && settings[index].key != key) ++index;
        if (index == settings.size()) {
            read.error = std::string(generatorKindName(read.request.kind)) + " has no setting \"" + oneLineText(key) +
                         "\"; its settings are " + keys;
            return read;
        }
        if (equals == std::string_view::npos) {
            read.error = std::string(key) + ": give a value, " + std::string(key) + "=VALUE";
            return read;
        }
        if (given[index]) {
            read.error = std::string(key) + " is given twice";
            return read;
        }
        given[index] = true;
        const std::string_view value = item.substr(equals + 1);
        if (const std::string why = readGeneratorValue(settings[index], value, read.request.values[index]); !why.empty()) {
            read.error = std::string(key) + ": \"" + oneLineText(value) + "\" " + why;
            return read;
        }
    }
    return read;
}

std::string generatorText(const GeneratorRequest &request) {
    std::string text(generatorKindName(request.kind));
    const std::span<const GeneratorSetting> settings = generatorSettings(request.kind);
    for (std::size_t i = 0; i < settings.size() && i < request.values.size(); ++i)
        ((text += i == 0 ? ':' : ',') += settings[i].key) += '=' + formatNumber(request.values[i]);
    return text;
}

GeneratedDesign generateDesign(const GeneratorRequest &request) {
    const std::vector<double> &v = request.values;
    if (v.size() != generatorSettings(request.kind).size()) return {{}, "the generator's settings are incomplete"};
    if (request.kind == GeneratorKind::Block) return blockDesign(v[0], v[1], static_cast<int>(v[2]));
    return eventRelatedDesign(static_cast<int>(v[0]), v[1], v[2], v[3], static_cast<std::uint64_t>(v[4]));
}
