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
// has, and gives back exactly what it grew when the panels go (closed or
// floated), so that a window the user sized comes back to that size; the
// window's minimum size grows and shrinks with it. Panels docked on the same
// side share one column (or row). Where the screen has less room than the
// panel wants (a small screen, a large scale), the window grows to the
// screen's edge and the panel takes the rest from the window's content,
// which then scrolls. A panel that scrolls its own content can take less
// than it wants too, down to its least extent, so that both scroll; only a
// panel that would leave the content less than its scroll area needs even
// at its least floats, against the screen's edge on its side.
class PanelRoom : public QObject {
    Q_OBJECT
public:
    // Qt::Horizontal for panels beside the plot, Qt::Vertical for panels below it.
    PanelRoom(QMainWindow &window, Qt::Orientation across);

    // Watches a dock of this side. extent gives the room the docked panel
    // takes, separator included; it is asked when the panel is docked and
    // again whenever its content asks for a new layout (a pin added, a text
    // grown), so that the room follows the panel. least, where given, is the
    // least room the panel can be docked in (it scrolls the rest); without
    // it the panel needs its whole extent.
    void add(QDockWidget &dock, std::function<int()> extent, std::function<int()> least = {});
    // Leaves the window's size alone from now on, for a window being torn
    // down (its teardown hides the docks).
    void release() { released_ = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Panel {
        QDockWidget *dock;
        std::function<int()> extent;
        std::function<int()> least;
        int measured = 0;
    };
    // A panel shown, hidden, docked or floated: the room follows it exactly.
    void fit(QDockWidget &changed);
    // A docked panel's content changed: the room grows where the panel now
    // needs more, and is otherwise kept until the panel goes, so that the
    // window does not shift while the user edits.
    void refit(Panel &panel);
    void grow(QDockWidget &changed, int needed);
    // The least room the panels docked on this side can share.
    int leastNeeded(int needed) const;

    QMainWindow &window_;
    Qt::Orientation across_;
    std::vector<Panel> panels_;
    // How much the window grew for the docked panels, and the room they were
    // given (more than it grew where the screen had no more).
    int grown_ = 0;
    int given_ = 0;
    bool released_ = false;
};

// The room a docked panel takes across its side: the content's extent, the
// dock's frame around it and the separator beside it. Measured before the
// content's minimum size is set to that extent.
int dockedExtent(const QDockWidget &dock, Qt::Orientation across, int content);
