#pragma once

#include <cstddef>
#include <span>
#include <vector>

// Every stride-th point and the last (stride ≥ 1, points not empty): a curve
// thinned for a search, keeping its extent.
inline std::vector<double> thinned(std::span<const double> points, std::size_t stride) {
    std::vector<double> kept;
    for (std::size_t i = 0; i < points.size(); i += stride) kept.push_back(points[i]);
    if ((points.size() - 1) % stride != 0) kept.push_back(points.back());
    return kept;
}
