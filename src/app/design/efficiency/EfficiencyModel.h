#pragma once

#include "app/design/DesignModel.h"
#include "design/DesignEvent.h"
#include "efficiency/DesignEfficiency.h"
#include "efficiency/RobustnessMap.h"
#include "document/HrfDocument.h"
#include "app/window/LatestJob.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A contrast as the Efficiency panel's table holds it: a name and the text of
// its weights, as --contrast reads them (go - stop, 0.5*go + 0.5*stop, go; stop).
struct ContrastEntry {
    QString name;
    QString text;
    friend bool operator==(const ContrastEntry &, const ContrastEntry &) = default;
};

// The HRF the data are made with for the contrasts' expected estimates, as
// --true-from gives it on the command line: a pinned curve's parameters
// (the repetition time is always the design's), named as the plot's legend
// names the pin. Kept by value, so that removing the pin changes no figure.
struct TrueHrf {
    QString label;
    ParameterValues values{};
    friend bool operator==(const TrueHrf &, const TrueHrf &) = default;
};

// What the panel's user sets: the contrasts (none: one per condition, as the
// command line does), the drifts and noise, and the true HRF, if any.
struct EfficiencyState {
    std::vector<ContrastEntry> contrasts;
    EfficiencyOptions options;
    std::optional<TrueHrf> truth;
    friend bool operator==(const EfficiencyState &, const EfficiencyState &) = default;
};

// The inputs of one computation: the design as the Design view has it and
// the panel's state. Copies, so that a computation can run on another thread.
struct EfficiencyInputs {
    ParameterValues values{};
    std::shared_ptr<const std::vector<DesignCondition>> conditions;
    DesignOptions options; // with the run's volumes
    std::shared_ptr<const DesignResult> design;
    // A concatenated session's runs (the design is theirs), or null.
    std::shared_ptr<const std::vector<SessionRunEvents>> session;
    EfficiencyState state;
};

// The figures and the robustness map of one set of inputs, or why there are none.
struct EfficiencyFigures {
    std::string error;
    EfficiencyReport report;
    RobustnessMap map;
    bool ok() const { return error.empty(); }
};

// The contrasts of the state over the design's columns, or the first that
// cannot be read, named.
struct ContrastsRead {
    std::vector<Contrast> contrasts;
    std::string error;
};
ContrastsRead readContrasts(const EfficiencyState &state, const DesignMatrix &design,
                            const std::vector<DesignCondition> &conditions);

// Every figure and the map; `keepGoing` is asked between the map's cells, and
// a computation told to stop returns what it has (dropped by its caller).
EfficiencyFigures computeEfficiency(const EfficiencyInputs &inputs, const std::function<bool()> &keepGoing = {});

// The Efficiency panel's model: recomputes the figures whenever the Design
// view's design or the panel's state changes, while it is active (the panel
// shown). A computation runs on a thread of the model's own, one at a time: a
// change while one runs starts one from the latest inputs when it ends, and
// its result is shown meanwhile as the newest there is; a result older than
// the one shown is dropped; the model's end tells the one under way to stop
// and waits for it.
class EfficiencyModel : public QObject {
    Q_OBJECT
public:
    EfficiencyModel(DesignModel &design, std::shared_ptr<HrfDocument> document, QObject *parent = nullptr);
    ~EfficiencyModel() override;

    const EfficiencyState &state() const { return state_; }
    void setState(const EfficiencyState &state);

    // The contrasts the figures are of: the state's, or one per condition of
    // the design when it has none.
    std::vector<ContrastEntry> contrasts() const;

    // The pinned curves that can be a true HRF: those of a parameter set
    // (a curve read from a file has no parameters), in the pins' order.
    std::vector<TrueHrf> pinnedHrfs() const;

    // Computes only while active; becoming active computes what is missing.
    void setActive(bool active);
    bool isActive() const { return active_; }

    // The latest result (null before the first), and whether it belongs to
    // the inputs as they are now.
    std::shared_ptr<const EfficiencyFigures> result() const { return result_; }
    bool isCurrent() const { return job_.isCurrent(); }
    // Waits for the computation under way and for the latest inputs' result.
    void waitForResult() { job_.waitForResult(); }
    std::uint64_t computationsStarted() const { return job_.generation(); }

signals:
    void stateChanged();
    void resultChanged();
    // The document's pins changed: the choice of true HRF is another.
    void pinsChanged();

private:
    void refresh();
    void take(EfficiencyFigures figures);

    DesignModel &design_;
    std::shared_ptr<HrfDocument> document_;
    HrfDocument::ObserverId observer_ = 0;
    EfficiencyState state_;
    bool active_ = false;

    std::shared_ptr<const EfficiencyFigures> result_;
    // Last, so that it stops first: the computation under way is told to
    // stop and awaited.
    LatestJob<EfficiencyInputs, EfficiencyFigures> job_;
};
