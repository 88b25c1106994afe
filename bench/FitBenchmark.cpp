#include "model/ContinuousHrf.h"
#include "fit/CurveFit.h"
#include "fit/OneGammaFit.h"
#include "model/HRF.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// A curve of 640 samples 0.05 s apart (32 s), as another program exports it.
constexpr int kSamples = 640;
constexpr double kStep = 0.05;

std::vector<double> sampleTimes() {
    std::vector<double> times(kSamples);
    for (int i = 0; i < kSamples; ++i) times[i] = i * kStep;
    return times;
}

std::vector<double> modelValues(const HRF &model) {
    const ContinuousHrf curve(model);
    std::vector<double> values(kSamples);
    for (int i = 0; i < kSamples; ++i) values[i] = curve.hrf(i * kStep);
    return values;
}

// The fit's stages share their starts with a second thread: the CPU time
// counted is the process's, both threads'.
void runFit(benchmark::State &state, const std::vector<double> &values, bool expectSuccess) {
    const std::vector<double> times = sampleTimes();
    for (auto _ : state) {
        FitResult fit = fitCurve(times, values);
        benchmark::DoNotOptimize(fit);
        if (fit.succeeded() != expectSuccess) {
            state.SkipWithError(expectSuccess ? "the fit failed" : "noise passed for an HRF");
            return;
        }
    }
}

// The canonical HRF: the defaults are the first start, and match at once.
void BM_Fit640_Canonical(benchmark::State &state) { runFit(state, modelValues(HRF()), true); }
BENCHMARK(BM_Fit640_Canonical)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The canonical HRF as `hrfplot --tr=0.05 --export` writes it, and as
// scripts/compare-startup fits it: the model's single-precision samples, whose
// rounding keeps any fit from matching them more closely than about 2e-8 of
// the peak.
void BM_Fit640_CanonicalInSinglePrecision(benchmark::State &state) {
    HRF model;
    model.setTr(static_cast<float>(kStep));
    const std::vector<ResponseSample> samples = model.calculateHRF();
    std::vector<double> values(kSamples);
    for (int i = 0; i < kSamples; ++i) values[i] = samples[i].hrf;
    runFit(state, values, true);
}
BENCHMARK(BM_Fit640_CanonicalInSinglePrecision)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// An HRF far from the defaults, found through the grid and the exploration.
void BM_Fit640_OtherHrf(benchmark::State &state) {
    HRF model;
    model.setOnset(3.3f);
    model.setResponseDelay(8.6f);
    model.setResponseDispersion(1.4f);
    model.setUndershootDelay(20.9f);
    model.setUndershootDispersion(1.3f);
    model.setResponseUndershootRatio(13.7f);
    runFit(state, modelValues(model), true);
}
BENCHMARK(BM_Fit640_OtherHrf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Noise: nothing ends the search early, so every stage runs; the target of
// 200 ms is for this worst case.
void BM_Fit640_Noise(benchmark::State &state) {
    std::mt19937 random(3);
    std::normal_distribution<double> noise;
    std::vector<double> values(kSamples);
    for (double &value : values) value = noise(random);
    runFit(state, values, false);
}
BENCHMARK(BM_Fit640_Noise)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The closest single gamma, as AFNI's note (starting at the onset) and FSL's
// text (a free start on FEAT's 0.05 s steps) need it at every change of the
// parameters while the Package panel shows: the defaults, and the slowest
// model found, a 1000-s kernel, which the grid holds at its most points.
void runOneGamma(benchmark::State &state, const HRF &model, const OneGammaOptions &options) {
    for (auto _ : state) {
        OneGammaFit fit = closestOneGamma(model, options);
        benchmark::DoNotOptimize(fit);
        if (!fit.error.empty()) {
            state.SkipWithError("no closest gamma");
            return;
        }
    }
}
constexpr OneGammaOptions kFeatPhase{true, 20.0};

void BM_OneGamma_AtOnset(benchmark::State &state) { runOneGamma(state, HRF(), {}); }
BENCHMARK(BM_OneGamma_AtOnset)->Unit(benchmark::kMillisecond);

void BM_OneGamma_FreeStart(benchmark::State &state) { runOneGamma(state, HRF(), kFeatPhase); }
BENCHMARK(BM_OneGamma_FreeStart)->Unit(benchmark::kMillisecond);

void BM_OneGamma_LongKernel(benchmark::State &state) {
    HRF model;
    model.setKernelLength(1000.0f);
    runOneGamma(state, model, kFeatPhase);
}
BENCHMARK(BM_OneGamma_LongKernel)->Unit(benchmark::kMillisecond);

} // namespace
