#pragma once

#include "design/DesignEvent.h"

#include <random>
#include <vector>

// A design like a real run's: events at random onsets over the run (seeded),
// spread over three conditions, half of them impulses and half lasting
// 0.5–2 s. The design benchmarks time the regressors of these.
inline std::vector<DesignCondition> randomDesign(double runSeconds, int events) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> onset(0.0, runSeconds - 20.0);
    std::uniform_real_distribution<double> duration(0.5, 2.0);
    std::vector<DesignCondition> conditions{{"a", {}}, {"b", {}}, {"c", {}}};
    for (int i = 0; i < events; ++i)
        conditions[i % 3].events.push_back({onset(random), i % 2 == 0 ? 0.0 : duration(random), 1.0});
    return conditions;
}
