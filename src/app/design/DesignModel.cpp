/*
 * Turns the events, the settings and the document's parameters into a design result. The setters
 * and the document's observer all end in refresh(), which takes a snapshot of the inputs, stops if
 * it equals the last one, and otherwise computes a small design at once or hands a large one to
 * the job. take() publishes a finished result.
 */
#include "app/design/DesignModel.h"

#include <bit>

DesignModel::DesignModel(std::shared_ptr<HrfDocument> document, QObject *parent)
    : QObject(parent), document_(std::move(document)),
      conditions_(std::make_shared<const std::vector<DesignCondition>>()),
      // The task owns copies of its inputs (the events are shared, never changed).
      job_([](const Inputs &inputs, const std::function<bool()> &) { return compute(inputs); },
           [this](DesignResult result) { take(std::move(result)); }) {
    observer_ = document_->addObserver([this](unsigned changes) {
        if (changes & HrfDocument::Parameters) refresh();
    });
}

DesignModel::~DesignModel() {
    // The observer captured this, and the document is shared, so it may outlive the model.
    document_->removeObserver(observer_);
}

void DesignModel::setConditions(std::vector<DesignCondition> conditions) {
    conditions_ = std::make_shared<const std::vector<DesignCondition>>(std::move(conditions));
    // Plain events end a session; it goes before the signal, so listeners never see new events
    // with old runs.
    session_.reset();
    emit conditionsChanged();
    refresh();
}

void DesignModel::setState(const State &state) {
    // Pointers are compared, not contents: an equal list held elsewhere counts as new events.
    const bool newEvents = state.conditions != conditions_ || state.session != session_;
    const bool newSettings = state.settings != settings_;
    conditions_ = state.conditions ? state.conditions : std::make_shared<const std::vector<DesignCondition>>();
    settings_ = state.settings;
    session_ = state.session;
    if (newEvents) emit conditionsChanged();
    if (newSettings) emit settingsChanged();
    refresh();
}

void DesignModel::setSettings(const DesignSettings &settings) {
    if (settings == settings_) return;
    settings_ = settings;
    emit settingsChanged();
    refresh();
}

std::size_t DesignModel::defaultVolumes() const {
    if (session_) {
        std::size_t volumes = 0;
        for (const SessionRunEvents &run : *session_) volumes += run.volumes;
        return volumes;
    }
    const HRF &model = document_->model();
    return defaultVolumeCount(*conditions_, model.tr(), model.kernelLength());
}

std::size_t DesignModel::volumeCount() const {
    // A session's own length wins over a typed one: runs of 100 and 120 volumes give 220, whatever
    // the settings say.
    return session_ ? defaultVolumes() : settings_.volumes.value_or(defaultVolumes());
}

DesignModel::Inputs DesignModel::currentInputs() const {
    Inputs inputs;
    inputs.values = parameterValues(document_->model());
    inputs.conditions = conditions_;
    inputs.options = settings_.options;
    // The count is resolved here, so an automatic length that changes also makes the inputs
    // differ.
    inputs.options.volumes = volumeCount();
    inputs.session = session_;
    return inputs;
}

DesignResult DesignModel::compute(const Inputs &inputs) {
    if (inputs.session) return computeSession(inputs.values, *inputs.session, inputs.options);
    return computeDesign(inputs.values, *inputs.conditions, inputs.options);
}

bool DesignModel::sameInputs(const Inputs &a, const Inputs &b) {
    // Parameters by their bits: a NaN is the same NaN, -0 is not 0.
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a.values[i]) != std::bit_cast<std::uint64_t>(b.values[i])) return false;
    // The slice-timing reference is read in [0, 1): -0 and 0 sample alike.
    return a.conditions == b.conditions && a.options == b.options && a.session == b.session;
}

void DesignModel::refresh() {
    Inputs inputs = currentInputs();
    if (lastInputs_ && sameInputs(*lastInputs_, inputs)) return;
    lastInputs_ = inputs;
    // Without events there is nothing to compute, but an empty result still replaces the old
    // design.
    if (inputs.conditions->empty()) {
        job_.settle(DesignResult{});
        return;
    }
    const double work = inputs.session ? sessionWork(inputs.values, *inputs.session, inputs.options)
                                       : designWork(inputs.values, *inputs.conditions, inputs.options);
    if (work < kThreadWork) {
        job_.settle(compute(inputs));
        return;
    }
    job_.request(std::move(inputs));
}

void DesignModel::take(DesignResult result) {
    // A new object each time: whoever holds the earlier result keeps it unchanged.
    result_ = std::make_shared<const DesignResult>(std::move(result));
    emit resultChanged();
}
