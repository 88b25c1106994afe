#include "app/ShapeDock.h"

#include "app/ScreenRoom.h"
#include "app/ShapePanel.h"

#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

ShapeDock::ShapeDock(QMainWindow &window, std::shared_ptr<HrfDocument> document)
    : QDockWidget(tr("Shape"), &window), window_(window), panel_(new ShapePanel(std::move(document))) {
    setObjectName(QStringLiteral("shapeDock"));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("shapeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // As wide as the panel wants, with room for the vertical scroll bar, so
    // that nothing is squeezed when it appears; only the height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(panel_);
    setWidget(scroll);
    connect(this, &QDockWidget::visibilityChanged, this, &ShapeDock::fitWindow);
    connect(this, &QDockWidget::topLevelChanged, this, &ShapeDock::fitWindow);
    hide();
}

void ShapeDock::release() { released_ = true; }

int ShapeDock::measureRoom() {
    // The panel has just filled in its texts: its layouts' cached hints are
    // older than they are. The width is the panel's own hint, known before
    // any layout has run.
    auto *scroll = static_cast<QScrollArea *>(widget());
    panel_->layout()->activate();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    const int panelWidth = panel_->sizeHint().width() + barWidth;
    const int frame = sizeHint().width() - scroll->sizeHint().width();
    scroll->setMinimumWidth(panelWidth);
    return panelWidth + std::max(frame, 0) +
           style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window_);
}

void ShapeDock::fitWindow() {
    if (released_ || window_.isMaximized() || window_.isFullScreen()) return;
    const bool docked = isVisible() && !isFloating();
    if (docked && widthForPanel_ == 0) {
        // Docked again, the room it took the first time.
        if (panelRoom_ == 0) panelRoom_ = measureRoom();
        // A window that would leave its screen (a small screen, a large
        // scale) keeps its size, and the panel floats over it instead.
        if (window_.isVisible() && window_.minimumWidth() + panelRoom_ > roomForWindow(window_).width()) {
            floatDockOnScreen(*this, window_, Qt::AlignRight | Qt::AlignTop);
            return;
        }
        widthForPanel_ = panelRoom_;
        window_.resize(window_.width() + widthForPanel_, window_.height());
        // The window's smallest size holds the panel too.
        window_.setMinimumWidth(window_.minimumWidth() + widthForPanel_);
    } else if (!docked && widthForPanel_ > 0) {
        window_.setMinimumWidth(window_.minimumWidth() - widthForPanel_);
        window_.resize(std::max(window_.minimumWidth(), window_.width() - widthForPanel_), window_.height());
        widthForPanel_ = 0;
    }
}
