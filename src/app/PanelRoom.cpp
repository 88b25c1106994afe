#include "app/PanelRoom.h"

#include "app/ScreenRoom.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

int along(Qt::Orientation across, QSize size) { return across == Qt::Horizontal ? size.width() : size.height(); }

} // namespace

PanelRoom::PanelRoom(QMainWindow &window, Qt::Orientation across)
    : QObject(&window), window_(window), across_(across) {}

void PanelRoom::add(QDockWidget &dock, std::function<int()> extent) {
    panels_.push_back({&dock, std::move(extent)});
    const auto fitThis = [this, &dock] { fit(dock); };
    connect(&dock, &QDockWidget::visibilityChanged, this, fitThis);
    connect(&dock, &QDockWidget::topLevelChanged, this, fitThis);
}

void PanelRoom::fit(QDockWidget &changed) {
    if (released_ || window_.isMaximized() || window_.isFullScreen()) return;
    int needed = 0;
    for (Panel &panel : panels_) {
        if (!panel.dock->isVisible() || panel.dock->isFloating()) continue;
        if (panel.measured == 0) panel.measured = panel.extent();
        needed = std::max(needed, panel.measured);
    }
    const int change = needed - grown_;
    if (change == 0) return;
    const int room = along(across_, roomForWindow(window_));
    if (change > 0 && window_.isVisible() && along(across_, window_.minimumSize()) + change > room) {
        floatDockOnScreen(changed, window_,
                          across_ == Qt::Horizontal ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignBottom);
        return;
    }
    grown_ = needed;
    const int minimum = along(across_, window_.minimumSize()) + change;
    const int size = std::max(minimum, std::min(along(across_, window_.size()) + change, std::max(minimum, room)));
    if (across_ == Qt::Horizontal) {
        window_.setMinimumWidth(minimum);
        window_.resize(size, window_.height());
    } else {
        window_.setMinimumHeight(minimum);
        window_.resize(window_.width(), size);
    }
}

int dockedExtent(const QDockWidget &dock, Qt::Orientation across, int content) {
    const QWidget *inside = dock.widget();
    const int frame = inside ? along(across, dock.sizeHint()) -
                                   along(across, inside->sizeHint().expandedTo(inside->minimumSize()))
                             : 0;
    return content + std::max(frame, 0) +
           dock.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, dock.parentWidget());
}
