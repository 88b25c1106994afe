// Events files and the designs made of them. Checks what must hold whatever
// the input: no crash; a refusal is one line naming the line or the file's
// problem; whatever is read has finite onsets and amplitudes and durations of
// 0 or more, within the event limit; its design matrix has a finite value at
// every volume, and its CSV export reads back bit for bit.
//
// Input: the first byte picks the format (by content, BIDS, FSL or AFNI, by
// its value modulo 4) and the second the AFNI run (modulo 4, so 0 is tried
// too); the rest is the file's text. The two bytes' upper bits pick the
// design's options (the run length, derivatives, orthogonalisation, scale,
// slice-timing reference) and the TR and kernel length, extremes among them
// (infinite, NaN, huge, tiny, negative); all of them 0 is the default design,
// which must be made of any events read whose columns' names do not clash.
// Other designs are made or refused
// with a one-line message, never with a value that is not finite.
#include "design/DesignMatrix.h"
#include "io/DesignExport.h"
#include "io/EventFile.h"
#include "model/Parameter.h"
#include "Require.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Enough volumes to reach events anywhere a design could use, few enough to
// keep thousands of inputs a second.
constexpr std::size_t kMaxFuzzVolumes = 512;

bool oneLine(const QString &message) {
    return !message.isEmpty() && !message.contains(QLatin1Char('\n')) && !message.contains(QLatin1Char('\r'));
}

ParameterValues defaults() {
    ParameterValues values{};
    for (const ParameterInfo &row : kParameters) values[parameterIndex(row.id)] = row.defaultValue;
    return values;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What the upper bits of the first two bytes choose.
struct DesignChoice {
    ParameterValues values = defaults();
    DesignOptions options;
    bool isDefault = true;
};

DesignChoice designChoice(std::uint8_t formatByte, std::uint8_t runByte, const std::vector<DesignCondition> &conditions) {
    // The TR and kernel length: the defaults first, then what a typed field can hold.
    constexpr std::pair<double, double> kTimings[] = {{2.0, 32.0},  {2.0, kInf}, {2.0, kNaN},  {1e-3, 1e30},
                                                      {1e6, 32.0}, {1e-30, 32.0}, {2.0, -5.0}, {-2.0, 0.0}};
    constexpr double kSliceTimes[] = {0.0, 0.5, 0.999999999999, 0.25, -0.0, 1e-300, 0.75, 0.125};
    DesignChoice choice;
    const auto [tr, kernel] = kTimings[(runByte >> 5) & 7];
    choice.values[parameterIndex(Parameter::Tr)] = tr;
    choice.values[parameterIndex(Parameter::KernelLength)] = kernel;
    choice.options.sliceTimeReference = kSliceTimes[(runByte >> 2) & 7];
    choice.options.derivatives = (formatByte & 0x10) == 0;
    choice.options.scale = (formatByte & 0x20) == 0 ? HrfScale::Area : HrfScale::None;
    choice.options.orthogonalise = (formatByte & 0x40) == 0;
    const std::size_t automatic = std::min(defaultVolumeCount(conditions, tr, kernel), kMaxFuzzVolumes);
    const std::size_t volumes[] = {automatic, 1, kMaxFuzzVolumes, automatic / 3 + 1};
    choice.options.volumes = volumes[(formatByte >> 2) & 3];
    choice.isDefault = (formatByte & 0xfc) == 0 && (runByte & 0xfc) == 0;
    return choice;
}

// Whether two of the design's columns, or one and the time column, would
// share a name: a condition "go_derivative" beside "go" with derivatives. The
// design refuses such events by name whatever its options.
bool namesClash(const std::vector<DesignCondition> &conditions, const DesignOptions &options) {
    std::vector<std::string> names = designColumnNames(conditions, options);
    names.emplace_back(kDesignTimeColumn);
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

void checkDesign(const std::vector<DesignCondition> &conditions, const DesignChoice &choice) {
    const DesignBuild build = buildDesignMatrix(choice.values, conditions, choice.options);
    if ((!choice.isDefault || namesClash(conditions, choice.options)) && !build.ok()) {
        require(oneLine(QString::fromStdString(build.error)), "a refused design has a one-line message");
        return;
    }
    require(build.ok(), "the defaults make a design of any events read");
    require(build.matrix.times.size() == choice.options.volumes, "a row per volume");
    for (const DesignColumn &column : build.matrix.columns)
        for (double value : column.values) require(std::isfinite(value), "every regressor value is finite");

    const std::string text = designText(build.matrix, SampleFormat::Csv);
    const char *at = text.data() + text.find('\n') + 1;
    const char *end = text.data() + text.size();
    for (std::size_t row = 0; row < build.matrix.times.size(); ++row) {
        double time = 0.0;
        auto read = std::from_chars(at, end, time);
        require(read.ec == std::errc() && time == build.matrix.times[row], "the times read back");
        at = read.ptr;
        for (const DesignColumn &column : build.matrix.columns) {
            require(at < end && *at == ',', "the columns are separated");
            double value = 0.0;
            read = std::from_chars(at + 1, end, value);
            require(read.ec == std::errc() && value == column.values[row], "the values read back bit for bit");
            at = read.ptr;
        }
        require(at < end && *at == '\n', "one row a line");
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::uint8_t formatByte = size > 0 ? data[0] : 0;
    const std::uint8_t runByte = size > 1 ? data[1] : 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + std::min<std::size_t>(size, 2),
                                size - std::min<std::size_t>(size, 2));
    EventReadOptions options;
    const std::optional<EventFormat> formats[] = {std::nullopt, EventFormat::Bids, EventFormat::Fsl, EventFormat::Afni};
    options.format = formats[formatByte % 4];
    options.afniRun = runByte % 4;

    const Outcome<EventTable> table = parseEvents(text, QStringLiteral("condition"), options);
    if (!table.ok()) {
        require(oneLine(table.error()), "a refused events file has a one-line message");
        return 0;
    }
    std::size_t events = 0;
    for (const DesignCondition &condition : table.value().conditions) {
        require(!condition.name.empty(), "every condition has a name");
        for (const DesignEvent &event : condition.events) {
            require(std::isfinite(event.onset) && std::isfinite(event.amplitude), "onsets and amplitudes are finite");
            require(event.duration >= 0.0 && std::isfinite(event.duration), "durations are 0 or more");
            ++events;
        }
    }
    require(events <= kMaxEventsPerFile, "at most the event limit");
    checkDesign(table.value().conditions, designChoice(formatByte, runByte, table.value().conditions));
    return 0;
}
