#include "model/ContinuousHrf.h"
#include "model/HRF.h"
#include "model/HrfDerivatives.h"
#include "model/ShapeMetrics.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A 4K-wide plot drawn with one point per pixel column.
constexpr int kPlotPoints = 3840;

// A continuous curve (Curve, giving Sample points) at every column of a 4K
// plot over the default kernel, the curve built afresh as after a change.
template <typename Curve, typename Sample>
void BM_ContinuousOver4KColumns(benchmark::State &state) {
    const HRF model;
    std::vector<Sample> points(kPlotPoints);
    const double step = model.kernelLength() / (kPlotPoints - 1);
    for (auto _ : state) {
        const Curve curve(model);
        curve.evaluate(0.0, step, points);
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPlotPoints);
}
// Response, undershoot and HRF together; the target is well under 2 ms.
BENCHMARK(BM_ContinuousOver4KColumns<ContinuousHrf, ContinuousSample>)
    ->Name("BM_ContinuousCurves_4KColumns")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// Both derivatives together.
BENCHMARK(BM_ContinuousOver4KColumns<ContinuousDerivatives, ContinuousDerivativeSample>)
    ->Name("BM_ContinuousDerivatives_4KColumns")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Every metric at the defaults, the sampled peak included; the target is under 1 ms.
void BM_ShapeMetrics_Defaults(benchmark::State &state) {
    const HRF model;
    for (auto _ : state) {
        ShapeMetrics metrics = computeShapeMetrics(model);
        benchmark::DoNotOptimize(metrics);
        if (!metrics.peak) {
            state.SkipWithError("no peak at the defaults");
            return;
        }
    }
}
BENCHMARK(BM_ShapeMetrics_Defaults)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The sampled derivatives at the defaults: three sample lists.
void BM_SampledDerivatives_Defaults(benchmark::State &state) {
    const HRF model;
    for (auto _ : state) {
        SampledDerivatives derivatives = sampledDerivatives(model);
        benchmark::DoNotOptimize(derivatives.time.data());
        benchmark::DoNotOptimize(derivatives.dispersion.data());
    }
}
BENCHMARK(BM_SampledDerivatives_Defaults)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
