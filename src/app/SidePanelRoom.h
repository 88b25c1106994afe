#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QDockWidget;
class QMainWindow;

// Gives the panels docked at the window's side room of their own: while one
// is shown docked, the window grows by the widest docked panel's width rather
// than squeeze the plot and the parameter rows, and gives that width back
// when the panels go (closed or floated); the window's minimum width grows
// and shrinks with it. Panels docked in the same column share its width.
// Where the growth would take the window off its screen (a small screen, a
// large scale), the window keeps its size and the panel that was docked
// floats against the screen's right edge instead.
class SidePanelRoom : public QObject {
    Q_OBJECT
public:
    explicit SidePanelRoom(QMainWindow &window);

    // Watches a dock of the window's side. width gives the room the docked
    // panel takes, separator included; it is asked once, when the panel is
    // first docked, and kept.
    void add(QDockWidget &dock, std::function<int()> width);
    // Leaves the window's size alone from now on, for a window being torn
    // down (its teardown hides the docks).
    void release() { released_ = true; }

private:
    struct Panel {
        QDockWidget *dock;
        std::function<int()> width;
        int measured = 0;
    };
    void fit(QDockWidget &changed);

    QMainWindow &window_;
    std::vector<Panel> panels_;
    // How much the window grew for the docked panels.
    int grown_ = 0;
    bool released_ = false;
};
