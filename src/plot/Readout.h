#pragma once

#include "model/HRF.h"
#include "plot/ScaleMap.h"

#include <optional>
#include <span>
#include <string>

// The pointer read-out: which sample the pointer is over, and the texts shown for it.
namespace Readout {

// The sample whose x, as the time map draws it, lies horizontally nearest
// pointerX, distances cut to whole points; on equal distances the earlier
// sample wins. Nothing for an empty list.
std::optional<std::size_t> nearestSample(std::span<const ResponseSample> samples, const ScaleMap &timeMap,
                                         float pointerX);
// The same sample, found by binary search, for samples whose times never fall
// or never rise along the list, as HRF::calculateHRF() gives them: a pointer
// over a list of a million samples moves in microseconds. Where the order
// cannot be relied on (a time, the map or the pointer not finite) it walks
// the list as nearestSample() does.
std::optional<std::size_t> nearestOrderedSample(std::span<const ResponseSample> samples, const ScaleMap &timeMap,
                                                float pointerX);

std::string timeText(float time);
std::string responseText(float response);
// Shown with its sign flipped, as the undershoot is drawn.
std::string undershootText(float undershoot);
std::string hrfText(float hrf);

} // namespace Readout
