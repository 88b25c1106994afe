#pragma once

#include "design/ConcatenatedDesign.h"
#include "design/DesignComputation.h"
#include "design/DesignEvent.h"
#include "design/DesignMatrix.h"
#include "design/HrfKernels.h"
#include "document/HrfDocument.h"
#include "app/window/LatestJob.h"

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
// the settings), never for a redraw or a pointer move. A large design is
// computed on a thread of the model's own, one at a time: changes made while
// one is under way (a held stepper) start one computation from the latest
// inputs when it ends, and its result is shown meanwhile as the newest there
// is. A result older than the one shown is dropped.
class DesignModel : public QObject {
    Q_OBJECT
public:
    // Designs whose work (designWork) is below this are computed at once, on
    // the calling thread: a thread's hand-over costs more than they do.
    static constexpr double kThreadWork = kDesignThreadWork;

    explicit DesignModel(std::shared_ptr<HrfDocument> document, QObject *parent = nullptr);
    // Waits for a computation under way: it reads the events the model shares.
    ~DesignModel() override;

    bool hasEvents() const { return !conditions_->empty(); }
    const std::vector<DesignCondition> &conditions() const { return *conditions_; }
    // Replaces the events (empty: no design) and recomputes.
    void setConditions(std::vector<DesignCondition> conditions);

    const DesignSettings &settings() const { return settings_; }
    void setSettings(const DesignSettings &settings);

    // The events and the settings together, as an undo step keeps them: the
    // events are shared, never changed, so a state costs no copy of them.
    // With runs, the design is theirs as one concatenated session
    // (computeSession): each run its own events and length, the settings'
    // volumes unused, and the conditions the session's (sessionConditions),
    // which name its conditions.
    struct State {
        std::shared_ptr<const std::vector<DesignCondition>> conditions;
        DesignSettings settings;
        std::shared_ptr<const std::vector<SessionRunEvents>> session{};
    };
    State state() const { return {conditions_, settings_, session_}; }
    void setState(const State &state);
    // The session's runs, or null for one run.
    const std::shared_ptr<const std::vector<SessionRunEvents>> &session() const { return session_; }
    // The run's length in volumes as the design is computed now (a session's:
    // its runs' together).
    std::size_t volumeCount() const;
    // The run's length for the events when none is set.
    std::size_t defaultVolumes() const;

    // The result for the inputs as they are now, or, while that is being
    // computed, the one before (never null once events are set).
    std::shared_ptr<const DesignResult> result() const { return result_; }
    // Whether result() belongs to the inputs as they are now.
    bool isCurrent() const { return job_.isCurrent(); }
    // Waits for a computation under way and takes its result.
    void waitForResult() { job_.waitForResult(); }
    // How many input changes there were: each asks for a computation.
    std::uint64_t computationsStarted() const { return job_.generation(); }
    // Whether a computation is running on the model's thread.
    bool isComputing() const { return job_.isRunning(); }

signals:
    // The events were replaced.
    void conditionsChanged();
    // The settings were replaced.
    void settingsChanged();
    // result() has changed.
    void resultChanged();

private:
    struct Inputs {
        ParameterValues values{};
        std::shared_ptr<const std::vector<DesignCondition>> conditions;
        DesignOptions options;
        std::shared_ptr<const std::vector<SessionRunEvents>> session;
    };
    Inputs currentInputs() const;
    static DesignResult compute(const Inputs &inputs);
    static bool sameInputs(const Inputs &a, const Inputs &b);
    // Starts a computation when the inputs differ from the last one's.
    void refresh();
    void take(DesignResult result);

    std::shared_ptr<HrfDocument> document_;
    HrfDocument::ObserverId observer_ = 0;
    std::shared_ptr<const std::vector<DesignCondition>> conditions_;
    DesignSettings settings_;
    std::shared_ptr<const std::vector<SessionRunEvents>> session_;

    std::optional<Inputs> lastInputs_;
    std::shared_ptr<const DesignResult> result_;
    // Large designs, one at a time; last, so that it stops first.
    LatestJob<Inputs, DesignResult> job_;
};
