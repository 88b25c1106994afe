#include "model/Parameter.h"
#include "model/HRF.h"
#include "io/SampleExport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// The largest export: tr = 32 / 2^20 = 2^-15 s is exact, so a kernel of 32 s
// asks for exactly 2^20 samples.
HRF largestModel() {
    HRF model;
    model.set(Parameter::KernelLength, 32.0f);
    model.set(Parameter::Tr, 32.0f / static_cast<float>(HRF::kMaxSamples));
    return model;
}

void reportSize(benchmark::State &state, std::int64_t bytes) {
    state.SetItemsProcessed(state.iterations() * HRF::kMaxSamples);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// Formatting alone: the samples are computed once, the text goes to memory.
void BM_ExportCsv_ToMemory(benchmark::State &state) {
    const SampleExport exporter(largestModel(), SampleFormat::Csv);
    if (exporter.samples().size() != static_cast<std::size_t>(HRF::kMaxSamples)) {
        state.SkipWithError("the model does not give 2^20 samples");
        return;
    }
    std::int64_t bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!exporter.writeTo(buffer)) {
            state.SkipWithError("the write failed");
            return;
        }
        bytes = buffer.size();
        benchmark::DoNotOptimize(buffer.data().constData());
    }
    reportSize(state, bytes);
}
BENCHMARK(BM_ExportCsv_ToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// What "hrfplot --export=FILE.csv" does: sample the model, format, write the
// file atomically in /tmp.
void BM_ExportCsv_ToFile(benchmark::State &state) {
    QTemporaryDir folder(QStringLiteral("/tmp/hrfplot-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("hrf.csv"));
    const HRF model = largestModel();
    for (auto _ : state) {
        const SampleExport exporter(model, SampleFormat::Csv);
        const QString error = exporter.writeFile(path);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    reportSize(state, QFileInfo(path).size());
}
BENCHMARK(BM_ExportCsv_ToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
