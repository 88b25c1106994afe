#pragma once

#include "app/DesignComputation.h"
#include "design/DesignEvent.h"
#include "design/DesignMatrix.h"
#include "design/HrfKernels.h"
#include "document/HrfDocument.h"

#include <QFuture>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// How the window's design is sampled, as the Design view's controls set it,
// in the command line's terms (DesignJob).
struct DesignSettings {
    // Nothing: enough volumes for the last event's end and the kernel after
    // it, for the TR and kernel length as they are (defaultVolumeCount).
    std::optional<std::size_t> volumes;
    // The regressors; its volumes are replaced by the count above.
    DesignOptions options;
    friend bool operator==(const DesignSettings &, const DesignSettings &) = default;
};

// The window's design: the events opened or generated, the settings, and the
// regressors computed from them and the document's parameters. The regressors
// are recomputed only when an input changes (a parameter's bits, the events or
// the settings), never for a redraw or a pointer move; a large design is
// computed on another thread, and a result whose inputs have changed since it
// was started is dropped.
class DesignModel : public QObject {
    Q_OBJECT
public:
    // Designs whose work (designWork) is below this are computed at once, on
    // the calling thread: a thread's hand-over costs more than they do.
    static constexpr double kThreadWork = 200'000.0;

    explicit DesignModel(std::shared_ptr<HrfDocument> document, QObject *parent = nullptr);
    ~DesignModel() override;

    bool hasEvents() const { return !conditions_->empty(); }
    const std::vector<DesignCondition> &conditions() const { return *conditions_; }
    // Replaces the events (empty: no design) and recomputes.
    void setConditions(std::vector<DesignCondition> conditions);

    const DesignSettings &settings() const { return settings_; }
    void setSettings(const DesignSettings &settings);
    // The run's length in volumes as the design is computed now.
    std::size_t volumeCount() const;
    // The run's length for the events when none is set.
    std::size_t defaultVolumes() const;

    // The result for the inputs as they are now, or, while that is being
    // computed, the one before (never null once events are set).
    std::shared_ptr<const DesignResult> result() const { return result_; }
    // Whether result() belongs to the inputs as they are now.
    bool isCurrent() const { return resultGeneration_ == generation_; }
    // Waits for a computation under way and takes its result.
    void waitForResult();
    // How many computations were started: each input change starts one.
    std::uint64_t computationsStarted() const { return generation_; }

signals:
    // The events were replaced.
    void conditionsChanged();
    // result() has changed.
    void resultChanged();

private:
    struct Inputs {
        ParameterValues values{};
        std::shared_ptr<const std::vector<DesignCondition>> conditions;
        DesignOptions options;
    };
    Inputs currentInputs() const;
    static bool sameInputs(const Inputs &a, const Inputs &b);
    // Starts a computation when the inputs differ from the last one's.
    void refresh();
    void take(std::uint64_t generation, DesignResult result);

    std::shared_ptr<HrfDocument> document_;
    HrfDocument::ObserverId observer_ = 0;
    std::shared_ptr<const std::vector<DesignCondition>> conditions_;
    DesignSettings settings_;

    std::optional<Inputs> lastInputs_;
    std::uint64_t generation_ = 0;
    std::uint64_t resultGeneration_ = 0;
    std::shared_ptr<const DesignResult> result_;
    QFuture<DesignResult> pending_;
    std::uint64_t pendingGeneration_ = 0;
};
