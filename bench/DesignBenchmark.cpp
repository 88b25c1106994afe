#include "design/DesignMatrix.h"
#include "model/Parameter.h"

#include "RandomDesign.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The regressors of a random design (RandomDesign.h), with both derivatives
// of each condition, orthogonalised.
void runDesign(benchmark::State &state, double tr, std::size_t volumes, int events) {
    ParameterValues values{};
    for (const ParameterInfo &row : kParameters) values[parameterIndex(row.id)] = row.defaultValue;
    values[parameterIndex(Parameter::Tr)] = tr;
    const std::vector<DesignCondition> conditions = randomDesign(tr * static_cast<double>(volumes), events);
    DesignOptions options;
    options.volumes = volumes;
    options.derivatives = true;
    for (auto _ : state) {
        DesignBuild build = buildDesignMatrix(values, conditions, options);
        benchmark::DoNotOptimize(build.matrix.columns.data());
        if (!build.ok()) {
            state.SkipWithError(build.error.c_str());
            return;
        }
    }
}

// A 10-minute run at TR 0.8 (750 volumes), 200 events: the target is one
// frame, 16 ms, for the whole update.
void BM_Design_10MinutesTr08_200Events(benchmark::State &state) { runDesign(state, 0.8, 750, 200); }
BENCHMARK(BM_Design_10MinutesTr08_200Events)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1-hour run at TR 0.5 (7,200 volumes), 1,000 events: the target is 100 ms.
void BM_Design_1HourTr05_1000Events(benchmark::State &state) { runDesign(state, 0.5, 7200, 1000); }
BENCHMARK(BM_Design_1HourTr05_1000Events)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
