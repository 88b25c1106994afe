#include "app/SidePanelRoom.h"

#include "app/ScreenRoom.h"

#include <QDockWidget>
#include <QMainWindow>

#include <algorithm>
#include <utility>

SidePanelRoom::SidePanelRoom(QMainWindow &window) : QObject(&window), window_(window) {}

void SidePanelRoom::add(QDockWidget &dock, std::function<int()> width) {
    panels_.push_back({&dock, std::move(width)});
    const auto fitThis = [this, &dock] { fit(dock); };
    connect(&dock, &QDockWidget::visibilityChanged, this, fitThis);
    connect(&dock, &QDockWidget::topLevelChanged, this, fitThis);
}

void SidePanelRoom::fit(QDockWidget &changed) {
    if (released_ || window_.isMaximized() || window_.isFullScreen()) return;
    int needed = 0;
    for (Panel &panel : panels_) {
        if (!panel.dock->isVisible() || panel.dock->isFloating()) continue;
        if (panel.measured == 0) panel.measured = panel.width();
        needed = std::max(needed, panel.measured);
    }
    const int change = needed - grown_;
    if (change == 0) return;
    if (change > 0 && window_.isVisible() &&
        window_.minimumWidth() + change > roomForWindow(window_).width()) {
        floatDockOnScreen(changed, window_, Qt::AlignRight | Qt::AlignTop);
        return;
    }
    grown_ = needed;
    if (change > 0) {
        window_.resize(window_.width() + change, window_.height());
        window_.setMinimumWidth(window_.minimumWidth() + change);
    } else {
        window_.setMinimumWidth(window_.minimumWidth() + change);
        window_.resize(std::max(window_.minimumWidth(), window_.width() + change), window_.height());
    }
}
