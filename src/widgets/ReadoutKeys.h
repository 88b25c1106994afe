#pragma once

#include <cstddef>
#include <optional>

// The keys that walk a plot's read-out along its samples, for every plot:
// Left and Right step to the previous and next sample (from none shown, to
// the first), Home and End go to the first and last. last is the index of
// the last sample. Any other key, Escape included, gives nothing: hiding the
// read-out is the view's own business.
std::optional<std::size_t> readoutKeyTarget(int key, std::optional<std::size_t> current, std::size_t last);
