#pragma once

#include "design/DesignEvent.h"
#include "design/RegressorKernel.h"

#include <span>
#include <vector>

// The events convolved with the kernel, exactly, at each of the times
// (ascending, seconds from the first stored volume), added into out (as long
// as times):
//
//   an event of duration d > 0 adds amplitude · ∫ h over [t − o − d, t − o],
//   an impulse (d = 0) adds amplitude · h(t − o).
//
// Only the times an event reaches are visited (o < t ≤ o + d + length), so
// the cost is the number of (event, time) pairs that are not 0.
void addExactRegressor(const RegressorKernel &kernel, std::span<const DesignEvent> events,
                       std::span<const double> times, std::span<double> out);

// The same for several kernels of the same length at once, out[k] for
// kernels[k]: the gamma terms the kernels share (the HRF and its derivatives
// share most of theirs) are integrated once per (event, time) pair.
void addExactRegressors(std::span<const RegressorKernel> kernels, std::span<const DesignEvent> events,
                        std::span<const double> times, std::span<std::vector<double>> out);
