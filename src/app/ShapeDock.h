#pragma once

#include <QDockWidget>

#include <memory>

class HrfDocument;
class QMainWindow;
class ShapePanel;

// The shape panel docked beside the plot, hidden at start. Its contents
// scroll when they are taller than the window. Shown docked, it takes room of
// its own: the window grows by the panel's width rather than squeeze the plot
// and the parameter rows, and gives that width back when the panel goes
// (closed or floated). The window's minimum width grows and shrinks with it.
// Where that would take the window off its screen, the panel floats instead.
class ShapeDock : public QDockWidget {
    Q_OBJECT
public:
    ShapeDock(QMainWindow &window, std::shared_ptr<HrfDocument> document);

    ShapePanel *panel() const { return panel_; }
    // Leaves the window's size alone from now on, for a window being torn
    // down (its teardown hides the dock).
    void release();

private:
    void fitWindow();
    // The width the docked panel takes from the window, separator included.
    int measureRoom();

    QMainWindow &window_;
    ShapePanel *panel_;  // child of the scroll area
    // How much the window grew to make room for the docked panel.
    int widthForPanel_ = 0;
    // The room the panel took when first docked, given again when it docks again.
    int panelRoom_ = 0;
    bool released_ = false;
};
