#include "io/FittedCurveFile.h"

#include "io/AtomicWrite.h"
#include "model/NumberText.h"

#include <QIODevice>

#include <algorithm>
#include <string>

namespace {

constexpr char kHeader[] = "time,value\n";
// Points formatted between two writes: about a megabyte at most.
constexpr std::size_t kPointsPerWrite = 16384;
constexpr std::size_t kLineCapacity = 2 * kNumberTextCapacity + 2;

} // namespace

QString writeFittedCurve(const QString &path, std::span<const double> times, std::span<const double> values) {
    const std::size_t count = std::min(times.size(), values.size());
    return writeAtomically(path, [&](QIODevice &device) {
        if (device.write(kHeader, sizeof kHeader - 1) != qint64{sizeof kHeader - 1}) return false;
        std::string chunk;
        for (std::size_t first = 0; first < count; first += kPointsPerWrite) {
            const std::size_t end = std::min(count, first + kPointsPerWrite);
            chunk.resize((end - first) * kLineCapacity);
            char *out = chunk.data();
            for (std::size_t i = first; i < end; ++i) {
                out = writeNumber(out, times[i]);
                *out++ = ',';
                out = writeNumber(out, values[i]);
                *out++ = '\n';
            }
            const qint64 size = out - chunk.data();
            if (device.write(chunk.data(), size) != size) return false;
        }
        return true;
    });
}
