// Events files and the designs made of them. Checks what must hold whatever
// the input: no crash; a refusal is one line naming the line or the file's
// problem; whatever is read has finite onsets and amplitudes and durations of
// 0 or more, within the event limit; its design matrix has a finite value at
// every volume, and its CSV export reads back bit for bit.
//
// Input: the first byte picks the format (by content, BIDS, FSL or AFNI, by
// its value modulo 4) and the second the AFNI run (modulo 4, so 0 is tried
// too); the rest is the file's text.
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

void checkDesign(const std::vector<DesignCondition> &conditions) {
    const ParameterValues values = defaults();
    DesignOptions options;
    options.volumes = std::min(defaultVolumeCount(conditions, 2.0, 32.0), kMaxFuzzVolumes);
    options.derivatives = true;
    const DesignBuild build = buildDesignMatrix(values, conditions, options);
    require(build.ok(), "the defaults make a design of any events read");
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
    checkDesign(table.value().conditions);
    return 0;
}
