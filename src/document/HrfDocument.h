#pragma once

#include "document/DocumentState.h"
#include "document/Pin.h"
#include "model/HRF.h"
#include "model/Parameter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What the window shows, without the window: the eight parameters (an HRF),
// which curves are shown and how, the optional layers, the pins, the sample
// the read-out describes, and the samples and derivatives computed from the
// parameters (each computed once per parameter set, bit for bit).
//
// Every edit notifies the observers after it is made, with what changed;
// views redraw and rewrite their controls from that. Edits are plain calls:
// the undo stack records a parameter edit by the parameters before and after
// it (ParameterCommand), and applies one with setParameters.
//
// Not thread-safe: one thread edits and reads. A reader on another thread
// (a redraw's layout) may read the samples and derivatives once they are
// computed, while no edit is made.
class HrfDocument {
public:
    // What an edit changed, as bits of the mask the observers receive.
    enum Change : unsigned {
        Parameters = 1u << 0,
        Visibility = 1u << 1,
        Options = 1u << 2,
        Pins = 1u << 3,
        Readout = 1u << 4,
    };
    using Observer = std::function<void(unsigned changes)>;
    using ObserverId = std::uint64_t;

    static constexpr std::size_t kMaxPins = 4;

    HrfDocument() = default;
    HrfDocument(const HrfDocument &) = delete;
    HrfDocument &operator=(const HrfDocument &) = delete;

    // Observers are called in the order they were added. One may remove
    // itself (or any other) while it is called.
    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

    // ---- Parameters
    const HRF &model() const { return model_; }
    // Each of these notifies Parameters, even when no bit changed: the
    // controls that sent the value are rewritten with the value kept.
    void setParameter(Parameter parameter, float value);
    void setParameters(const HRF &values);
    // Every parameter back to the table's default.
    void resetParameters();

    // ---- What is shown
    const CurveVisibility &visibility() const { return visibility_; }
    void setVisibility(const CurveVisibility &visibility);
    bool option(ViewOption option) const { return options_[index(option)]; }
    void setOption(ViewOption option, bool on);

    // ---- Pins, at most kMaxPins
    const std::vector<Pin> &pins() const { return pins_; }
    // Pins the current HRF with its samples; false when kMaxPins are pinned already.
    bool pinCurrent();
    bool addPin(Pin pin);
    // Out-of-range indices and clearing no pins change nothing and notify nothing.
    void removePin(std::size_t index);
    // The model fitted to the curve of the pin at index (one read from a
    // file), drawn over it; nothing takes the fit away. False, changing
    // nothing, for an index out of range or a pin without a file's curve.
    bool setPinFit(std::size_t index, std::optional<ScaledHrf> fit);
    void clearPins();

    // ---- The read-out: the sample it describes, while it is shown
    const std::optional<ReadoutSample> &readout() const { return readout_; }
    // Out-of-range indices are ignored.
    void showReadout(std::size_t index, ReadoutSource source);
    void hideReadout();

    // ---- Computed from the parameters, once per set of parameter bits
    // The samples of calculateHRF() for the parameters as they are now.
    const std::vector<ResponseSample> &samples() const;
    // The sampled time and dispersion derivatives (HrfDerivatives), lined up
    // with samples(); computed on the first call after a change.
    const std::vector<float> &timeDerivative() const;
    const std::vector<float> &dispersionDerivative() const;

private:
    using ParameterBits = std::array<std::uint32_t, kParameterCount>;
    static std::size_t index(ViewOption option) { return static_cast<std::size_t>(option); }
    ParameterBits parameterBits() const;
    void refreshDerivatives() const;
    void notify(unsigned changes);

    HRF model_;
    CurveVisibility visibility_;
    std::array<bool, kViewOptionCount> options_{};
    std::vector<Pin> pins_;
    std::optional<ReadoutSample> readout_;

    struct Registered {
        ObserverId id;
        Observer observer;
    };
    std::vector<Registered> observers_;
    ObserverId nextObserver_ = 1;

    // The caches, with the parameter bits they were computed from.
    mutable std::vector<ResponseSample> samples_;
    mutable std::optional<ParameterBits> sampledBits_;
    mutable std::vector<float> timeDerivative_;
    mutable std::vector<float> dispersionDerivative_;
    mutable std::optional<ParameterBits> derivedBits_;
};
