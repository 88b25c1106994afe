/*
 * Puts a panel in a dock, hidden at first, over a model that this object owns. The panel asks for
 * a change through its changeState callback, which pushes a command holding the states before and
 * after onto the shared history; undo and redo then set one of the two whole on the model. The
 * dock's visibility switches the model on and off.
 */
#include "app/efficiency/EfficiencyActions.h"

#include "app/ParameterHistory.h"
#include "app/StatusText.h"
#include "app/efficiency/EfficiencyPanel.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QUndoCommand>

namespace {

// A change of the contrasts or settings: undo brings back the state before.
class EfficiencyCommand : public QUndoCommand {
public:
    EfficiencyCommand(EfficiencyModel &model, EfficiencyState before, EfficiencyState after, const QString &text)
        : QUndoCommand(text), model_(model), before_(std::move(before)), after_(std::move(after)) {}
    // The first redo, as the step is pushed, makes the change.
    void redo() override { model_.setState(after_); }
    void undo() override { model_.setState(before_); }

private:
    EfficiencyModel &model_;
    EfficiencyState before_;
    EfficiencyState after_;
};

} // namespace

EfficiencyActions::EfficiencyActions(QMainWindow &window, DesignModel &design, std::shared_ptr<HrfDocument> document,
                                     ParameterHistory &history)
    : QObject(&window), model_(std::make_unique<EfficiencyModel>(design, std::move(document))) {
    dock_ = new QDockWidget(tr("Efficiency"), &window);
    dock_->setObjectName(QStringLiteral("efficiencyDock"));
    dock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea | Qt::RightDockWidgetArea);
    panel_ = new EfficiencyPanel(*model_, dock_);
    dock_->setWidget(panel_);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    // The old state is read from the model here, so the panel must hand over the new one without
    // setting it on the model first; otherwise undo would bring back the change itself.
    panel_->changeState = [this, &history](const EfficiencyState &state, const QString &what) {
        history.push(std::make_unique<EfficiencyCommand>(*model_, model_->state(), state, what));
    };
    connect(panel_, &EfficiencyPanel::message, &window,
            [&window](const QString &text) { window.statusBar()->showMessage(text, kMessageTimeout); });
    // Nothing is computed while nobody looks.
    connect(dock_, &QDockWidget::visibilityChanged, model_.get(), &EfficiencyModel::setActive);
}

// The window is the dock's parent, but the dock is deleted here so that the panel in it, which was
// given *model_, is gone before model_ is destroyed.
EfficiencyActions::~EfficiencyActions() { delete dock_.data(); }

QAction *EfficiencyActions::toggleAction() const {
    QAction *const action = dock_->toggleViewAction();
    // The Design menu's E is its event-related design's.
    action->setText(tr("E&fficiency"));
    action->setObjectName(QStringLiteral("efficiencyAction"));
    return action;
}
