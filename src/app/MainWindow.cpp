#include "app/MainWindow.h"
#include "app/TableText.h"

#include "widgets/CheckBox.h"
#include "widgets/FloatField.h"
#include "widgets/FocusFrame.h"
#include "app/HRFView.h"
#include "widgets/ReadoutField.h"
#include "model/SamplingNotice.h"
#include "widgets/Stepper.h"
#include "ui_MainWindow.h"

#include "model/HrfDerivatives.h"
#include "app/ParameterCommand.h"
#include "io/ParameterFile.h"
#include "app/PlotExport.h"
#include "io/SampleExport.h"
#include "io/CurveFile.h"
#include "fit/CurveFit.h"
#include "app/FitDialog.h"
#include "model/SampledCurveMetrics.h"
#include "app/PackagePanel.h"
#include "app/ShapePanel.h"
#include "fit/ShapeProblem.h"
#include "conventions/PackageText.h"
#include "conventions/Presets.h"
#include "model/NumberText.h"

#include <QApplication>

#include <algorithm>
#include <QBuffer>
#include <QClipboard>
#include <QDockWidget>
#include <QMimeData>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QUndoStack>

#include <cmath>
#include <optional>
#include <string>

namespace {

// Counts are grouped the same way everywhere ("1,048,576"), whatever the
// user's locale, like the parameter fields that always use a point.
const QLocale &countLocale() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// How long a passing message stays in the status bar, in milliseconds.
constexpr int kMessageTimeout = 5000;
constexpr qsizetype kMaxRecentFiles = 8;

QString tooManyPins() {
    return QObject::tr("At most %1 curves can be pinned; remove one first").arg(HrfDocument::kMaxPins);
}

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), document_(std::make_shared<HrfDocument>()),
      sampleCount(nullptr) {
    ui->setupUi(this);
    ui->hrfView->setDocument(document_);

    sampleCount = new QLabel(ui->statusBar);
    sampleCount->setObjectName(QStringLiteral("sampleCount"));
    ui->statusBar->addWidget(sampleCount, 1);

    // The plot is a Tab stop; its focus frame is drawn around it, never over the plot.
    auto *plotFocusFrame = new FocusFrame(ui->hrfView);  // owned by the plot's parent
    plotFocusFrame->setObjectName(QStringLiteral("hrfViewFocusFrame"));

    // A legend that leaves the plot alone: each curve's check box shows its colour.
    ui->responseEnable->setSwatch(Colors::response);
    ui->undershootEnable->setSwatch(Colors::undershoot);
    ui->hrfEnable->setSwatch(Colors::hrf);

    buildParameterRows();
    undoStack = new QUndoStack(this);
    ui->hrfView->setUndoStack(undoStack);
    connectControls();
    ui->hrfView->awakeFromNib();
    // The shape panel reads the model, which exists from awakeFromNib on.
    shapeDock = new QDockWidget(tr("Shape"), this);
    shapeDock->setObjectName(QStringLiteral("shapeDock"));
    auto *shapePanel = new ShapePanel(document_, shapeDock);
    connect(shapePanel, &ShapePanel::fitRequested, this, &MainWindow::fitPin);
    shapeDock->setWidget(shapePanel);
    addDockWidget(Qt::RightDockWidgetArea, shapeDock);

    // The same HRF in each package's terms; written only while shown.
    packageDock = new QDockWidget(tr("Packages"), this);
    packageDock->setObjectName(QStringLiteral("packageDock"));
    // Six texts are taller than most windows: the panel scrolls.
    auto *packageScroll = new QScrollArea(packageDock);
    packageScroll->setWidgetResizable(true);
    auto *packagePanel = new PackagePanel(packageScroll);
    packageScroll->setWidget(packagePanel);
    packageScroll->setMinimumWidth(packagePanel->minimumSizeHint().width() +
                                   packageScroll->verticalScrollBar()->sizeHint().width());
    packageDock->setWidget(packageScroll);
    addDockWidget(Qt::RightDockWidgetArea, packageDock);
    packageDock->hide();
    const auto writePackages = [this, packagePanel] {
        if (packageDock->isVisible()) packagePanel->showParameters(document_->model());
    };
    connect(ui->hrfView, &HRFView::parametersChanged, packagePanel, writePackages);
    connect(packageDock, &QDockWidget::visibilityChanged, packagePanel, writePackages);
    connect(packagePanel, &PackagePanel::copied, this,
            [this](const QString &message) { statusBar()->showMessage(message, kMessageTimeout); });
    // Hidden at start, so the window opens as it always has.
    shapeDock->hide();
    // Shown beside the plot, the panel takes room: the window grows by the
    // panel's width rather than squeeze the plot and the parameter rows, and
    // gives that width back when the panel goes (closed or floated). The
    // width is the panel's own size hint, known before any layout has run.
    auto fitPanel = [this] {
        const bool docked = shapeDock->isVisible() && !shapeDock->isFloating();
        if (isMaximized() || isFullScreen()) return;
        if (docked && widthForPanel == 0) {
            // The panel has just filled in its texts: its layouts' cached
            // hints are older than they are.
            shapeDock->widget()->layout()->activate();
            shapeDock->layout()->invalidate();
            widthForPanel = shapeDock->sizeHint().width() +
                            style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
            resize(width() + widthForPanel, height());
        } else if (!docked && widthForPanel > 0) {
            resize(std::max(minimumWidth(), width() - widthForPanel), height());
            widthForPanel = 0;
        }
    };
    connect(shapeDock, &QDockWidget::visibilityChanged, this, fitPanel);
    connect(shapeDock, &QDockWidget::topLevelChanged, this, fitPanel);
    createMenus();
    setWindowTitle(QStringLiteral("hrfplot — haemodynamic response[*]"));
    connect(undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    // In case the view's first refresh came without the signal.
    showSampleCount();
    restoreGeometry(settings().value(QStringLiteral("geometry")).toByteArray());
    // Off by default, so that the parameters at start are the defaults.
    if (restoreAtStartAction->isChecked()) {
        openLastSession();
        undoStack->clear();
    }
}

MainWindow::~MainWindow() {
    // The window's teardown hides the dock; the panel's room is not to be
    // given back to a window that is half gone.
    disconnect(shapeDock, nullptr, this, nullptr);
}

HRFView *MainWindow::view() const { return ui->hrfView; }

QString MainWindow::sampleCountText() const { return sampleCount->text(); }

void MainWindow::buildParameterRows() {
    // Sizes of a parameter's text field: wide enough for "-0.0001", narrow
    // enough that the plot keeps the room.
    constexpr int kFieldMinimumWidth = 72;
    constexpr int kFieldMaximumWidth = 96;
    enum Column { LabelColumn, FieldColumn, StepperColumn, UnitColumn };

    QWidget *previous = ui->hrfView;
    for (const ParameterInfo &row : kParameters) {
        const int line = static_cast<int>(parameterIndex(row.id));
        const QString fieldName = tableText(row.fieldName);
        const QString name = tableText(row.name);
        const QString unit = tableText(row.unit);

        auto *field = new FloatField(ui->parametersBox);
        field->setObjectName(fieldName);
        field->setMinimumWidth(kFieldMinimumWidth);
        field->setMaximumWidth(kFieldMaximumWidth);
        field->setAccessibleName(name);
        if (unit == QLatin1String("s")) field->setAccessibleDescription(tr("In seconds"));

        auto *stepper = new Stepper(ui->parametersBox);
        stepper->setObjectName(tableText(row.stepperName));
        stepper->setAccessibleName(tr("%1 stepper").arg(name));
        stepper->setMinimum(row.stepperMinimum);
        stepper->setMaximum(row.stepperMaximum);
        stepper->setIncrement(row.stepperIncrement);
        stepper->setWraps(false);

        auto *label = new QLabel(tableText(row.label), ui->parametersBox);
        label->setObjectName(fieldName + QLatin1String("Label"));
        label->setBuddy(field);
        auto *unitLabel = new QLabel(unit, ui->parametersBox);
        unitLabel->setObjectName(fieldName + QLatin1String("Unit"));

        ui->parameterGrid->addWidget(label, line, LabelColumn);
        ui->parameterGrid->addWidget(field, line, FieldColumn);
        ui->parameterGrid->addWidget(stepper, line, StepperColumn);
        ui->parameterGrid->addWidget(unitLabel, line, UnitColumn);

        // Tab goes down the rows, field then stepper, after the plot.
        setTabOrder(previous, field);
        setTabOrder(field, stepper);
        previous = stepper;
        fields[parameterIndex(row.id)] = field;
        steppers[parameterIndex(row.id)] = stepper;
    }
    setTabOrder(previous, ui->linesEnable);
}

void MainWindow::connectControls() {
    HRFView *const view = ui->hrfView;

    HRFView::Outlets outlets;
    outlets.linesEnable = ui->linesEnable;
    outlets.responseEnable = ui->responseEnable;
    outlets.undershootEnable = ui->undershootEnable;
    outlets.hrfEnable = ui->hrfEnable;
    outlets.timeCoord = ui->timeCoord;
    outlets.hrfCoord = ui->hrfCoord;
    outlets.responseCoord = ui->responseCoord;
    outlets.undershootCoord = ui->undershootCoord;
    outlets.fields = fields;
    outlets.steppers = steppers;
    view->setOutlets(outlets);

    // Every parameter control reaches the view through its named action,
    // which records the change as an undoable step.
    for (const ParameterInfo &row : kParameters) {
        const std::size_t index = parameterIndex(row.id);
        connect(fields[index], &FloatField::action, view, kFieldActions[index]);
        connect(steppers[index], &Stepper::action, view, kStepperActions[index]);
        connect(fields[index], &FloatField::refused, this, [this, name = tableText(row.name)](const QString &why) {
            statusBar()->showMessage(tr("%1: %2").arg(name, why), kMessageTimeout);
        });
    }
    connect(ui->resetButton, &QPushButton::clicked, view, &HRFView::resetValues);

    connect(view, &HRFView::parametersChanged, this, &MainWindow::showSampleCount);
    connect(ui->quitAction, &QAction::triggered, this, &MainWindow::close);
}

void MainWindow::recordChange(const QString &what, const std::function<void()> &change, quintptr gestureSource,
                              unsigned gesture) {
    ParameterCommand::record(*undoStack, *document_, what, change, gestureSource, gesture);
}

void MainWindow::applyParameters(const HRF &values, const QString &what) {
    recordChange(what, [&] { document_->setParameters(values); });
}

void MainWindow::showSampleCount() {
    const HRF &model = document_->model();
    const std::int32_t count = model.sampleCount();
    const QLocale &locale = countLocale();
    QString text = model.isTruncated()
                       ? tr("%1 of %2 samples shown").arg(locale.toString(HRF::kMaxSamples), locale.toString(count))
                       : (count == 1 ? tr("1 sample") : tr("%1 samples").arg(locale.toString(count)));
    // A plot left empty, flat or broken by its parameters says why.
    if (const std::optional<std::string> notice = samplingNotice(model, document_->samples()))
        text += QStringLiteral(" — ") + QString::fromStdString(*notice);
    sampleCount->setText(text);
}

void MainWindow::createMenus() {
    // File
    QMenu *const fileMenu = ui->fileMenu;
    QAction *const quit = ui->quitAction;
    auto fileAction = [&](const QString &text, const char *name, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        fileMenu->insertAction(quit, action);
        return action;
    };
    fileAction(tr("&Open…"), "openAction", QKeySequence::Open, &MainWindow::openInteractively);
    recentMenu = new QMenu(tr("Open &Recent"), this);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    fileMenu->insertMenu(quit, recentMenu);
    fileAction(tr("Open &Last Session"), "openLastSessionAction", QKeySequence(), &MainWindow::openLastSession);
    fileMenu->insertSeparator(quit);
    fileAction(tr("&Save"), "saveAction", QKeySequence::Save, &MainWindow::save);
    fileAction(tr("Save &As…"), "saveAsAction", QKeySequence(tr("Ctrl+Shift+S")), &MainWindow::saveAs);
    fileMenu->insertSeparator(quit);
    fileAction(tr("Overlay &Curve…"), "overlayCurveAction", QKeySequence(), &MainWindow::overlayCurveInteractively);
    fileMenu->insertSeparator(quit);
    fileAction(tr("&Export Samples…"), "exportSamplesAction", QKeySequence(tr("Ctrl+E")),
               &MainWindow::exportSamplesInteractively);
    exportPlotAction = fileAction(tr("Export &Plot…"), "exportPlotAction", QKeySequence(tr("Ctrl+Shift+E")),
                                  &MainWindow::exportPlotInteractively);
    fileMenu->insertSeparator(quit);
    restoreAtStartAction = new QAction(tr("Open Last Session at &Start"), this);
    restoreAtStartAction->setObjectName(QStringLiteral("restoreAtStartAction"));
    restoreAtStartAction->setCheckable(true);
    restoreAtStartAction->setChecked(settings().value(QStringLiteral("restoreLastSession"), false).toBool());
    connect(restoreAtStartAction, &QAction::toggled, this,
            [](bool on) { settings().setValue(QStringLiteral("restoreLastSession"), on); });
    fileMenu->insertAction(quit, restoreAtStartAction);
    fileMenu->insertSeparator(quit);
    refreshRecentMenu();

    // Edit
    QMenu *const editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    QAction *const undo = undoStack->createUndoAction(this, tr("&Undo"));
    undo->setObjectName(QStringLiteral("undoAction"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction *const redo = undoStack->createRedoAction(this, tr("&Redo"));
    redo->setObjectName(QStringLiteral("redoAction"));
    // Ctrl+Shift+Z everywhere, and Ctrl+Y where the platform adds it; a key
    // listed twice would be ambiguous and fire neither.
    QList<QKeySequence> redoKeys{QKeySequence(tr("Ctrl+Shift+Z"))};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(key)) redoKeys << key;
    redo->setShortcuts(redoKeys);
    editMenu->addAction(undo);
    editMenu->addAction(redo);
    editMenu->addSeparator();
    // A text field keeps Ctrl+C for its own text; elsewhere it copies the plot.
    QAction *const copy = editMenu->addAction(tr("&Copy"), this, &MainWindow::copyPlot);
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence::Copy);
    copyParametersAction = editMenu->addAction(tr("Copy &Parameters"), this, &MainWindow::copyParameters);
    copyParametersAction->setObjectName(QStringLiteral("copyParametersAction"));
    QAction *const paste = editMenu->addAction(tr("P&aste Parameters"), this, &MainWindow::pasteSpmParameters);
    paste->setObjectName(QStringLiteral("pasteParametersAction"));
    paste->setShortcut(QKeySequence(tr("Ctrl+Shift+V")));

    // View: every switch is off at start.
    QMenu *const viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    HRFView *const view = ui->hrfView;
    auto toggle = [&](const QString &text, const char *name, const QString &key, void (HRFView::*setter)(bool)) {
        QAction *action = viewMenu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setShortcut(QKeySequence(key));
        connect(action, &QAction::toggled, view, setter);
        return action;
    };
    toggle(tr("&Continuous Curve"), "continuousAction", tr("Ctrl+1"), &HRFView::setShowContinuous);
    toggle(tr("&Time Derivative"), "timeDerivativeAction", tr("Ctrl+2"), &HRFView::setShowTimeDerivative);
    toggle(tr("&Dispersion Derivative"), "dispersionDerivativeAction", tr("Ctrl+3"),
           &HRFView::setShowDispersionDerivative);
    toggle(tr("&Mark Sample"), "markSampleAction", tr("Ctrl+4"), &HRFView::setMarkSample);
    viewMenu->addSeparator();
    QAction *const pin = viewMenu->addAction(tr("&Pin Current HRF"), this, &MainWindow::pinCurrent);
    pin->setObjectName(QStringLiteral("pinAction"));
    pin->setShortcut(QKeySequence(tr("Ctrl+K")));
    QAction *const clearPins = viewMenu->addAction(tr("C&lear Pins"), this, [this] { document_->clearPins(); });
    clearPins->setObjectName(QStringLiteral("clearPinsAction"));
    clearPins->setShortcut(QKeySequence(tr("Ctrl+Shift+K")));
    viewMenu->addSeparator();
    QAction *const panel = shapeDock->toggleViewAction();
    panel->setText(tr("&Shape Panel"));
    panel->setObjectName(QStringLiteral("shapePanelAction"));
    panel->setShortcut(QKeySequence(tr("Ctrl+M")));
    viewMenu->addAction(panel);
    QAction *const packages = packageDock->toggleViewAction();
    packages->setText(tr("P&ackage Panel"));
    packages->setObjectName(QStringLiteral("packagePanelAction"));
    packages->setShortcut(QKeySequence(tr("Ctrl+Shift+M")));
    viewMenu->addAction(packages);

    // Presets: published curves, each one undoable step that keeps the TR.
    // No letter of its own, like Help below.
    QMenu *const presetsMenu = menuBar()->addMenu(tr("Presets"));
    presetsMenu->setObjectName(QStringLiteral("presetsMenu"));
    presetsMenu->setToolTipsVisible(true);
    for (const PresetInfo &row : kPresets) {
        const QString name = tableText(row.name);
        QAction *const preset = presetsMenu->addAction(name, this, [this, row, name] {
            applyParameters(presetModel(row.id, document_->model()), tr("Preset %1").arg(name));
        });
        preset->setObjectName(QStringLiteral("preset-") + tableText(row.key));
        preset->setToolTip(tableText(row.source));
    }

    // Help
    // Help has no letter of its own: H, E, L and P all belong to controls
    // that Alt reaches more often (HRF, Edit, Lines, dispersion).
    QMenu *const helpMenu = menuBar()->addMenu(tr("Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    QAction *const about = helpMenu->addAction(tr("&About hrfplot"), this, &MainWindow::showAbout);
    about->setMenuRole(QAction::AboutRole);
}

QString MainWindow::commandLine() const {
    QStringList words{QStringLiteral("hrfplot")};
    const HRF &model = document_->model();
    for (const ParameterInfo &row : kParameters)
        words << QStringLiteral("--%1=%2").arg(tableText(row.key), FloatField::formatFloat(model.get(row.id)));
    return words.join(QLatin1Char(' '));
}

void MainWindow::copyParameters() {
    QGuiApplication::clipboard()->setText(commandLine());
    statusBar()->showMessage(tr("Copied the command line for these parameters"), kMessageTimeout);
}

void MainWindow::exportPlotInteractively() {
    const QString png = tr("PNG image (*.png)");
    const QString png2x = tr("PNG image at twice the size (*.png)");
    const QString svg = tr("SVG drawing (*.svg)");
    const QString pdf = tr("PDF document (*.pdf)");
    QString filter = png;
    QString path = QFileDialog::getSaveFileName(this, tr("Export Plot"), lastFolder() + QStringLiteral("/hrf.png"),
                                                QStringList{png, png2x, svg, pdf}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) return;
    // A name without an extension takes the chosen filter's.
    std::optional<PlotExport::Format> format = PlotExport::formatForPath(path);
    if (!format) {
        const bool isSvg = filter == svg, isPdf = filter == pdf;
        path += isSvg ? QStringLiteral(".svg") : isPdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
        format = isSvg ? PlotExport::Format::Svg : isPdf ? PlotExport::Format::Pdf : PlotExport::Format::Png;
    }
    exportPlotTo(path, *format, filter == png2x && *format == PlotExport::Format::Png ? 2.0 : 1.0);
}

bool MainWindow::exportPlotTo(const QString &path, PlotExport::Format format, double scale) {
    rememberFolder(path);
    QString error;
    if (!PlotExport::write(*document_, path, format, ui->hrfView->size(), scale, &error)) {
        QMessageBox::warning(this, tr("Export Plot"), error);
        return false;
    }
    statusBar()->showMessage(tr("Saved the plot as %1").arg(QDir::toNativeSeparators(path)), kMessageTimeout);
    return true;
}

void MainWindow::showAbout() {
    QMessageBox::about(this, tr("About hrfplot"),
                       tr("<h3>hrfplot %1</h3>"
                          "<p>Plots the double-gamma haemodynamic response function, its response and undershoot, "
                          "and the HRF as the scanner samples it, once per repetition time.</p>"
                          "<p>Built with Qt %2; running on Qt %3.</p>")
                           .arg(QStringLiteral(HRFPLOT_VERSION), QStringLiteral(QT_VERSION_STR),
                                QString::fromLatin1(qVersion())));
}

QSettings MainWindow::settings() { return QSettings(QStringLiteral("hrfplot"), QStringLiteral("hrfplot")); }

QString MainWindow::lastFolder() const {
    const QString folder = settings().value(QStringLiteral("lastFolder")).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir()
               ? folder
               : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void MainWindow::rememberFolder(const QString &path) {
    settings().setValue(QStringLiteral("lastFolder"), QFileInfo(path).absolutePath());
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (isWindowModified()) {
        const QMessageBox::StandardButton choice =
            unsavedChangesPrompt ? unsavedChangesPrompt()
                                 : QMessageBox::question(this, tr("hrfplot"),
                                                         tr("Save the changed parameters before closing?"),
                                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                         QMessageBox::Save);
        if (choice == QMessageBox::Cancel || (choice == QMessageBox::Save && !save())) {
            event->ignore();
            return;
        }
    }
    QSettings store = settings();
    store.setValue(QStringLiteral("geometry"), saveGeometry());
    store.setValue(QStringLiteral("lastSession"), ParameterFile::toJson(document_->model()));
    QMainWindow::closeEvent(event);
}

// ---- Parameter files ---------------------------------------------------------

void MainWindow::setCurrentFile(const QString &path) {
    currentFile = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    undoStack->setClean();
    if (currentFile.isEmpty()) {
        setWindowTitle(QStringLiteral("hrfplot — haemodynamic response[*]"));
        return;
    }
    setWindowTitle(tr("%1[*] — hrfplot").arg(QFileInfo(currentFile).fileName()));
    // The most recent first, each file once, at most kMaxRecentFiles.
    QSettings store = settings();
    QStringList recent = store.value(QStringLiteral("recentFiles")).toStringList();
    recent.removeAll(currentFile);
    recent.prepend(currentFile);
    while (recent.size() > kMaxRecentFiles) recent.removeLast();
    store.setValue(QStringLiteral("recentFiles"), recent);
    refreshRecentMenu();
}

void MainWindow::refreshRecentMenu() {
    recentMenu->clear();
    const QStringList recent = settings().value(QStringLiteral("recentFiles")).toStringList();
    for (const QString &path : recent) {
        QAction *action = recentMenu->addAction(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    recentMenu->setEnabled(!recent.isEmpty());
}

QString MainWindow::parameterFilter() { return tr("hrfplot parameters (*.hrf.json);;JSON (*.json);;All files (*)"); }

void MainWindow::openInteractively() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Parameters"), lastFolder(), parameterFilter());
    if (!path.isEmpty()) openFile(path);
}

bool MainWindow::openFile(const QString &path) {
    rememberFolder(path);
    const Outcome<HRF> read = ParameterFile::read(path);
    if (!read.ok()) {
        // The parameters stay exactly as they were.
        QMessageBox::warning(this, tr("Open Parameters"),
                             tr("Could not open “%1”.\n\n%2").arg(QFileInfo(path).fileName(), read.error()));
        return false;
    }
    applyParameters(read.value(), tr("Open %1").arg(QFileInfo(path).fileName()));
    setCurrentFile(path);
    statusBar()->showMessage(tr("Opened %1").arg(QDir::toNativeSeparators(path)), kMessageTimeout);
    return true;
}

void MainWindow::openLastSession() {
    const QByteArray saved = settings().value(QStringLiteral("lastSession")).toByteArray();
    if (saved.isEmpty()) {
        statusBar()->showMessage(tr("No earlier session to open"), kMessageTimeout);
        return;
    }
    const Outcome<HRF> read = ParameterFile::fromJson(saved);
    if (!read.ok()) {
        QMessageBox::warning(this, tr("Open Last Session"), tr("The last session could not be read.\n\n%1").arg(read.error()));
        return;
    }
    applyParameters(read.value(), tr("Open Last Session"));
}

bool MainWindow::save() { return currentFile.isEmpty() ? saveAs() : saveTo(currentFile); }

bool MainWindow::saveAs() {
    const QString suggested = currentFile.isEmpty() ? lastFolder() + QStringLiteral("/hrf.hrf.json") : currentFile;
    QString path = QFileDialog::getSaveFileName(this, tr("Save Parameters"), suggested, parameterFilter());
    if (path.isEmpty()) return false;
    if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) path += QStringLiteral(".hrf.json");
    return saveTo(path);
}

bool MainWindow::saveTo(const QString &path) {
    rememberFolder(path);
    const QString problem = ParameterFile::write(path, document_->model());
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Save Parameters"), tr("Could not save the parameters.\n\n%1").arg(problem));
        return false;
    }
    setCurrentFile(path);
    statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)), kMessageTimeout);
    return true;
}

// ---- Exports, copies and pins ---------------------------------------------------

SampleExport MainWindow::sampleExport(SampleFormat format) const {
    const HRFView &view = *ui->hrfView;
    SampleExport exporter(view.model(), format);
    // The derivatives shown in the plot become columns, sampled like the
    // exported HRF (every 0.05 s for FSL's basis).
    if (view.showsTimeDerivative() || view.showsDispersionDerivative()) {
        SampledDerivatives derivatives = sampledDerivatives(exporter.samplingModel());
        if (view.showsTimeDerivative()) exporter.addColumn({"time_derivative", std::move(derivatives.time)});
        if (view.showsDispersionDerivative())
            exporter.addColumn({"dispersion_derivative", std::move(derivatives.dispersion)});
    }
    return exporter;
}

void MainWindow::exportSamplesInteractively() {
    struct Choice {
        QString filter;
        SampleFormat format;
        const char *extension;
    };
    const Choice choices[] = {
        {tr("CSV (*.csv)"), SampleFormat::Csv, ".csv"},
        {tr("TSV (*.tsv)"), SampleFormat::Tsv, ".tsv"},
        {tr("AFNI 1D (*.1D)"), SampleFormat::Afni, ".1D"},
        {tr("FSL custom basis (0.05 s) (*.txt)"), SampleFormat::Fsl, ".txt"},
    };
    QStringList filters;
    for (const Choice &choice : choices) filters << choice.filter;
    QString filter = filters.first();
    QString path = QFileDialog::getSaveFileName(this, tr("Export Samples"), lastFolder() + QStringLiteral("/hrf.csv"),
                                                filters.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) return;
    // The extension decides; a name without a known one takes the filter's.
    std::optional<SampleFormat> format = sampleFormatForPath(path);
    if (!format) {
        for (const Choice &choice : choices)
            if (choice.filter == filter) {
                path += QLatin1String(choice.extension);
                format = choice.format;
            }
    }
    if (!format) return;
    exportSamplesTo(path, *format);
}

bool MainWindow::exportSamplesTo(const QString &path, SampleFormat format) {
    rememberFolder(path);
    const SampleExport exporter = sampleExport(format);
    const QString problem = exporter.writeFile(path);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Export Samples"), tr("Could not export the samples.\n\n%1").arg(problem));
        return false;
    }
    const QLocale &locale = countLocale();
    const QString written = exporter.isTruncated()
                                ? tr("the first %1 of %2 samples")
                                      .arg(locale.toString(static_cast<qlonglong>(exporter.samples().size())),
                                           locale.toString(exporter.requestedCount()))
                                : tr("%n sample(s)", nullptr, static_cast<int>(exporter.samples().size()));
    statusBar()->showMessage(tr("Exported %1 to %2").arg(written, QDir::toNativeSeparators(path)), kMessageTimeout);
    return true;
}

void MainWindow::copyPlot() {
    QBuffer table;
    table.open(QIODevice::WriteOnly);
    sampleExport(SampleFormat::Tsv).writeTo(table);
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(table.data()));
    HRFView &view = *ui->hrfView;
    data->setImageData(PlotExport::image(*document_, view.size(), view.devicePixelRatioF()));
    QGuiApplication::clipboard()->setMimeData(data.release());
    statusBar()->showMessage(tr("Copied the samples and the plot"), kMessageTimeout);
}

void MainWindow::pasteSpmParameters() {
    const PackageReading read =
        readPackageText(QGuiApplication::clipboard()->text().toStdString(), document_->model());
    if (!read.model) {
        QMessageBox::warning(this, tr("Paste Parameters"),
                             tr("The clipboard does not hold parameters hrfplot can read.\n\n%1")
                                 .arg(QString::fromStdString(read.error)));
        return;
    }
    applyParameters(*read.model, tr("Paste Parameters"));
}

void MainWindow::pinCurrent() {
    if (!document_->pinCurrent()) {
        statusBar()->showMessage(tooManyPins(), kMessageTimeout);
        return;
    }
    shapeDock->show();
}

// ---- Curves from files and fits ------------------------------------------------

bool MainWindow::refusePinWhenFull() {
    if (document_->pins().size() < HrfDocument::kMaxPins) return false;
    QMessageBox::information(this, tr("Overlay Curve"), tooManyPins());
    return true;
}

void MainWindow::overlayCurveInteractively() {
    // Nowhere to put it: say so before the user picks a file.
    if (refusePinWhenFull()) return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Overlay Curve"), lastFolder(),
        tr("Curves (*.csv *.tsv *.txt *.1D *.dat);;All files (*)"));
    if (path.isEmpty()) return;
    rememberFolder(path);
    if (const std::optional<CurveReadOptions> options = askCurveReadOptions(path)) overlayCurveFrom(path, *options);
}

std::optional<CurveReadOptions> MainWindow::askCurveReadOptions(const QString &path) {
    const Outcome<CurveFileShape> inspected = inspectCurveFile(path);
    if (!inspected.ok()) {
        QMessageBox::warning(this, tr("Overlay Curve"), inspected.error());
        return std::nullopt;
    }
    const CurveFileShape &shape = inspected.value();
    const QString name = QFileInfo(path).fileName();
    CurveReadOptions options;
    if (!shape.chosenColumn && shape.valueColumns.size() > 1) {
        QStringList columns;
        for (const std::string &column : shape.valueColumns) columns << QString::fromStdString(column);
        bool ok = false;
        const QString column = QInputDialog::getItem(this, tr("Overlay Curve"),
                                                     tr("%1 has several columns of values. Which one is the curve?")
                                                         .arg(name),
                                                     columns, 0, false, &ok);
        if (!ok) return std::nullopt;
        options.column = column.toStdString();
    }
    if (shape.needsInterval) {
        // The repetition time is the likeliest spacing of a curve sampled
        // once per volume; one that is no spacing at all is not offered.
        const float repetition = document_->model().tr();
        QString text = QString::fromStdString(formatNumber(std::isfinite(repetition) && repetition > 0.0f ? repetition : 1.0f));
        for (;;) {
            bool ok = false;
            text = QInputDialog::getText(this, tr("Overlay Curve"),
                                         tr("%1 holds values without times. Seconds between two values:").arg(name),
                                         QLineEdit::Normal, text, &ok);
            if (!ok) return std::nullopt;
            const Outcome<double> interval = readCurveInterval(text);
            if (interval.ok()) {
                options.interval = interval.value();
                break;
            }
            QMessageBox::warning(this, tr("Overlay Curve"), interval.error());
        }
    }
    return options;
}

bool MainWindow::overlayCurveFrom(const QString &path, const CurveReadOptions &options) {
    if (refusePinWhenFull()) return false;
    rememberFolder(path);
    Outcome<Curve> read = readCurve(path, options);
    if (!read.ok()) {
        QMessageBox::warning(this, tr("Overlay Curve"), read.error());
        return false;
    }
    Curve &curve = read.value();
    Pin pin;
    pin.label = QFileInfo(path).fileName().toStdString();
    // The plot draws floats; the fit and the metrics use the numbers as read.
    pin.times.assign(curve.times.begin(), curve.times.end());
    pin.values.assign(curve.values.begin(), curve.values.end());
    SampledCurveMetrics metrics = measureSampledCurve(curve.times, curve.values);
    pin.file = FileCurve{std::move(curve.times), std::move(curve.values), std::move(metrics)};
    if (!document_->addPin(std::move(pin))) return false;  // full: checked above
    shapeDock->show();
    statusBar()->showMessage(tr("Overlaid %1").arg(QDir::toNativeSeparators(path)), kMessageTimeout);
    return true;
}

FitDialog *MainWindow::fitPin(std::size_t index) {
    const std::vector<Pin> &pins = document_->pins();
    if (index >= pins.size() || !pins[index].file) return nullptr;
    const Pin &pin = pins[index];
    FitResult result;
    {
        const WaitCursor busy;
        result = fitCurve(pin.file->times, pin.file->values);
    }
    auto *dialog = new FitDialog(result, QString::fromStdString(pin.label), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FitDialog::applyRequested, this, &MainWindow::applyFit);
    dialog->open();
    return dialog;
}

void MainWindow::applyFit(const HRF &fitted) {
    // The fit shapes the curve; how often it is sampled and for how long stay
    // as the user set them.
    HRF values = document_->model();
    for (const FittedParameter &parameter : kFittedParameters) values.set(parameter.id, fitted.get(parameter.id));
    applyParameters(values, tr("Apply Fit"));
}
