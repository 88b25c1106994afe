#include "app/design/efficiency/EfficiencyModel.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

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
        ContrastRead one = readContrast(text, columns);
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
    const DesignMatrix &design = inputs.design->matrix;
    const ContrastsRead contrasts = readContrasts(inputs.state, design, *inputs.conditions);
    if (!contrasts.error.empty()) {
        figures.error = contrasts.error;
        return figures;
    }
    std::vector<std::string> mains;
    for (const DesignCondition &condition : *inputs.conditions) mains.push_back(condition.name);
    const double tr = designRepetitionTime(inputs.values[parameterIndex(Parameter::Tr)]);
    std::optional<DesignMatrix> trueDesign;
    if (const std::optional<TrueHrf> &truth = inputs.state.truth) {
        // The data are sampled at the design's volumes whatever the pin's TR was.
        ParameterValues values = truth->values;
        values[parameterIndex(Parameter::Tr)] = inputs.values[parameterIndex(Parameter::Tr)];
        DesignBuild built = buildDesignMatrix(values, *inputs.conditions, inputs.options);
        if (!built.ok()) {
            figures.error = "the true HRF (" + truth->label.toStdString() + ") makes no design: " + built.error;
            return figures;
        }
        trueDesign = std::move(built.matrix);
    }
    EfficiencyResult result = designEfficiency(design, tr, mains, contrasts.contrasts, inputs.state.options,
                                               trueDesign ? &*trueDesign : nullptr);
    if (!result.ok()) {
        figures.error = std::move(result.error);
        return figures;
    }
    figures.report = std::move(result.report);
    RobustnessResult map = robustnessMap(inputs.values, *inputs.conditions, inputs.options, design,
                                         contrasts.contrasts, inputs.state.options, keepGoing);
    if (map.ok()) figures.map = std::move(map.map);
    return figures;
}

EfficiencyModel::EfficiencyModel(DesignModel &design, std::shared_ptr<HrfDocument> document, QObject *parent)
    : QObject(parent), design_(design), document_(std::move(document)) {
    pool_.setMaxThreadCount(1);
    connect(&watcher_, &QFutureWatcher<EfficiencyFigures>::finished, this, &EfficiencyModel::finished);
    connect(&design_, &DesignModel::resultChanged, this, &EfficiencyModel::refresh);
    observer_ = document_->addObserver([this](unsigned changes) {
        if (changes & HrfDocument::Pins) emit pinsChanged();
    });
}

EfficiencyModel::~EfficiencyModel() {
    document_->removeObserver(observer_);
    // The computation under way is told to stop and awaited: it reads nothing
    // of the model, but its thread must end before the pool does.
    watcher_.disconnect(this);
    watcher_.cancel();
    pool_.waitForDone();
}

void EfficiencyModel::setState(const EfficiencyState &state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
    refresh();
}

std::vector<ContrastEntry> EfficiencyModel::contrasts() const {
    if (!state_.contrasts.empty()) return state_.contrasts;
    std::vector<ContrastEntry> entries;
    for (const DesignCondition &condition : design_.conditions()) {
        const QString name = QString::fromStdString(condition.name);
        entries.push_back({name, name});
    }
    return entries;
}

std::vector<TrueHrf> EfficiencyModel::pinnedHrfs() const {
    std::vector<TrueHrf> hrfs;
    const std::vector<Pin> &pins = document_->pins();
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].model) hrfs.push_back({tr("Pin %1").arg(i + 1), parameterValues(*pins[i].model)});
    return hrfs;
}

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
    const std::uint64_t generation = ++generation_;
    if (!design_.hasEvents() || !design || !design->ok()) {
        latest_.reset();
        EfficiencyFigures none;
        none.error = design && !design->ok() ? "no design: " + design->error : "no events";
        take(generation, std::move(none));
        return;
    }
    EfficiencyInputs inputs;
    inputs.values = parameterValues(document_->model());
    inputs.conditions = design_.state().conditions;
    inputs.options = design_.settings().options;
    inputs.options.volumes = design_.volumeCount();
    inputs.design = design;
    inputs.state = state_;
    latest_ = std::move(inputs);
    // The one under way is of older inputs: its result is shown as the newest
    // there is (a held stepper still sees the figures move), and its end
    // starts these.
    if (!running_) start();
}

void EfficiencyModel::start() {
    running_ = true;
    runningGeneration_ = generation_;
    watcher_.setFuture(QtConcurrent::run(&pool_, [inputs = *latest_](QPromise<EfficiencyFigures> &promise) {
        promise.addResult(computeEfficiency(inputs, [&promise] { return !promise.isCanceled(); }));
    }));
}

void EfficiencyModel::finished() {
    if (!running_) return;
    running_ = false;
    const QFuture<EfficiencyFigures> future = watcher_.future();
    if (future.resultCount() > 0) take(runningGeneration_, future.result());
    if (!isCurrent() && latest_) start();
}

void EfficiencyModel::waitForResult() {
    while (!isCurrent() && latest_) {
        if (!running_) start();
        watcher_.waitForFinished();
        finished();
    }
}

void EfficiencyModel::take(std::uint64_t generation, EfficiencyFigures figures) {
    if (generation <= resultGeneration_) return;
    result_ = std::make_shared<const EfficiencyFigures>(std::move(figures));
    resultGeneration_ = generation;
    emit resultChanged();
}
