#pragma once

#include <QDockWidget>

class QMainWindow;

// The Design panel docked below the plot, hidden until there are events.
// Shown docked, it takes room of its own below the plot (PanelRoom).
class DesignDock : public QDockWidget {
    Q_OBJECT
public:
    explicit DesignDock(QMainWindow &window);
};
