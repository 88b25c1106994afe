#include "model/Parameter.h"
#include "model/HRF.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs calculateHRF() on a model that asks for exactly expectedCount samples
// and reports the time per sample, so that sizes can be compared directly.
void runCalculate(benchmark::State &state, const HRF &model, std::int32_t expectedCount) {
    if (model.sampleCount() != expectedCount) {
        state.SkipWithError(("asks for " + std::to_string(model.sampleCount()) + " samples, not " +
                             std::to_string(expectedCount)).c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<ResponseSample> samples = model.calculateHRF();
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
        if (samples.size() != static_cast<std::size_t>(expectedCount)) {
            state.SkipWithError("calculateHRF() returned the wrong number of samples");
            return;
        }
    }
    const auto perIteration = static_cast<double>(expectedCount);
    state.SetItemsProcessed(state.iterations() * expectedCount);
    // Seconds per sample; the console prints it with an SI prefix, e.g. "12.3ns".
    state.counters["per_sample"] =
        benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["samples"] = perIteration;
}

// Wall time throughout, as the Python peer measures with perf_counter.
void BM_CalculateHRF_Defaults(benchmark::State &state) {
    runCalculate(state, HRF(), 16);
}
BENCHMARK(BM_CalculateHRF_Defaults)->UseRealTime();

// The largest list the model gives. tr = 32 / 2^20 = 2^-15 is exact in single
// precision, so the quotient is exactly 2^20 with no rounding either way.
void BM_CalculateHRF_MaxSamples(benchmark::State &state) {
    HRF model;
    model.set(Parameter::KernelLength, 32.0f);
    model.set(Parameter::Tr, 32.0f / static_cast<float>(HRF::kMaxSamples));
    runCalculate(state, model, HRF::kMaxSamples);
}
BENCHMARK(BM_CalculateHRF_MaxSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
