// The plot view, fast: the same drive and checks as fuzz_plot (see ViewCase),
// with the view at most 1024 points a side and the list at most 4096 samples
// by construction, so that hundreds of inputs run each second.
//
// Input: eight little-endian floats in the parameter table's order; the
// view's width and height (uint16, taken modulo 1025); a uint32 holding, from
// the lowest bit, two bits per check box in ViewCase::kCheckBoxes order (0
// off, 1 on, 2 mixed, 3 on), from bit 8 one bit per view option in
// PlotRig::kViewOptions order, and from bit 12 three bits of a pin count,
// taken modulo HrfDocument::kMaxPins + 2 (0 to the limit, and one more, which must be
// refused; each pin drawn costs a redraw's share); then for each pin a byte
// naming a parameter row (modulo 8) and a float: the case's parameters with
// that one changed; then up to 16 pointer events, each a byte (odd: the
// pointer leaves; even: it moves to the two floats that follow).
#include "widgets/CheckBox.h"
#include "FuzzInput.h"
#include "support/ReferenceModel.h"
#include "Require.h"
#include "ViewCase.h"

#include <bit>
#include <cstdint>

namespace {

constexpr int kMaxViewSide = 1024;
constexpr std::int64_t kMaxSamples = 4096;
constexpr std::size_t kMaxPointerEvents = 16;

// Two bits per box, from the lowest. A 0 reads as off, so that when a check
// box is added an older input (a regression case, a corpus entry) keeps its
// meaning: the new box stays off, as it starts.
constexpr int kBoxBits = 2;
constexpr int kStates[] = {CheckBox::kOff, CheckBox::kOn, CheckBox::kMixed, CheckBox::kOn};
static_assert(ViewCase::kCheckBoxes.size() * kBoxBits <= 8, "the check boxes no longer fit the word's low byte");
// Likewise a 0 reads as off for an option, and as no pins.
constexpr int kFirstOptionBit = 8;
constexpr int kFirstPinCountBit = 12;
constexpr std::uint32_t kPinCountMask = 0b111;
constexpr std::uint32_t kPinCounts = HrfDocument::kMaxPins + 2;
static_assert(kFirstOptionBit + PlotRig::kViewOptions.size() <= kFirstPinCountBit,
              "the view options overlap the pin count");

// A kernel that would need more than kMaxSamples samples becomes tr times a
// whole number from 1 to kMaxSamples, picked by the kernel's own bits. The
// quotient of the two is then within two roundings of that number, so below
// kMaxSamples + 1. Everything that gives no samples (0, negatives, infinities,
// NaN) is left as it is.
void capSampleCount(float &kernelLength, float tr) {
    if (ReferenceModel::sampleCount(kernelLength, tr) <= kMaxSamples) return;
    const std::uint32_t multiple = 1 + std::bit_cast<std::uint32_t>(kernelLength) % kMaxSamples;
    kernelLength = tr * static_cast<float>(multiple);
    require(ReferenceModel::sampleCount(kernelLength, tr) <= kMaxSamples, "the decoder keeps the list short");
}

ViewCase decode(FuzzInput &input) {
    ViewCase c;
    for (float &p : c.parameters) p = input.take<float>();
    capSampleCount(c.parameters[parameterIndex(Parameter::KernelLength)], c.parameters[parameterIndex(Parameter::Tr)]);
    c.width = input.take<std::uint16_t>() % (kMaxViewSide + 1);
    c.height = input.take<std::uint16_t>() % (kMaxViewSide + 1);
    const auto boxes = input.take<std::uint32_t>();
    for (std::size_t i = 0; i < c.boxStates.size(); ++i)
        c.boxStates[i] = kStates[(boxes >> (kBoxBits * i)) & ((1u << kBoxBits) - 1)];
    for (std::size_t i = 0; i < c.options.size(); ++i) c.options[i] = (boxes >> (kFirstOptionBit + i)) & 1u;
    const std::uint32_t pinCount = ((boxes >> kFirstPinCountBit) & kPinCountMask) % kPinCounts;
    for (std::uint32_t p = 0; p < pinCount; ++p) {
        std::array<float, kParameterCount> pin = c.parameters;
        const std::size_t row = input.take<std::uint8_t>() % kParameterCount;
        pin[row] = input.take<float>();
        capSampleCount(pin[parameterIndex(Parameter::KernelLength)], pin[parameterIndex(Parameter::Tr)]);
        c.pins.push_back(pin);
    }
    while (input.remaining() > 0 && c.pointer.size() < kMaxPointerEvents) {
        if (input.take<std::uint8_t>() % 2 == 1) {
            c.pointer.push_back({true, {}});
            continue;
        }
        const float x = input.take<float>();
        const float y = input.take<float>();
        c.pointer.push_back({false, {x, y}});
    }
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // One rig for every input, restarted for each: building its widgets
    // would take most of an input's time.
    static PlotRig rig;
    FuzzInput input(data, size);
    decode(input).runOn(rig);
    return 0;
}
