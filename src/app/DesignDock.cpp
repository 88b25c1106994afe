#include "app/DesignDock.h"

#include <QMainWindow>
#include <QScreen>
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
        heightForPanel_ =
            sizeHint().height() + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window_);
        window_.setMinimumHeight(window_.minimumHeight() + heightForPanel_);
        int height = window_.height() + heightForPanel_;
        if (const QScreen *screen = window_.screen()) {
            const int frame = window_.frameGeometry().height() - window_.height();
            height = std::min(height, std::max(window_.minimumHeight(), screen->availableGeometry().height() - frame));
        }
        window_.resize(window_.width(), height);
    } else if (!docked && heightForPanel_ > 0) {
        window_.setMinimumHeight(window_.minimumHeight() - heightForPanel_);
        window_.resize(window_.width(), std::max(window_.minimumHeight(), window_.height() - heightForPanel_));
        heightForPanel_ = 0;
    }
}
