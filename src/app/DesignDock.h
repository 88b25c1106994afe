#pragma once

#include <QDockWidget>

class QMainWindow;

// The Design panel docked below the plot, hidden until there are events.
// Shown docked, it takes room of its own: the window grows by its height
// (within its screen) rather than squeeze the plot and the parameter rows,
// and gives that height back when it goes (closed or floated); the window's
// minimum height grows and shrinks with it. Where that would take the window
// off its screen, the panel floats instead.
class DesignDock : public QDockWidget {
    Q_OBJECT
public:
    explicit DesignDock(QMainWindow &window);

    // Leaves the window's size alone from now on, for a window being torn down.
    void release() { released_ = true; }

private:
    void fitWindow();

    QMainWindow &window_;
    // How much the window grew to make room for the docked panel.
    int heightForPanel_ = 0;
    bool released_ = false;
};
