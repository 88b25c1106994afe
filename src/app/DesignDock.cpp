#include "app/DesignDock.h"

#include "app/ScreenRoom.h"

#include <QMainWindow>
#include <QStyle>

#include <algorithm>

DesignDock::DesignDock(QMainWindow &window) : QDockWidget(tr("Design"), &window), window_(window) {
    setObjectName(QStringLiteral("designDock"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    connect(this, &QDockWidget::visibilityChanged, this, &DesignDock::fitWindow);
    connect(this, &QDockWidget::topLevelChanged, this, &DesignDock::fitWindow);
    hide();
}

void DesignDock::fitWindow() {
    // A window that is not shown (closing, or not yet opened) keeps its size.
    if (released_ || !window_.isVisible() || window_.isMaximized() || window_.isFullScreen()) return;
    const bool docked = isVisible() && !isFloating();
    if (docked && heightForPanel_ == 0) {
        const int panelHeight =
            sizeHint().height() + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window_);
        const int room = roomForWindow(window_).height();
        // A window that would leave its screen (a small screen, a large
        // scale) keeps its size, and the panel floats below it instead.
        if (window_.minimumHeight() + panelHeight > room) {
            floatDockOnScreen(*this, window_, Qt::AlignLeft | Qt::AlignBottom);
            return;
        }
        heightForPanel_ = panelHeight;
        window_.setMinimumHeight(window_.minimumHeight() + heightForPanel_);
        window_.resize(window_.width(), std::min(window_.height() + heightForPanel_, std::max(window_.minimumHeight(), room)));
    } else if (!docked && heightForPanel_ > 0) {
        window_.setMinimumHeight(window_.minimumHeight() - heightForPanel_);
        window_.resize(window_.width(), std::max(window_.minimumHeight(), window_.height() - heightForPanel_));
        heightForPanel_ = 0;
    }
}
