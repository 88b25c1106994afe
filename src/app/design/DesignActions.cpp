#include "app/design/DesignActions.h"

#include "app/window/AppSettings.h"
#include "app/design/DesignDock.h"
#include "app/design/DesignPanel.h"
#include "app/design/DesignPicture.h"
#include "app/design/DesignView.h"
#include "app/design/GeneratorDialog.h"
#include "app/design/efficiency/EfficiencyActions.h"
#include "app/window/PanelRoom.h"
#include "app/window/ParameterHistory.h"
#include "app/window/SaveDialog.h"
#include "app/window/StatusText.h"
#include "app/window/WindowFeature.h"
#include "io/DesignExport.h"
#include "io/BidsDataset.h"
#include "io/BidsSession.h"
#include "io/DesignJob.h"
#include "io/EventSet.h"
#include "io/EventWriter.h"
#include "model/NumberText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMainWindow>
#include <QScrollArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUndoCommand>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

QStringList localFiles(const QMimeData *data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

// A change of the design's events or settings: undo brings back the state
// before, redo the one after. The events are shared, so a step holds no copy.
// A run opened with its TR carries the parameters' step too, so that one
// undo takes back both.
class DesignCommand : public QUndoCommand {
public:
    DesignCommand(DesignModel &model, DesignModel::State before, DesignModel::State after, const QString &text,
                  std::unique_ptr<QUndoCommand> parameters = nullptr)
        : QUndoCommand(text), model_(model), before_(std::move(before)), after_(std::move(after)),
          parameters_(std::move(parameters)) {}

    // The first redo, as the step is pushed, makes the change (the
    // parameters' step has made its own already, and its first redo does nothing).
    void redo() override {
        if (parameters_) parameters_->redo();
        model_.setState(after_);
    }
    void undo() override {
        model_.setState(before_);
        if (parameters_) parameters_->undo();
    }

private:
    DesignModel &model_;
    DesignModel::State before_;
    DesignModel::State after_;
    std::unique_ptr<QUndoCommand> parameters_;
};

} // namespace

DesignActions::DesignActions(FeatureHost &host, std::shared_ptr<HrfDocument> document, ParameterHistory &history)
    : QObject(&host.window()), host_(host), window_(host.window()), history_(history),
      model_(std::make_unique<DesignModel>(document)), document_(document) {
    QMainWindow &window = window_;
    dock_ = new DesignDock(window);
    panel_ = new DesignPanel(*model_, document, dock_);
    // Where the screen has less room than the panel wants (a large scale), it
    // docks shorter than its content and scrolls it, rather than float over
    // the parameters taller than the screen.
    auto *scroll = new QScrollArea(dock_);
    scroll->setObjectName(QStringLiteral("designScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(panel_);
    dock_->setWidget(scroll);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    room_ = new PanelRoom(window, Qt::Vertical);
    room_->add(
        *dock_,
        [this] {
            return dockedExtent(*dock_, Qt::Vertical, panel_->sizeHint().expandedTo(panel_->minimumSize()).height());
        },
        // At the least the controls and the read-out show; the plot scrolls.
        [this] {
            const int besidePlot = panel_->minimumSizeHint().height() - panel_->view()->minimumHeight();
            return dockedExtent(*dock_, Qt::Vertical, std::max(besidePlot, 0));
        });
    connect(panel_, &DesignPanel::settingsChangeRequested, this,
            [this](const DesignSettings &settings, const QString &what) {
                DesignModel::State state = model_->state();
                state.settings = settings;
                changeDesign(state, what);
            });
    connect(panel_, &DesignPanel::message, this,
            [this](const QString &text) { host_.showMessage(text); });
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // Beside the Design view, in its room.
    efficiency_ = std::make_unique<EfficiencyActions>(host, *room_, *model_, std::move(document), history);
    window.splitDockWidget(dock_, efficiency_->dock(), Qt::Horizontal);
    efficiency_->dock()->hide();
}

DesignActions::~DesignActions() {
    if (room_) room_->release();
    efficiency_.reset();
    delete dock_;
}

std::optional<FocusedView::Picture> DesignActions::picture(const PlotExtras &extras, QSize mainSize) const {
    model_->waitForResult();
    const std::shared_ptr<const DesignResult> result = model_->result();
    if (!result) return std::nullopt;
    // The Design view is a strip below the plot: saved, it is as tall as the
    // HRF plot at least.
    return Picture{DesignPicture::drawingOf(result, panel_->view()->sampleStyle(), panel_->view()->figure(), extras),
                   panel_->view()->size().expandedTo(QSize(0, mainSize.height()))};
}

bool DesignActions::copy() {
    const QString text = matrixText();
    if (text.isEmpty()) {
        host_.showMessage(tr("There is no design to copy"));
        return true;
    }
    QGuiApplication::clipboard()->setText(text);
    host_.showMessage(tr("Copied the design matrix"));
    return true;
}

void DesignActions::install(FeatureHost &host) {
    QAction *const open = new QAction(tr("Open E&vents…"), this);
    open->setObjectName(QStringLiteral("openEventsAction"));
    open->setShortcut(QKeySequence(tr("Ctrl+Shift+O")));
    connect(open, &QAction::triggered, this, &DesignActions::openInteractively);
    exportAction_ = new QAction(tr("Export &Design…"), this);
    exportAction_->setObjectName(QStringLiteral("exportDesignAction"));
    exportAction_->setEnabled(false);
    connect(exportAction_, &QAction::triggered, this, &DesignActions::exportInteractively);
    connect(model_.get(), &DesignModel::conditionsChanged, exportAction_,
            [this] { exportAction_->setEnabled(model_->hasEvents()); });
    QAction *const bids = new QAction(tr("Open &BIDS Run…"), this);
    bids->setObjectName(QStringLiteral("openBidsRunAction"));
    connect(bids, &QAction::triggered, this, &DesignActions::openBidsRunInteractively);
    saveEventsAction_ = new QAction(tr("Save Eve&nts…"), this);
    saveEventsAction_->setObjectName(QStringLiteral("saveEventsAction"));
    saveEventsAction_->setEnabled(false);
    connect(saveEventsAction_, &QAction::triggered, this, &DesignActions::saveEventsInteractively);
    connect(model_.get(), &DesignModel::conditionsChanged, saveEventsAction_,
            [this] { saveEventsAction_->setEnabled(model_->hasEvents()); });
    for (QAction *action : {open, bids, saveEventsAction_, exportAction_}) host.addAction(MenuPlace::FileOpen, *action);
    host.addSeparator(MenuPlace::FileOpen);

    auto *menu = new QMenu(tr("Desi&gn"), window_.menuBar());
    menu->setObjectName(QStringLiteral("designMenu"));
    QAction *const block = menu->addAction(tr("New &Block Design…"), this, [this] { generate(0); });
    block->setObjectName(QStringLiteral("newBlockDesignAction"));
    QAction *const events = menu->addAction(tr("New &Event-Related Design…"), this, [this] { generate(1); });
    events->setObjectName(QStringLiteral("newEventDesignAction"));
    menu->addSeparator();
    QAction *const view = dock_->toggleViewAction();
    view->setText(tr("Design &View"));
    view->setObjectName(QStringLiteral("designViewAction"));
    view->setShortcut(QKeySequence(tr("Ctrl+D")));
    menu->addAction(view);
    menu->addAction(efficiency_->toggleAction());
    host.addMenu(MenuPlace::MenuBar, *menu);
}

bool DesignActions::openEvents(const QStringList &paths, const EventReadOptions &options,
                               const std::optional<DesignSettings> &settings) {
    if (!paths.isEmpty()) AppSettings::rememberFolder(paths.first());
    Outcome<EventSet> read = readEventFiles(paths, options);
    if (!read.ok()) {
        QMessageBox::warning(&window_, tr("Open Events"), sentenceText(read.error()));
        return false;
    }
    QStringList notes = read.value().notes;
    notes << useConditions(std::move(read.value().conditions), tr("Open Events"), settings);
    notes.removeAll(QString());
    if (!notes.isEmpty()) host_.showMessage(notes.join(QStringLiteral("; ")));
    return true;
}

bool DesignActions::useGenerated(const GeneratorDialog &dialog) {
    GeneratedDesign design = dialog.generate();
    if (!design.ok()) return false;
    std::vector<DesignCondition> conditions;
    conditions.push_back(std::move(design.condition));
    const QString note = useConditions(std::move(conditions), dialog.windowTitle());
    if (!note.isEmpty()) host_.showMessage(note);
    return true;
}

bool DesignActions::openGenerated(const GeneratorRequest &request, const DesignSettings &settings) {
    GeneratedDesign design = generateDesign(request);
    if (!design.ok()) {
        QMessageBox::warning(&window_, tr("Open Events"),
                             sentenceText(QStringLiteral("--generate=%1: %2")
                                              .arg(QString::fromStdString(generatorText(request)),
                                                   QString::fromStdString(design.error))));
        return false;
    }
    std::vector<DesignCondition> conditions;
    conditions.push_back(std::move(design.condition));
    useConditions(std::move(conditions), tr("Open Events"), settings);
    return true;
}

QString DesignActions::useConditions(std::vector<DesignCondition> conditions, const QString &what,
                                     const std::optional<DesignSettings> &settings) {
    DesignModel::State state{std::make_shared<const std::vector<DesignCondition>>(std::move(conditions)),
                             settings.value_or(model_->settings())};
    // A run length typed for other events would cut these short or pad them.
    const std::optional<std::size_t> typed =
        settings ? std::nullopt : std::exchange(state.settings.volumes, std::nullopt);
    // The command line's design is where the window starts, as its
    // parameters are: nothing to undo, and no unsaved change.
    if (settings)
        model_->setState(state);
    else
        changeDesign(state, what);
    showDesign();
    if (!typed) return {};
    return tr("Volumes: back to the %1 these events need (was %2)").arg(model_->volumeCount()).arg(*typed);
}

void DesignActions::changeDesign(const DesignModel::State &state, const QString &what) {
    history_.push(std::make_unique<DesignCommand>(*model_, model_->state(), state, what));
}

void DesignActions::showDesign() {
    dock_->show();
    dock_->raise();
}

void DesignActions::openInteractively() {
    // The command line's --events-format as filters: the first and the last
    // let the content decide.
    const std::pair<QString, std::optional<EventFormat>> filters[] = {
        {tr("Events files (*.tsv *.txt *.1D *.1d)"), std::nullopt},
        {tr("BIDS events.tsv (*.tsv)"), EventFormat::Bids},
        {tr("FSL 3-column (*.txt *.tsv)"), EventFormat::Fsl},
        {tr("AFNI stim-times (*.1D *.1d *.txt)"), EventFormat::Afni},
        {tr("All files (*)"), std::nullopt},
    };
    QStringList names;
    for (const auto &filter : filters) names << filter.first;
    QString selected;
    const QStringList paths = QFileDialog::getOpenFileNames(&window_, tr("Open Events"), AppSettings::lastFolder(),
                                                            names.join(QStringLiteral(";;")), &selected);
    if (paths.isEmpty()) return;
    EventReadOptions options;
    if (const qsizetype chosen = names.indexOf(selected); chosen >= 0) options.format = filters[chosen].second;
    // AFNI keeps one run a line, and the command line's --afni-run picks one.
    if (const int runs = afniRuns(paths, options.format); runs > 1) {
        bool ok = false;
        options.afniRun = QInputDialog::getInt(&window_, tr("Open Events"),
                                               tr("The AFNI timing holds %1 runs, one a line. Run to read:").arg(runs),
                                               1, 1, runs, 1, &ok);
        if (!ok) return;
    }
    openEvents(paths, options);
}

int DesignActions::afniRuns(const QStringList &paths, std::optional<EventFormat> format) {
    int most = 0;
    for (const QString &path : paths) {
        QFile file(path);
        // A file that cannot be read is refused as it is opened.
        if (file.size() > kMaxEventFileSize || !file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const std::optional<EventFormat> read =
            format ? format : guessEventFormat(text, QFileInfo(path).fileName().toStdString()).format;
        if (read != EventFormat::Afni) continue;
        // As the AFNI reader counts runs: each line that is neither blank nor a comment.
        int runs = 0;
        for (const QByteArray &line : bytes.split('\n')) {
            const QByteArray kept = line.trimmed();
            if (!kept.isEmpty() && !kept.startsWith('#')) ++runs;
        }
        most = std::max(most, runs);
    }
    return most;
}

void DesignActions::generate(int kind) {
    GeneratorDialog dialog(kind == 0 ? GeneratorDialog::Kind::Block : GeneratorDialog::Kind::EventRelated, &window_);
    if (dialog.exec() == QDialog::Accepted) useGenerated(dialog);
}

bool DesignActions::exportDesignTo(const QString &path, SampleFormat format) {
    AppSettings::rememberFolder(path);
    model_->waitForResult();
    const std::shared_ptr<const DesignResult> result = model_->result();
    QString problem;
    if (!model_->hasEvents() || !result)
        problem = tr("there are no events: open an events file or make a design first");
    else if (!result->ok())
        problem = tr("cannot make the design: %1").arg(QString::fromStdString(result->error));
    else
        problem = writeDesign(result->matrix, format, path);
    if (!problem.isEmpty()) {
        QMessageBox::warning(&window_, tr("Export Design"), sentenceText(problem));
        return false;
    }
    host_.showMessage(tr("Exported the design to %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void DesignActions::exportInteractively() {
    // TSV first, as the suggested name: BIDS and nilearn keep designs in it.
    constexpr std::array formats{SampleFormat::Tsv, SampleFormat::Csv, SampleFormat::Afni, SampleFormat::Fsl};
    const QList<SaveDialog::Choice> choices{
        {tr("TSV, as nilearn and pandas read it (*.tsv)"), QStringLiteral("tsv")},
        {tr("CSV (*.csv)"), QStringLiteral("csv")},
        {tr("AFNI .1D, for 3dDeconvolve -stim_file (*.1D)"), QStringLiteral("1D")},
        {tr("FSL EV files, one per regressor, in a folder (*)"), QString()},
    };
    const SaveDialog::Answer answer = SaveDialog::ask(&window_, tr("Export Design"),
                                                      AppSettings::lastFolder() + QStringLiteral("/design.tsv"),
                                                      choices);
    if (answer.path.isEmpty()) return;
    const ExportTarget target = exportTarget(answer.path, formats.at(static_cast<std::size_t>(answer.choice)));
    exportDesignTo(target.path, target.format);
}

DesignActions::ExportTarget DesignActions::exportTarget(const QString &path, SampleFormat chosen) {
    // The extension decides, except for FSL's folder, which only its filter makes.
    const std::optional<SampleFormat> byName = sampleFormatForPath(path);
    if (chosen != SampleFormat::Fsl) return {path, byName && *byName != SampleFormat::Fsl ? *byName : chosen};
    // The folder is named without a table's extension: the name offered,
    // design.tsv, makes the folder design.
    if (!byName || *byName == SampleFormat::Fsl) return {path, chosen};
    const QFileInfo info(path);
    return {info.dir().filePath(info.completeBaseName()), chosen};
}

bool DesignActions::saveEventsTo(const QString &path, EventFormat format) {
    AppSettings::rememberFolder(path);
    const QString problem =
        !model_->hasEvents() ? tr("there are no events: open an events file or make a design first")
        : model_->session()
            ? tr("a session's events are its runs' own events files; open one run to save its events")
            : writeEvents(model_->conditions(), format, path);
    if (!problem.isEmpty()) {
        QMessageBox::warning(&window_, tr("Save Events"), sentenceText(problem));
        return false;
    }
    host_.showMessage(tr("Saved the events to %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

QString DesignActions::saveEventsTarget(const QString &path, EventFormat format) {
    if (format == EventFormat::Bids || !path.endsWith(QLatin1String(".tsv"), Qt::CaseInsensitive)) return path;
    return path.left(path.size() - 4);
}

void DesignActions::saveEventsInteractively() {
    constexpr std::array formats{EventFormat::Bids, EventFormat::Fsl, EventFormat::Afni};
    const QList<SaveDialog::Choice> choices{
        {tr("BIDS events.tsv (*.tsv)"), QStringLiteral("tsv")},
        {tr("FSL 3-column files, one per condition, in a folder (*)"), QString()},
        {tr("AFNI stim-times, one per condition, in a folder (*)"), QString()},
    };
    const SaveDialog::Answer answer = SaveDialog::ask(&window_, tr("Save Events"),
                                                      AppSettings::lastFolder() + QStringLiteral("/events.tsv"), choices);
    if (answer.path.isEmpty()) return;
    const EventFormat format = formats.at(static_cast<std::size_t>(answer.choice));
    saveEventsTo(saveEventsTarget(answer.path, format), format);
}

namespace {

// The label of an entity (sub, task) in a run's name, or empty.
QString entityOf(const QString &name, QLatin1String entity) {
    for (const QString &part : name.split(QLatin1Char('_')))
        if (part.startsWith(entity + QLatin1Char('-'))) return part.mid(entity.size() + 1);
    return {};
}

// The sessions a list of runs offers: each subject's task with two runs or
// more (across its sessions), as SPM concatenates one subject's runs of a
// task, in the order first met.
struct SessionChoice {
    BidsSelection selection;
    qsizetype runs = 0;
};
std::vector<SessionChoice> sessionChoices(const std::vector<BidsRunFile> &files) {
    std::vector<SessionChoice> choices;
    for (const BidsRunFile &file : files) {
        BidsSelection selection;
        selection.subject = entityOf(file.name, QLatin1String("sub"));
        selection.task = entityOf(file.name, QLatin1String("task"));
        auto found = std::find_if(choices.begin(), choices.end(),
                                  [&](const SessionChoice &c) { return c.selection == selection; });
        if (found == choices.end()) choices.push_back({selection, 1});
        else ++found->runs;
    }
    std::erase_if(choices, [](const SessionChoice &c) { return c.runs < 2; });
    return choices;
}

} // namespace

QString DesignActions::sessionItemText(const BidsSelection &selection, qsizetype runs) {
    return tr("sub-%1 task-%2: its %3 runs concatenated").arg(selection.subject, selection.task).arg(runs);
}

bool DesignActions::openBidsRun(const QString &folder) {
    AppSettings::rememberFolder(folder);
    const auto refuse = [this](const QString &why) {
        QMessageBox::warning(&window_, tr("Open BIDS Run"), sentenceText(why));
        return false;
    };
    const Outcome<std::vector<BidsRunFile>> files = bidsRunFiles(folder, {});
    if (!files.ok()) return refuse(files.error());
    if (files.value().empty())
        return refuse(tr("no run under %1: a run is an *_events.tsv in a func folder").arg(QDir::toNativeSeparators(folder)));
    std::size_t chosen = 0;
    if (files.value().size() > 1) {
        // Each run alone, then each subject's task as one concatenated session.
        QStringList names;
        for (const BidsRunFile &file : files.value()) names << file.name;
        const std::vector<SessionChoice> sessions = sessionChoices(files.value());
        for (const SessionChoice &session : sessions) names << sessionItemText(session.selection, session.runs);
        bool ok = false;
        const QString label = sessions.empty()
                                  ? tr("The folder holds %1 runs. Run to open:").arg(files.value().size())
                                  : tr("The folder holds %1 runs. Run, or runs concatenated, to open:")
                                        .arg(files.value().size());
        const QString name = QInputDialog::getItem(&window_, tr("Open BIDS Run"), label, names, 0, false, &ok);
        if (!ok) return false;
        chosen = static_cast<std::size_t>(std::max<qsizetype>(names.indexOf(name), 0));
        if (chosen >= files.value().size())
            return openBidsSession(folder, sessions.at(chosen - files.value().size()).selection);
    }
    const Outcome<BidsRun> run = readBidsRun(files.value()[chosen], std::nullopt);
    if (!run.ok()) return refuse(run.error());
    // A dataset's events files are BIDS by definition.
    EventReadOptions bids;
    bids.format = EventFormat::Bids; // a dataset's events files are BIDS by definition
    Outcome<EventSet> events = readEventFiles({run.value().eventsPath}, bids);
    if (!events.ok()) return refuse(QStringLiteral("run %1: %2").arg(run.value().name, events.error()));

    const QString what = tr("Open BIDS Run");
    HRF values = document_->model();
    values.set(Parameter::Tr, static_cast<float>(run.value().tr));
    std::unique_ptr<QUndoCommand> parameters = history_.change(values, what);
    DesignSettings settings = model_->settings();
    settings.volumes = run.value().volumes;
    const DesignModel::State state{
        std::make_shared<const std::vector<DesignCondition>>(std::move(events.value().conditions)), settings};
    history_.push(std::make_unique<DesignCommand>(*model_, model_->state(), state, what, std::move(parameters)));
    showDesign();
    QStringList notes = events.value().notes;
    notes << tr("Opened run %1: %2 volumes, TR %3 s")
                 .arg(run.value().name)
                 .arg(run.value().volumes)
                 .arg(QString::fromStdString(formatNumber(run.value().tr)));
    host_.showMessage(notes.join(QStringLiteral("; ")));
    return true;
}

bool DesignActions::openBidsSession(const QString &folder, const BidsSelection &selection) {
    AppSettings::rememberFolder(folder);
    // Read and built as --concatenate reads and builds them, with the view's
    // settings: what the command line would refuse is refused here too.
    DesignJob job;
    job.bidsPath = folder;
    job.bids = selection;
    job.concatenate = true;
    job.design = model_->settings().options;
    const auto refuse = [this](const QString &why) {
        QMessageBox::warning(&window_, tr("Open BIDS Run"), sentenceText(why));
        return false;
    };
    // The command line's words for a selection that takes no run name its
    // options; the window's name the runs asked for.
    const Outcome<std::vector<BidsRunFile>> files = bidsRunFiles(folder, selection);
    if (files.ok() && files.value().empty())
        return refuse(tr("no run of sub-%1 task-%2 under %3")
                          .arg(selection.subject, selection.task, QDir::toNativeSeparators(folder)));
    const BidsSession session = readBidsSession(job, parameterValues(document_->model()));
    if (!session.ok()) return refuse(session.error);
    auto runs = std::make_shared<std::vector<SessionRunEvents>>();
    std::size_t volumes = 0;
    for (std::size_t r = 0; r < session.runs.size(); ++r) {
        runs->push_back({session.runs[r].name.toStdString(), session.designs[r].conditions, session.runs[r].volumes});
        volumes += session.runs[r].volumes;
    }
    const QString what = tr("Open Concatenated Runs");
    const double repetition = session.runs.front().tr;
    HRF values = document_->model();
    values.set(Parameter::Tr, static_cast<float>(repetition));
    std::unique_ptr<QUndoCommand> parameters = history_.change(values, what);
    DesignModel::State state{std::make_shared<const std::vector<DesignCondition>>(
                                 sessionConditions(*runs, static_cast<double>(static_cast<float>(repetition)))),
                             model_->settings(), std::move(runs)};
    history_.push(std::make_unique<DesignCommand>(*model_, model_->state(), state, what, std::move(parameters)));
    showDesign();
    QStringList notes = session.notes;
    notes << tr("Opened %1 runs concatenated: %2 volumes, TR %3 s, a constant per run")
                 .arg(session.runs.size())
                 .arg(volumes)
                 .arg(QString::fromStdString(formatNumber(repetition)));
    host_.showMessage(notes.join(QStringLiteral("; ")));
    return true;
}

void DesignActions::openBidsRunInteractively() {
    const QString folder = QFileDialog::getExistingDirectory(&window_, tr("Open BIDS Run"), AppSettings::lastFolder());
    if (!folder.isEmpty()) openBidsRun(folder);
}

bool DesignActions::hasFocus() const {
    const QWidget *focused = window_.focusWidget();
    return dock_->isVisible() && focused == panel_->view();
}

QString DesignActions::matrixText() const {
    model_->waitForResult();
    const std::shared_ptr<const DesignResult> result = model_->result();
    if (!model_->hasEvents() || !result || !result->ok()) return {};
    return QString::fromStdString(designText(result->matrix, SampleFormat::Tsv));
}

bool DesignActions::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &window_) {
        if (event->type() == QEvent::DragEnter) {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            if (!localFiles(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = localFiles(drop->mimeData());
            if (!paths.isEmpty()) {
                drop->acceptProposedAction();
                openEvents(paths);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
