#include "design/DesignMatrix.h"
#include "efficiency/Contrast.h"
#include "efficiency/DesignEfficiency.h"
#include "efficiency/RobustnessMap.h"
#include "model/Parameter.h"

#include "RandomDesign.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The Efficiency panel's case: a 10-minute run at TR 0.8 (750 volumes), 200
// events in 3 conditions (RandomDesign.h) with both derivatives, four
// contrasts, SPM's drifts and AR(1) noise of 0.3.
constexpr double kTr = 0.8;
constexpr std::size_t kVolumes = 750;
constexpr int kEvents = 200;
constexpr double kRho = 0.3;
constexpr const char *kContrasts[] = {"a", "a-b=a - b", "mean=0.5*b + 0.5*c", "all=a; b; c"};

struct Case {
    ParameterValues values{};
    std::vector<DesignCondition> conditions;
    DesignOptions options;
    EfficiencyOptions efficiency;
    std::vector<std::string> mains;

    Case() : conditions(randomDesign(kTr * static_cast<double>(kVolumes), kEvents)) {
        for (const ParameterInfo &row : kParameters) values[parameterIndex(row.id)] = row.defaultValue;
        values[parameterIndex(Parameter::Tr)] = kTr;
        options.volumes = kVolumes;
        options.derivatives = true;
        efficiency.ar1 = kRho;
        for (const DesignCondition &condition : conditions) mains.push_back(condition.name);
    }

    std::vector<Contrast> contrasts(const DesignMatrix &design) const {
        std::vector<std::string> columns;
        for (const DesignColumn &column : design.columns) columns.push_back(column.name);
        std::vector<Contrast> all;
        for (const char *text : kContrasts) all.push_back(readContrast(text, columns).contrast);
        return all;
    }
};

// What the panel does when the HRF or the design changes: the regressors,
// then every figure (target 16 ms with the Design view's own update beside it).
void BM_Efficiency_10MinutesTr08_200Events(benchmark::State &state) {
    const Case c;
    for (auto _ : state) {
        const DesignBuild build = buildDesignMatrix(c.values, c.conditions, c.options);
        if (!build.ok()) {
            state.SkipWithError(build.error.c_str());
            return;
        }
        const EfficiencyResult result = designEfficiency(build.matrix, kTr, c.mains, c.contrasts(build.matrix),
                                                         c.efficiency);
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.report.conditionNumber);
    }
}
BENCHMARK(BM_Efficiency_10MinutesTr08_200Events)->Unit(benchmark::kMillisecond)->UseRealTime();

// The figures alone, for a design already built.
void BM_EfficiencyFiguresOnly_10MinutesTr08_200Events(benchmark::State &state) {
    const Case c;
    const DesignBuild build = buildDesignMatrix(c.values, c.conditions, c.options);
    const std::vector<Contrast> contrasts = c.contrasts(build.matrix);
    for (auto _ : state) {
        const EfficiencyResult result = designEfficiency(build.matrix, kTr, c.mains, contrasts, c.efficiency);
        benchmark::DoNotOptimize(result.report.conditionNumber);
    }
}
BENCHMARK(BM_EfficiencyFiguresOnly_10MinutesTr08_200Events)->Unit(benchmark::kMillisecond)->UseRealTime();

// The robustness map, 9 × 9 true HRFs (target 100 ms, off the GUI thread).
void BM_RobustnessMap_10MinutesTr08_200Events(benchmark::State &state) {
    const Case c;
    const DesignBuild build = buildDesignMatrix(c.values, c.conditions, c.options);
    const std::vector<Contrast> contrasts = c.contrasts(build.matrix);
    for (auto _ : state) {
        const RobustnessResult result =
            robustnessMap(c.values, c.conditions, c.options, build.matrix, contrasts, c.efficiency);
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.map.estimates.data());
    }
}
BENCHMARK(BM_RobustnessMap_10MinutesTr08_200Events)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
