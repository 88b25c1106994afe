#pragma once

#include "app/window/WindowFeature.h"

#include <QDockWidget>

#include <memory>

class HrfDocument;
class ShapePanel;

// The shape panel in a dock beside the plot, hidden at start. Its contents
// scroll when they are taller than the window; docked, it takes the room it
// measures (roomWanted) of its own (PanelRoom).
class ShapeDock : public QDockWidget, public WindowFeature {
    Q_OBJECT
public:
    ShapeDock(FeatureHost &host, std::shared_ptr<HrfDocument> document);
    // Docks beside the plot, with View ▸ Shape Panel.
    void install(FeatureHost &host) override;

    ShapePanel *panel() const { return panel_; }
    // The width the docked panel takes beside the plot, separator included,
    // as wide as the panel's texts are now.
    int roomWanted();

private:
    ShapePanel *panel_;  // child of the scroll area
};
