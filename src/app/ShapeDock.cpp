#include "app/ShapeDock.h"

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

void ShapeDock::fitWindow() {
    if (released_ || window_.isMaximized() || window_.isFullScreen()) return;
    const bool docked = isVisible() && !isFloating();
    auto *scroll = static_cast<QScrollArea *>(widget());
    if (docked && widthForPanel_ == 0 && panelRoom_ > 0) {
        // Docked again: the room it took the first time.
        widthForPanel_ = panelRoom_;
        window_.resize(window_.width() + widthForPanel_, window_.height());
        window_.setMinimumWidth(window_.minimumWidth() + widthForPanel_);
    } else if (docked && widthForPanel_ == 0) {
        // The panel has just filled in its texts: its layouts' cached hints
        // are older than they are. The width is the panel's own hint, known
        // before any layout has run.
        panel_->layout()->activate();
        const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
        const int panelWidth = panel_->sizeHint().width() + barWidth;
        const int frame = sizeHint().width() - scroll->sizeHint().width();
        scroll->setMinimumWidth(panelWidth);
        widthForPanel_ = panelWidth + std::max(frame, 0) +
                         style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window_);
        panelRoom_ = widthForPanel_;
        window_.resize(window_.width() + widthForPanel_, window_.height());
        // The window's smallest size holds the panel too.
        window_.setMinimumWidth(window_.minimumWidth() + widthForPanel_);
    } else if (!docked && widthForPanel_ > 0) {
        window_.setMinimumWidth(window_.minimumWidth() - widthForPanel_);
        window_.resize(std::max(window_.minimumWidth(), window_.width() - widthForPanel_), window_.height());
        widthForPanel_ = 0;
    }
}
