#pragma once

#include "app/design/efficiency/EfficiencyModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class EfficiencyPanel;
class FeatureHost;
class PanelRoom;
class ParameterHistory;
class QAction;
class QDockWidget;

// The Efficiency panel in a dock of its own, hidden at start, and its model,
// which computes only while the dock is shown. Every change of its contrasts
// or settings is an undoable step in the window's history. It belongs to the
// design (DesignActions), whose model it reads and whose room (room, the
// window's vertical PanelRoom) it shares.
class EfficiencyActions : public QObject {
    Q_OBJECT
public:
    EfficiencyActions(FeatureHost &host, PanelRoom &room, DesignModel &design, std::shared_ptr<HrfDocument> document,
                      ParameterHistory &history);
    // The dock goes first: its panel shows the model.
    ~EfficiencyActions() override;

    // Shows and hides the dock, for the Design menu.
    QAction *toggleAction() const;

    EfficiencyModel &model() const { return *model_; }
    EfficiencyPanel *panel() const { return panel_; }
    QDockWidget *dock() const { return dock_; }

private:
    std::unique_ptr<EfficiencyModel> model_;
    QPointer<QDockWidget> dock_; // owned by the window
    EfficiencyPanel *panel_ = nullptr; // owned by the dock
    bool sized_ = false; // given its width on its first showing
};
