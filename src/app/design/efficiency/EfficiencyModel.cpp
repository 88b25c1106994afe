/*
 * Turns a design and the panel's state into efficiency figures and a robustness map, and keeps
 * them up to date as either changes. The computation is a plain function of its inputs: it reads
 * the contrasts, builds the true HRF's design if one is chosen, then takes the figures and last
 * the map, the step that can be told to stop. The model gathers those inputs in refresh(), hands
 * them to its job and publishes what comes back through take().
 */
#include "app/design/efficiency/EfficiencyModel.h"

#include <algorithm>

ContrastsRead readContrasts(const EfficiencyState &state, const DesignMatrix &design,
                            const std::vector<DesignCondition> &conditions) {
    ContrastsRead read;
    std::vector<std::string> columns, mains;
    for (const DesignColumn &column : design.columns) columns.push_back(column.name);
    for (const DesignCondition &condition : conditions) mains.push_back(condition.name);
    if (state.contrasts.empty()) {
        read.contrasts = conditionContrasts(columns, mains);
        return read;
    }
    for (const ContrastEntry &entry : state.contrasts) {
        // The table keeps the name apart from the text; the reader takes them as one.
        const std::string text = (entry.name.trimmed() + QLatin1Char('=') + entry.text).toStdString();
        // An entry named "diff" with the text "go - stop" reaches the reader as "diff=go - stop".
        ContrastRead one = readContrast(text, columns);
        // The first failure ends the reading. The contrasts read before it stay in the result, so
        // a caller has to look at the error first.
        if (!one.ok()) {
            read.error = "the contrast '" + entry.name.toStdString() + "': " + one.error;
            return read;
        }
        read.contrasts.push_back(std::move(one.contrast));
    }
    return read;
}

EfficiencyFigures computeEfficiency(const EfficiencyInputs &inputs, const std::function<bool()> &keepGoing) {
    EfficiencyFigures figures;
    const std::vector<SessionRunEvents> *session = inputs.session.get();
    // A session's matrix ends with its runs' constants, which its model makes
    // itself, with each run's drifts.
    std::optional<DesignMatrix> regressors;
    std::vector<std::size_t> runs;
    if (session) {
        regressors = inputs.design->matrix;
        // With 12 columns and 3 runs the first 9 stay. The minimum keeps the unsigned subtraction
        // from wrapping round when there are fewer columns than runs.
        regressors->columns.resize(regressors->columns.size() - std::min(regressors->columns.size(), session->size()));
        for (const SessionRunEvents &run : *session) runs.push_back(run.volumes);
    }
    const DesignMatrix &design = regressors ? *regressors : inputs.design->matrix;
    const ContrastsRead contrasts = readContrasts(inputs.state, design, *inputs.conditions);
    if (!contrasts.error.empty()) {
        figures.error = contrasts.error;
        return figures;
    }
    std::vector<std::string> mains;
    for (const DesignCondition &condition : *inputs.conditions) mains.push_back(condition.name);
    const double tr = designRepetitionTime(inputs.values[parameterIndex(Parameter::Tr)]);
    std::optional<DesignMatrix> trueDesign;
    // The truth's design is built by the same route as the fitted one, for a session or for a
    // single run, with the same conditions and options: only the HRF differs.
    if (const std::optional<TrueHrf> &truth = inputs.state.truth) {
        // The data are sampled at the design's volumes whatever the pin's TR was.
        ParameterValues values = truth->values;
        values[parameterIndex(Parameter::Tr)] = inputs.values[parameterIndex(Parameter::Tr)];
        std::string error;
        if (session) {
            DesignResult built = computeSession(values, *session, inputs.options);
            error = std::move(built.error);
            trueDesign = std::move(built.matrix);
        } else {
            DesignBuild built = buildDesignMatrix(values, *inputs.conditions, inputs.options);
            error = std::move(built.error);
            trueDesign = std::move(built.matrix);
        }
        // The matrix has been moved into trueDesign even when the build failed, so this return has
        // to come before it is used.
        if (!error.empty()) {
            figures.error = "the true HRF (" + truth->label.toStdString() + ") makes no design: " + error;
            return figures;
        }
    }
    EfficiencyResult result = designEfficiency(design, tr, mains, contrasts.contrasts, inputs.state.options,
                                               trueDesign ? &*trueDesign : nullptr, runs);
    if (!result.ok()) {
        figures.error = std::move(result.error);
        return figures;
    }
    figures.report = std::move(result.report);
    RobustnessResult map =
        session ? sessionRobustnessMap(inputs.values, *session, inputs.options, design, contrasts.contrasts,
                                       inputs.state.options, keepGoing)
                : robustnessMap(inputs.values, *inputs.conditions, inputs.options, design, contrasts.contrasts,
                                inputs.state.options, keepGoing);
    // A map that fails sets no error: the figures still count as ok and the map stays empty.
    if (map.ok()) figures.map = std::move(map.map);
    return figures;
}

EfficiencyModel::EfficiencyModel(DesignModel &design, std::shared_ptr<HrfDocument> document, QObject *parent)
    : QObject(parent), design_(design), document_(std::move(document)),
      job_(computeEfficiency, [this](EfficiencyFigures figures) { take(std::move(figures)); }) {
    connect(&design_, &DesignModel::resultChanged, this, &EfficiencyModel::refresh);
    // The callback holds this model, so the destructor has to take the observer back: the document
    // is shared and may live longer.
    observer_ = document_->addObserver([this](unsigned changes) {
        if (changes & HrfDocument::Pins) emit pinsChanged();
    });
}

EfficiencyModel::~EfficiencyModel() {
    document_->removeObserver(observer_);
}

void EfficiencyModel::setState(const EfficiencyState &state) {
    // An equal state sends no signal and starts no computation.
    if (state == state_) return;
    state_ = state;
    // Sent before the refresh, so listeners see the new state beside the result of the old one.
    emit stateChanged();
    refresh();
}

std::vector<ContrastEntry> EfficiencyModel::contrasts() const {
    if (!state_.contrasts.empty()) return state_.contrasts;
    std::vector<ContrastEntry> entries;
    for (const DesignCondition &condition : design_.conditions()) {
        const QString name = QString::fromStdString(condition.name);
        // The condition's name serves as the weights' text too: "go" becomes the contrast go, of
        // the column go alone.
        entries.push_back({name, name});
    }
    return entries;
}

std::vector<TrueHrf> EfficiencyModel::pinnedHrfs() const {
    std::vector<TrueHrf> hrfs;
    const std::vector<Pin> &pins = document_->pins();
    // The number is the pin's place among all pins, those without parameters included: if only the
    // second of three has none, the labels are Pin 1 and Pin 3.
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].model) hrfs.push_back({tr("Pin %1").arg(i + 1), parameterValues(*pins[i].model)});
    return hrfs;
}

// Switching off computes nothing and keeps the last result, since refresh() returns at once when
// inactive.
void EfficiencyModel::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    refresh();
}

void EfficiencyModel::refresh() {
    if (!active_) return;
    // A design still being computed for newer parameters: its result brings
    // the next refresh.
    if (!design_.isCurrent()) return;
    const std::shared_ptr<const DesignResult> design = design_.result();
    if (!design_.hasEvents() || !design || !design->ok()) {
        EfficiencyFigures none;
        // A design that failed gives its own error, even where there are no events either.
        none.error = design && !design->ok() ? "no design: " + design->error : "no events";
        job_.settle(std::move(none));
        return;
    }
    EfficiencyInputs inputs;
    inputs.values = parameterValues(document_->model());
    inputs.conditions = design_.state().conditions;
    inputs.options = design_.settings().options;
    // Set after the options are copied, so that the design's own volume count replaces whatever
    // the settings held.
    inputs.options.volumes = design_.volumeCount();
    inputs.design = design;
    inputs.session = design_.session();
    inputs.state = state_;
    // One under way is of older inputs: its result is shown as the newest
    // there is (a held stepper still sees the figures move), and its end
    // starts these.
    job_.request(std::move(inputs));
}

void EfficiencyModel::take(EfficiencyFigures figures) {
    // Each result is a new object that is not changed afterwards: whoever still holds the one
    // before can go on reading it.
    result_ = std::make_shared<const EfficiencyFigures>(std::move(figures));
    emit resultChanged();
}
