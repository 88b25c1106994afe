#pragma once

#include "design/DesignEvent.h"

#include <span>

// One finite-impulse-response regressor, as nilearn's hrf_model="fir" means
// it: the delay-d column at a volume sampled at t measures the events in the
// TR-long window [t − d·TR, t − d·TR + TR), each box weighted by the part of
// it inside the window, times `height`:
//
//   a box [o, o + D) adds amplitude · height · |[o, o + D) ∩ window|,
//   an impulse (D = 0, unit area) adds amplitude · height when o is inside.
//
// It is the events convolved with a box kernel of one TR, exactly, with no
// grid. Added into out (as long as times, which ascend).
void addFirRegressor(std::span<const DesignEvent> events, std::span<const double> times, double tr, int delay,
                     double height, std::span<double> out);
