#pragma once

#include "app/window/WindowFeature.h"

#include <QDockWidget>

#include <memory>

class HrfDocument;
class PackagePanel;
class QScrollArea;

// The package panel in a dock beside the plot, hidden at start. Six texts
// are taller than most windows: the panel scrolls, never sideways; docked, it
// takes the room its panel needs (roomWanted) of its own (PanelRoom).
class PackageDock : public QDockWidget, public WindowFeature {
    Q_OBJECT
public:
    PackageDock(FeatureHost &host, std::shared_ptr<const HrfDocument> document);
    // Docks beside the plot, with View ▸ Package Panel; a copied text says so
    // in the status bar.
    void install(FeatureHost &host) override;

    PackagePanel *panel() const { return panel_; }
    // The width the docked panel takes beside the plot, separator included.
    int roomWanted() const;
    // Writes every package's text for the document's parameters, only while
    // the dock is shown (and again when it is shown).
    void refresh();

private:
    std::shared_ptr<const HrfDocument> document_;
    QScrollArea *scroll_;  // child of the dock
    PackagePanel *panel_;  // child of the scroll area
};
