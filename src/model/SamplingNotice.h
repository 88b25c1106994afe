#pragma once

#include "model/HRF.h"

#include <optional>
#include <span>
#include <string>

// Why a model's sample list leaves the plot empty, flat or broken, in plain
// words for the status bar; nothing when all is well. `samples` must be the
// model's calculateHRF(). The first of these that holds is told:
//   - no samples: the kernel length and the repetition time cannot give a
//     count (not numbers, both 0, both infinite), the repetition time or the
//     kernel length is 0 (of either sign), they have opposite signs, the
//     kernel is shorter than one repetition time, or it would need 2^31
//     samples or more;
//   - some values are not numbers: named after each parameter whose own value
//     makes the first such sample so, that is, which at its default would give
//     that sample all in numbers ("a response dispersion of 0");
//   - every sample is zero: the onset is at or past the kernel's last sample,
//     or the curves vanish at every sampled time.
std::optional<std::string> samplingNotice(const HRF &model, std::span<const ResponseSample> samples);
