#include "app/DesignModel.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <bit>

DesignModel::DesignModel(std::shared_ptr<HrfDocument> document, QObject *parent)
    : QObject(parent), document_(std::move(document)),
      conditions_(std::make_shared<const std::vector<DesignCondition>>()) {
    observer_ = document_->addObserver([this](unsigned changes) {
        if (changes & HrfDocument::Parameters) refresh();
    });
}

DesignModel::~DesignModel() { document_->removeObserver(observer_); }

void DesignModel::setConditions(std::vector<DesignCondition> conditions) {
    conditions_ = std::make_shared<const std::vector<DesignCondition>>(std::move(conditions));
    emit conditionsChanged();
    refresh();
}

void DesignModel::setSettings(const DesignSettings &settings) {
    if (settings == settings_) return;
    settings_ = settings;
    refresh();
}

std::size_t DesignModel::defaultVolumes() const {
    const HRF &model = document_->model();
    return defaultVolumeCount(*conditions_, model.tr(), model.kernelLength());
}

std::size_t DesignModel::volumeCount() const { return settings_.volumes.value_or(defaultVolumes()); }

DesignModel::Inputs DesignModel::currentInputs() const {
    Inputs inputs;
    inputs.values = parameterValues(document_->model());
    inputs.conditions = conditions_;
    inputs.options = settings_.options;
    inputs.options.volumes = volumeCount();
    return inputs;
}

bool DesignModel::sameInputs(const Inputs &a, const Inputs &b) {
    // Parameters by their bits: a NaN is the same NaN, -0 is not 0.
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a.values[i]) != std::bit_cast<std::uint64_t>(b.values[i])) return false;
    // The slice-timing reference is read in [0, 1): -0 and 0 sample alike.
    return a.conditions == b.conditions && a.options == b.options;
}

void DesignModel::refresh() {
    Inputs inputs = currentInputs();
    if (lastInputs_ && sameInputs(*lastInputs_, inputs)) return;
    lastInputs_ = inputs;
    const std::uint64_t generation = ++generation_;
    if (inputs.conditions->empty()) {
        take(generation, DesignResult{});
        return;
    }
    if (designWork(inputs.values, *inputs.conditions, inputs.options) < kThreadWork) {
        take(generation, computeDesign(inputs.values, *inputs.conditions, inputs.options));
        return;
    }
    // The task owns copies of its inputs (the events are shared, never changed).
    pending_ = QtConcurrent::run([inputs = std::move(inputs)] {
        return computeDesign(inputs.values, *inputs.conditions, inputs.options);
    });
    pendingGeneration_ = generation;
    auto *watcher = new QFutureWatcher<DesignResult>(this);
    connect(watcher, &QFutureWatcher<DesignResult>::finished, this, [this, watcher, generation] {
        take(generation, watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(pending_);
}

void DesignModel::waitForResult() {
    if (isCurrent() || pendingGeneration_ != generation_) return;
    pending_.waitForFinished();
    take(pendingGeneration_, pending_.result());
}

void DesignModel::take(std::uint64_t generation, DesignResult result) {
    // A result of inputs that have changed since, or one taken already, is dropped.
    if (generation != generation_ || resultGeneration_ == generation) return;
    result_ = std::make_shared<const DesignResult>(std::move(result));
    resultGeneration_ = generation;
    emit resultChanged();
}
