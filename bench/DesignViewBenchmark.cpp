#include "design/DesignComputation.h"
#include "app/design/DesignPicture.h"
#include "plot/PainterSurface.h"

#include "RandomDesign.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

// The design benchmark's random designs (RandomDesign.h) with both
// derivatives, orthogonalised, as the window computes them: the matrix and
// the continuous curves, for the Design view.
struct Run {
    ParameterValues values{};
    std::vector<DesignCondition> conditions;
    DesignOptions options;
};

Run runOf(double tr, std::size_t volumes, int events) {
    Run run;
    for (const ParameterInfo &row : kParameters) run.values[parameterIndex(row.id)] = row.defaultValue;
    run.values[parameterIndex(Parameter::Tr)] = tr;
    run.conditions = randomDesign(tr * static_cast<double>(volumes), events);
    run.options.volumes = volumes;
    run.options.derivatives = true;
    return run;
}

// A parameter change: the whole result the Design view draws.
void runUpdate(benchmark::State &state, double tr, std::size_t volumes, int events) {
    const Run run = runOf(tr, volumes, events);
    for (auto _ : state) {
        const DesignResult result = computeDesign(run.values, run.conditions, run.options);
        benchmark::DoNotOptimize(result.curves.data());
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
    }
}

// The Design view's redraw after it, at the window's size (900 × 240 points).
void runRedraw(benchmark::State &state, double tr, std::size_t volumes, int events) {
    const Run run = runOf(tr, volumes, events);
    const DesignResult result = computeDesign(run.values, run.conditions, run.options);
    constexpr int kWidth = 900;
    constexpr int kHeight = 240;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterSurface surface(painter, kWidth, kHeight);
        DesignPicture::draw(surface, result, SampleStyle::Lines, std::nullopt, {0.0f, 0.0f, kWidth, kHeight});
    }
}

// Targets: a 10-minute run's update within a frame (16 ms), an hour's within 100 ms.
void BM_DesignView_Update_10MinutesTr08_200Events(benchmark::State &state) { runUpdate(state, 0.8, 750, 200); }
void BM_DesignView_Update_1HourTr05_1000Events(benchmark::State &state) { runUpdate(state, 0.5, 7200, 1000); }
void BM_DesignView_Redraw_10MinutesTr08_200Events(benchmark::State &state) { runRedraw(state, 0.8, 750, 200); }
void BM_DesignView_Redraw_1HourTr05_1000Events(benchmark::State &state) { runRedraw(state, 0.5, 7200, 1000); }
BENCHMARK(BM_DesignView_Update_10MinutesTr08_200Events)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DesignView_Update_1HourTr05_1000Events)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DesignView_Redraw_10MinutesTr08_200Events)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DesignView_Redraw_1HourTr05_1000Events)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // The painter surface measures text with the application's fonts.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
