#include "app/window/MainWindow.h"

#include "app/window/AppSettings.h"
#include "app/window/FocusedView.h"
#include "app/files/ClipboardActions.h"
#include "app/fit/CurveActions.h"
#include "app/design/DesignActions.h"
#include "app/files/ExportActions.h"
#include "app/files/FileActions.h"
#include "app/hrf/HRFView.h"
#include "app/packages/PackageDock.h"
#include "app/window/PanelRoom.h"
#include "app/hrf/ParameterControls.h"
#include "app/window/ParameterHistory.h"
#include "app/window/ScreenRoom.h"
#include "app/shape/ShapeDock.h"
#include "app/shape/ShapePanel.h"
#include "app/window/StatusText.h"
#include "app/window/TableText.h"
#include "conventions/Presets.h"
#include "document/HrfDocument.h"
#include "model/SamplingNotice.h"
#include "widgets/CheckBox.h"
#include "widgets/FloatField.h"
#include "widgets/FocusFrame.h"
#include "widgets/ReadoutField.h"
#include "widgets/Stepper.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QUndoStack>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The text with a mnemonic on its first letter that no other item of its menu
// has taken yet, so that every item of a menu has a letter of its own.
QString withFreeMnemonic(const QString &text, const QMenu &menu) {
    QString taken;
    for (const QAction *action : menu.actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        if (!mnemonic.isEmpty()) taken += mnemonic.toString().right(1).toLower();
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetter() && !taken.contains(text[i].toLower()))
            return text.left(i) + QLatin1Char('&') + text.mid(i);
    return text;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), document_(std::make_shared<HrfDocument>()) {
    ui->setupUi(this);
    ui->hrfView->setDocument(document_);
    // The form scrolls where the screen has no room for all of it (a large
    // scale on a small screen): the window then fits the screen and nothing
    // is out of reach. With room enough the scroll area shows nothing of its own.
    contentScroll_ = new QScrollArea(this);
    contentScroll_->setObjectName(QStringLiteral("contentScroll"));
    contentScroll_->setFrameShape(QFrame::NoFrame);
    contentScroll_->setWidgetResizable(true);
    // Tab goes from control to control, never to the scroll area itself.
    contentScroll_->setFocusPolicy(Qt::NoFocus);
    contentScroll_->setWidget(takeCentralWidget());
    setCentralWidget(contentScroll_);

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
    history_ = new ParameterHistory(*document_, this);
    ui->hrfView->setUndoStack(history_->stack());
    connectControls();
    ui->hrfView->awakeFromNib();
    sidePanels_ = new PanelRoom(*this, Qt::Horizontal);
    createMenus();
    createFeatures();
    setWindowTitle(QStringLiteral("hrfplot — haemodynamic response[*]"));
    connect(undoHistory(), &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    // In case the view's first refresh came without the signal.
    showSampleCount();
    holdWhatIsShown();
    restoreWindowGeometry();
    files_->restoreAtStart();
    files_->beginSession();
}

MainWindow::~MainWindow() {
    // The window's teardown hides the dock; the panel's room is not to be
    // given back to a window that is half gone.
    sidePanels_->release();
    disconnect(shapeDock_, nullptr, this, nullptr);
    // The package panel's writer reads this window's document: it must not
    // run when the teardown hides the dock.
    disconnect(packageDock_, nullptr, nullptr, nullptr);
    disconnect(ui->hrfView, &HRFView::parametersChanged, nullptr, nullptr);
}

HRFView *MainWindow::view() const { return ui->hrfView; }

QString MainWindow::sampleCountText() const { return sampleCount->text(); }

QUndoStack *MainWindow::undoHistory() const { return history_->stack(); }

void MainWindow::applyParameters(const HRF &values, const QString &what) { history_->apply(values, what); }

void MainWindow::buildParameterRows() {
    // Sizes of a parameter's text field: wide enough for "-0.0001", narrow
    // enough that the plot keeps the room.
    constexpr int kFieldMinimumWidth = 72;
    constexpr int kFieldMaximumWidth = 96;
    enum Column { LabelColumn, FieldColumn, StepperColumn, UnitColumn };

    QWidget *previous = ui->hrfView;
    for (const ParameterInfo &row : kParameters) {
        const int line = static_cast<int>(parameterIndex(row.id));
        const ParameterControl &control = parameterControl(row.id);
        const QString fieldName = tableText(control.fieldName);
        const QString name = tableText(row.name);
        const QString unit = tableText(row.unit);

        auto *field = new FloatField(ui->parametersBox);
        field->setObjectName(fieldName);
        field->setMinimumWidth(kFieldMinimumWidth);
        field->setMaximumWidth(kFieldMaximumWidth);
        field->setAccessibleName(name);
        if (unit == QLatin1String("s")) field->setAccessibleDescription(tr("In seconds"));

        auto *stepper = new Stepper(ui->parametersBox);
        stepper->setObjectName(tableText(control.stepperName));
        stepper->setAccessibleName(tr("%1 stepper").arg(name));
        stepper->setMinimum(row.stepperMinimum);
        stepper->setMaximum(row.stepperMaximum);
        stepper->setIncrement(row.stepperIncrement);
        stepper->setWraps(false);

        auto *label = new QLabel(tableText(control.label), ui->parametersBox);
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

    // Both controls of a row reach the view's one path with the row's
    // parameter, which records the change as an undoable step.
    for (const ParameterControl &control : kParameterControls) {
        const std::size_t index = parameterIndex(control.id);
        const auto change = [view, parameter = control.id](FloatControl *sender) {
            view->parameterChanged(parameter, sender);
        };
        connect(fields[index], &FloatField::action, view, change);
        connect(steppers[index], &Stepper::action, view, change);
        connect(fields[index], &FloatField::refused, this,
                [this, name = tableText(parameterInfo(control.id).name)](const QString &why) {
                    showMessage(tr("%1: %2").arg(name, why));
                });
    }
    connect(ui->resetButton, &QPushButton::clicked, view, &HRFView::resetValues);

    connect(view, &HRFView::parametersChanged, this, &MainWindow::showSampleCount);
    connect(ui->quitAction, &QAction::triggered, this, &MainWindow::close);
}

void MainWindow::showSampleCount() {
    const HRF &model = document_->model();
    const std::int32_t count = model.sampleCount();
    QString text = model.isTruncated()
                       ? tr("%1 of %2 samples shown").arg(countText(HRF::kMaxSamples), countText(count))
                       : (count == 1 ? tr("1 sample") : tr("%1 samples").arg(countText(count)));
    // A plot left empty, flat or broken by its parameters says why.
    if (const std::optional<std::string> notice = samplingNotice(model, document_->samples()))
        text += QStringLiteral(" — ") + QString::fromStdString(*notice);
    sampleCount->setText(text);
}

void MainWindow::createFeatures() {
    // The shape panel reads the model, which exists from awakeFromNib on.
    shapeDock_ = new ShapeDock(*this, document_);
    packageDock_ = new PackageDock(*this, document_);
    files_ = new FileActions(*this, *history_);
    focusedViews_ = std::make_unique<FocusedViews>(*ui->hrfView);
    exports_ = new ExportActions(*this, *document_, *ui->hrfView, *focusedViews_);
    clipboard_ = new ClipboardActions(*this, *document_, *ui->hrfView, *history_, *exports_, *focusedViews_);
    curves_ = new CurveActions(*this, *document_, *history_, *shapeDock_);
    design_ = new DesignActions(*this, document_, *history_);

    // Within a section, items come in this order.
    const std::array<WindowFeature *, 7> features{files_, design_, curves_, exports_, clipboard_, shapeDock_, packageDock_};
    for (WindowFeature *feature : features) feature->install(*this);
    // Edit ▸ Presets takes a letter the features' Edit items leave free.
    presetsMenu_->setTitle(withFreeMnemonic(tr("Presets"), *editMenu_));

    // What one feature does for another.
    focusedViews_->add(*design_);
    connect(shapeDock_->panel(), &ShapePanel::fitRequested, curves_, &CurveActions::fitPin);
    connect(shapeDock_->panel(), &ShapePanel::pinRequested, curves_, &CurveActions::pinCurrent);
    connect(ui->hrfView, &HRFView::parametersChanged, packageDock_, &PackageDock::refresh);
}

void MainWindow::createMenus() {
    // File: the features' sections, each ended by a separator, then Quit.
    QMenu *const fileMenu = ui->fileMenu;
    QAction *const quit = ui->quitAction;
    for (const MenuPlace place : {MenuPlace::FileOpen, MenuPlace::FileExport, MenuPlace::FileSession})
        sections_[static_cast<std::size_t>(place)] = {fileMenu, fileMenu->insertSeparator(quit)};
    createEditMenu();
    createViewMenu();

    // Help: Alt+H, as in most windows; the HRF check box has R. The
    // features' own menus go before it.
    QMenu *const helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    sections_[static_cast<std::size_t>(MenuPlace::MenuBar)] = {menuBar(), helpMenu->menuAction()};
    QAction *const about = helpMenu->addAction(tr("&About hrfplot"), this, &MainWindow::showAbout);
    about->setMenuRole(QAction::AboutRole);
}

void MainWindow::addAction(MenuPlace place, QAction &action) {
    const MenuSection &section = sections_[static_cast<std::size_t>(place)];
    section.menu->insertAction(section.before, &action);
}

void MainWindow::addMenu(MenuPlace place, QMenu &menu) { addAction(place, *menu.menuAction()); }

void MainWindow::addSeparator(MenuPlace place) {
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    addAction(place, *separator);
}

void MainWindow::addSidePanel(QDockWidget &dock, std::function<int()> wanted, const SidePanelSwitch &toggle) {
    addDockWidget(Qt::RightDockWidgetArea, &dock);
    dock.hide();
    sidePanels_->add(dock, std::move(wanted));
    QAction *const action = dock.toggleViewAction();
    action->setText(toggle.text);
    action->setObjectName(toggle.name);
    action->setShortcut(QKeySequence(toggle.key));
    addAction(MenuPlace::ViewPanels, *action);
}

void MainWindow::showMessage(const QString &text) { statusBar()->showMessage(text, kMessageTimeout); }

void MainWindow::createEditMenu() {
    QMenu *const editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu_ = editMenu;
    editMenu->setObjectName(QStringLiteral("editMenu"));
    QAction *const undo = undoHistory()->createUndoAction(this, tr("&Undo"));
    undo->setObjectName(QStringLiteral("undoAction"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction *const redo = undoHistory()->createRedoAction(this, tr("&Redo"));
    redo->setObjectName(QStringLiteral("redoAction"));
    // Ctrl+Shift+Z and Ctrl+Y everywhere, and whatever the platform adds; a
    // key listed twice would be ambiguous and fire neither.
    QList<QKeySequence> redoKeys{QKeySequence(tr("Ctrl+Shift+Z")), QKeySequence(tr("Ctrl+Y"))};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(key)) redoKeys << key;
    redo->setShortcuts(redoKeys);
    editMenu->addAction(undo);
    editMenu->addAction(redo);
    editMenu->addSeparator();
    sections_[static_cast<std::size_t>(MenuPlace::EditClipboard)] = {editMenu, editMenu->addSeparator()};
    createPresetsMenu(*editMenu);
}

void MainWindow::createViewMenu() {
    // Every switch is off at start.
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
    sections_[static_cast<std::size_t>(MenuPlace::ViewCurves)] = {viewMenu, viewMenu->addSeparator()};
    sections_[static_cast<std::size_t>(MenuPlace::ViewPanels)] = {viewMenu, nullptr};
}


void MainWindow::createPresetsMenu(QMenu &editMenu) {
    // Published curves, each one undoable step that keeps the TR.
    // Titled once the features have put their items in the Edit menu.
    QMenu *const presetsMenu = editMenu.addMenu(tr("Presets"));
    presetsMenu_ = presetsMenu;
    presetsMenu->setObjectName(QStringLiteral("presetsMenu"));
    presetsMenu->setToolTipsVisible(true);
    for (const PresetInfo &row : kPresets) {
        const QString name = tableText(row.name);
        QAction *const preset =
            presetsMenu->addAction(withFreeMnemonic(name, *presetsMenu), this, [this, row, name] {
                applyParameters(presetModel(row.id, document_->model()), tr("Preset %1").arg(name));
            });
        preset->setObjectName(QStringLiteral("preset-") + tableText(row.key));
        preset->setToolTip(tableText(row.source));
    }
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

void MainWindow::holdWhatIsShown() {
    // The form's smallest window, grown to what its rows and menus need (with
    // larger fonts, or at another scale), within the room its screen has:
    // below that the form scrolls. The docked side panels add their width
    // while they are shown (PanelRoom).
    layout()->activate();
    const QSize around = size() - contentScroll_->size();  // the menu bar, the status bar, docked panels
    const QSize wanted = minimumSize().expandedTo(contentScroll_->widget()->minimumSizeHint() + around);
    setMinimumSize(wanted.boundedTo(roomForWindow(*this)));
}

void MainWindow::restoreWindowGeometry() {
    restoreGeometry(AppSettings::store().value(QStringLiteral("geometry")).toByteArray());
    keepWithinScreen();
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // The fonts and the frame's margins are known once the window is on the screen.
    if (event->spontaneous()) return;
    holdWhatIsShown();
    keepWithinScreen();
}

void MainWindow::keepWithinScreen() {
    // Saved on a larger screen, or at a smaller scale: the window is made to
    // fit the room the screen has, and moved into it.
    const QScreen *const shown = screen();
    if (!shown) return;
    const QRect room = shown->availableGeometry();
    const QSize fitted = size().boundedTo(roomForWindow(*this)).expandedTo(minimumSize());
    if (fitted != size()) resize(fitted);
    QRect frame = frameGeometry();
    frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height() + 1)));
    move(frame.topLeft());
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!files_->maySaveBeforeClosing()) {
        event->ignore();
        return;
    }
    AppSettings::store().setValue(QStringLiteral("geometry"), saveGeometry());
    files_->endSession();
    QMainWindow::closeEvent(event);
}
