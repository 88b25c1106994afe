#include "design/DesignCurves.h"

#include "design/ExactRegressor.h"

#include <utility>

DesignCurves designCurves(const ParameterValues &values, std::span<const DesignCondition> conditions,
                          const DesignOptions &options, double from, double to, std::size_t points) {
    DesignCurves curves;
    if (!(points >= 2 && from < to)) return {{}, {}, "a curve needs two points or more over an interval"};
    DesignKernels kernels = designKernels(values, options);
    if (!kernels.error.empty()) return {{}, {}, std::move(kernels.error)};
    const std::vector<double> volumes =
        volumeTimes(values[parameterIndex(Parameter::Tr)], options.volumes, options.sliceTimeReference);
    curves.times.resize(points);
    const double step = (to - from) / static_cast<double>(points - 1);
    for (std::size_t i = 0; i < points; ++i) curves.times[i] = from + static_cast<double>(i) * step;
    const std::vector<std::string> names = designColumnNames(conditions, options.derivatives);
    auto name = names.begin();
    const std::size_t count = kernels.kernels.size();
    for (const DesignCondition &condition : conditions) {
        std::vector<std::vector<double>> sampled(count, std::vector<double>(volumes.size(), 0.0));
        std::vector<std::vector<double>> curve(count, std::vector<double>(points, 0.0));
        addExactRegressors(kernels.kernels, condition.events, curves.times, curve);
        if (options.orthogonalise && count > 1) {
            addExactRegressors(kernels.kernels, condition.events, volumes, sampled);
            combineColumns(orthogonaliseColumns(sampled), curve);
        }
        for (std::vector<double> &values : curve) curves.columns.push_back({*name++, std::move(values)});
    }
    return curves;
}
