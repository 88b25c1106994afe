#pragma once

#include "model/HRF.h"
#include "model/ScaledHrf.h"
#include "model/SampledCurveMetrics.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A list of floats that is never changed once made, so that copies of it
// share one list instead of holding their own: at 2^20 samples a pin's times
// take 4 MB, and pins sampled at one repetition time and onset have the very
// same times.
class SharedFloats {
public:
    SharedFloats() = default;
    explicit SharedFloats(std::vector<float> values)
        : values_(std::make_shared<const std::vector<float>>(std::move(values))) {}

    std::span<const float> span() const { return values_ ? std::span<const float>(*values_) : std::span<const float>(); }
    operator std::span<const float>() const { return span(); }
    std::size_t size() const { return span().size(); }
    bool empty() const { return span().empty(); }
    float operator[](std::size_t index) const { return span()[index]; }
    const float *begin() const { return span().data(); }
    const float *end() const { return span().data() + span().size(); }
    float front() const { return span().front(); }
    float back() const { return span().back(); }

    // The same list, or equal lists bit for bit (so 0 and -0 differ, and a
    // NaN equals the same NaN).
    bool sameBits(const SharedFloats &other) const {
        const std::span<const float> a = span(), b = other.span();
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
    }
    // Whether both hold one list, not two.
    bool shares(const SharedFloats &other) const { return values_ && values_ == other.values_; }
    // Equal values, as two vectors of them compare.
    friend bool operator==(const SharedFloats &a, const SharedFloats &b) { return std::ranges::equal(a.span(), b.span()); }

private:
    std::shared_ptr<const std::vector<float>> values_;
};

// A curve read from a file, as read: its points in double precision, for a
// fit, and their shape, measured once when the curve is pinned (never on a
// redraw); and the model fitted to it, once a fit has matched it.
struct FileCurve {
    std::vector<double> times;
    std::vector<double> values;
    SampledCurveMetrics metrics;
    std::optional<ScaledHrf> fit;
};

// A reference curve kept to compare with: the HRF of a parameter set (with
// its continuous curve when that is shown), or points read from a file.
// times and values are what the plot draws; the times are shared with the
// other pins that have the same ones (HrfDocument::addPin).
struct Pin {
    std::string label;
    std::optional<HRF> model;
    SharedFloats times;
    std::vector<float> values;
    // Only for points read from a file.
    std::optional<FileCurve> file;
};
