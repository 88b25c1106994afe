#pragma once

#include <QObject>
#include <Qt>

#include <functional>
#include <vector>

class QDockWidget;
class QMainWindow;

// Gives the panels docked on one side of the window room of their own: while
// one is shown docked, the window grows by the largest docked panel's extent
// across that side (its width beside the plot, its height below it) rather
// than squeeze the plot and the parameter rows, within the room its screen
// has, and gives that back when the panels go (closed or floated); the
// window's minimum size grows and shrinks with it. Panels docked on the same
// side share one column (or row). Where the growth would take the window's
// minimum size off its screen (a small screen, a large scale), the window
// keeps its size and the panel that was docked floats against the screen's
// edge on its side instead.
class PanelRoom : public QObject {
    Q_OBJECT
public:
    // Qt::Horizontal for panels beside the plot, Qt::Vertical for panels below it.
    PanelRoom(QMainWindow &window, Qt::Orientation across);

    // Watches a dock of this side. extent gives the room the docked panel
    // takes, separator included; it is asked once, when the panel is first
    // docked, and kept.
    void add(QDockWidget &dock, std::function<int()> extent);
    // Leaves the window's size alone from now on, for a window being torn
    // down (its teardown hides the docks).
    void release() { released_ = true; }

private:
    struct Panel {
        QDockWidget *dock;
        std::function<int()> extent;
        int measured = 0;
    };
    void fit(QDockWidget &changed);

    QMainWindow &window_;
    Qt::Orientation across_;
    std::vector<Panel> panels_;
    // How much the window grew for the docked panels.
    int grown_ = 0;
    bool released_ = false;
};

// The room a docked panel takes across its side: the content's extent, the
// dock's frame around it and the separator beside it. Measured before the
// content's minimum size is set to that extent.
int dockedExtent(const QDockWidget &dock, Qt::Orientation across, int content);
