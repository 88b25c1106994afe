#include "app/design/efficiency/EfficiencyActions.h"

#include "app/window/PanelRoom.h"
#include "app/window/ParameterHistory.h"
#include "app/window/WindowFeature.h"
#include "app/design/efficiency/EfficiencyPanel.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QScrollArea>
#include <QUndoCommand>

#include <algorithm>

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

// A scroll area that asks for its panel's width and for the height in which
// every part of it shows, each table a few rows (a plain one asks for at most
// 24 lines whatever its panel is), so that the room the window grows by goes
// to the panel and not to the plot; a taller dock gives the tables more rows.
class PanelScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return QSize(widget()->sizeHint().width(), widget()->minimumSizeHint().height()) + QSize(frame, frame);
    }
};

} // namespace

EfficiencyActions::EfficiencyActions(FeatureHost &host, PanelRoom &room, DesignModel &design,
                                     std::shared_ptr<HrfDocument> document, ParameterHistory &history)
    : model_(std::make_unique<EfficiencyModel>(design, std::move(document))) {
    QMainWindow &window = host.window();
    dock_ = new QDockWidget(tr("Efficiency"), &window);
    dock_->setObjectName(QStringLiteral("efficiencyDock"));
    // Beside the Design view, below or above the plot: the room it is given is a height.
    dock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    panel_ = new EfficiencyPanel(*model_);
    // Where the dock is shorter or narrower than the panel, the panel scrolls.
    auto *scroll = new PanelScroll(dock_);
    scroll->setObjectName(QStringLiteral("efficiencyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(panel_);
    dock_->setWidget(scroll);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    // Docked, it brings its own height as the Design view does, and shares
    // the Design view's room, so that the two side by side grow the window by
    // the taller of them, not by both. Where the screen has less room (a
    // large scale), it docks shorter and scrolls, down to its least: the
    // drift controls and the contrasts' first rows.
    room.add(
        *dock_,
        [this] {
            return dockedExtent(*dock_, Qt::Vertical, panel_->minimumSizeHint().height());
        },
        [this] { return dockedExtent(*dock_, Qt::Vertical, panel_->leastHeight()); });
    connect(panel_, &EfficiencyPanel::stateChangeRequested, this,
            [this, &history](const EfficiencyState &state, const QString &what) {
                history.push(std::make_unique<EfficiencyCommand>(*model_, model_->state(), state, what));
            });
    connect(panel_, &EfficiencyPanel::message, this, [&host](const QString &text) { host.showMessage(text); });
    // Nothing is computed while nobody looks.
    connect(dock_, &QDockWidget::visibilityChanged, model_.get(), &EfficiencyModel::setActive);
    // Shown the first time beside another panel, it takes the width its
    // tables and maps want side by side (at most half the window's), not an
    // even share; in less, they stand one under the other.
    connect(dock_, &QDockWidget::visibilityChanged, this, [this, &window](bool visible) {
        if (!visible || sized_ || dock_->isFloating()) return;
        sized_ = true;
        const QWidget *scroll = dock_->widget();
        const int wanted = panel_->sideBySideWidth() + (dock_->width() - scroll->width());
        window.resizeDocks({dock_.data()}, {std::min(wanted, window.width() / 2)}, Qt::Horizontal);
    });
}

EfficiencyActions::~EfficiencyActions() { delete dock_.data(); }

QAction *EfficiencyActions::toggleAction() const {
    QAction *const action = dock_->toggleViewAction();
    // The Design menu's E is its event-related design's.
    action->setText(tr("E&fficiency"));
    action->setObjectName(QStringLiteral("efficiencyAction"));
    return action;
}
