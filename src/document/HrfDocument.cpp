#include "document/HrfDocument.h"

#include "model/HrfDerivatives.h"

#include <algorithm>
#include <bit>

HrfDocument::ObserverId HrfDocument::addObserver(Observer observer) {
    const ObserverId id = nextObserver_++;
    observers_.push_back({id, std::move(observer)});
    return id;
}

void HrfDocument::removeObserver(ObserverId id) {
    std::erase_if(observers_, [id](const Registered &r) { return r.id == id; });
}

void HrfDocument::notify(unsigned changes) {
    // A copy, so that an observer may add or remove observers while called;
    // one removed meanwhile is not called.
    const std::vector<Registered> current = observers_;
    for (const Registered &registered : current) {
        const bool stillThere = std::any_of(observers_.begin(), observers_.end(),
                                            [&](const Registered &r) { return r.id == registered.id; });
        if (stillThere) registered.observer(changes);
    }
}

void HrfDocument::setParameter(Parameter parameter, float value) {
    model_.set(parameter, value);
    notify(Parameters);
}

void HrfDocument::setParameters(const HRF &values) {
    for (const ParameterInfo &row : kParameters) model_.set(row.id, values.get(row.id));
    notify(Parameters);
}

void HrfDocument::resetParameters() {
    // The same values a new model starts with, written into the same model.
    for (const ParameterInfo &row : kParameters) model_.set(row.id, row.defaultValue);
    notify(Parameters);
}

void HrfDocument::setVisibility(const CurveVisibility &visibility) {
    visibility_ = visibility;
    notify(Visibility);
}

void HrfDocument::setOption(ViewOption option, bool on) {
    options_[index(option)] = on;
    notify(Options);
}

bool HrfDocument::pinCurrent() {
    const std::vector<ResponseSample> &current = samples();
    if (pins_.size() >= kMaxPins) return false;
    Pin pin;
    pin.model = model_;
    std::vector<float> times(current.size());
    pin.values.resize(current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        times[i] = current[i].time;
        pin.values[i] = current[i].hrf;
    }
    pin.times = SharedFloats(std::move(times));
    return addPin(std::move(pin));
}

bool HrfDocument::addPin(Pin pin) {
    if (pins_.size() >= kMaxPins) return false;
    // Pins of one repetition time and onset have the same times: one list
    // serves them all.
    for (const Pin &other : pins_)
        if (!pin.times.shares(other.times) && pin.times.sameBits(other.times)) {
            pin.times = other.times;
            break;
        }
    pins_.push_back(std::move(pin));
    notify(Pins);
    return true;
}

void HrfDocument::removePin(std::size_t index) {
    if (index >= pins_.size()) return;
    pins_.erase(pins_.begin() + static_cast<std::ptrdiff_t>(index));
    notify(Pins);
}

bool HrfDocument::setPinFit(std::size_t index, std::optional<ScaledHrf> fit) {
    if (index >= pins_.size() || !pins_[index].file) return false;
    pins_[index].file->fit = std::move(fit);
    notify(Pins);
    return true;
}

void HrfDocument::clearPins() {
    if (pins_.empty()) return;
    pins_.clear();
    notify(Pins);
}

void HrfDocument::showReadout(std::size_t index, ReadoutSource source) {
    if (index >= samples().size()) return;
    readout_ = ReadoutSample{index, source};
    notify(Readout);
}

void HrfDocument::hideReadout() {
    readout_.reset();
    notify(Readout);
}

HrfDocument::ParameterBits HrfDocument::parameterBits() const {
    ParameterBits bits{};
    for (const ParameterInfo &row : kParameters)
        bits[parameterIndex(row.id)] = std::bit_cast<std::uint32_t>(model_.get(row.id));
    return bits;
}

const std::vector<ResponseSample> &HrfDocument::samples() const {
    const ParameterBits bits = parameterBits();
    // The same parameters give an equal list, so an unchanged model is not sampled again.
    if (sampledBits_ != bits) {
        // Written over the list before it where the length is the same, and
        // else after it is let go: never a second list of up to 16 MB beside it.
        const std::size_t count = model_.listSize();
        sampledBits_.reset();
        if (samples_.size() != count) {
            // Assigning {} would empty the list but keep its storage.
            samples_ = std::vector<ResponseSample>();
            samples_.resize(count);
        }
        model_.calculateSamples(0, samples_);
        sampledBits_ = bits;
    }
    return samples_;
}

void HrfDocument::refreshDerivatives() const {
    const ParameterBits bits = parameterBits();
    // Two more samplings each: only when asked for.
    if (derivedBits_ == bits) return;
    // The old pair, storage and all, goes before the new one is made.
    timeDerivative_ = std::vector<float>();
    dispersionDerivative_ = std::vector<float>();
    derivedBits_.reset();
    SampledDerivatives derivatives = sampledDerivatives(model_);
    timeDerivative_ = std::move(derivatives.time);
    dispersionDerivative_ = std::move(derivatives.dispersion);
    derivedBits_ = bits;
}

const std::vector<float> &HrfDocument::timeDerivative() const {
    refreshDerivatives();
    return timeDerivative_;
}

const std::vector<float> &HrfDocument::dispersionDerivative() const {
    refreshDerivatives();
    return dispersionDerivative_;
}
