#pragma once

#include <cstddef>

// The small value types a document holds beside its parameters: which curves
// are shown and how, which optional layers are on, and which sample the
// read-out describes.

// How the samples of a shown curve are drawn: joined by lines, as dots, or
// not at all (a Lines box in its mixed state).
enum class SampleStyle { Lines, Dots, Hidden };

// Which of the three curves are shown (with their read-outs), and how.
struct CurveVisibility {
    bool response = true;
    bool undershoot = true;
    bool hrf = true;
    SampleStyle samples = SampleStyle::Lines;
    friend constexpr bool operator==(const CurveVisibility &, const CurveVisibility &) = default;
};

// The optional layers, all off at start: with all of them off the plot is
// the plain one.
enum class ViewOption {
    // Each shown curve also as a continuous curve, in a lighter tint beneath it.
    Continuous,
    // The time and the dispersion derivative of the HRF, sampled like it.
    TimeDerivative,
    DispersionDerivative,
    // A ring on each shown curve at the sample the read-out describes.
    MarkSample,
};
inline constexpr std::size_t kViewOptionCount = 4;

// What moved the read-out to its sample: a key (it keeps its sample index when
// the parameters change) or the pointer (it follows the sample under it).
enum class ReadoutSource { Keyboard, Pointer };

struct ReadoutSample {
    std::size_t index = 0;
    ReadoutSource source = ReadoutSource::Pointer;
    friend constexpr bool operator==(const ReadoutSample &, const ReadoutSample &) = default;
};
