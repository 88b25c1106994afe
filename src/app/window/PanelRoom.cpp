/*
 * Widens or heightens a main window while docked side panels are shown and gives that room back
 * when they go. Visibility and floating changes lead to fit(), layout requests from a panel's
 * content to refit(), and both hand a larger need to grow(). given_ holds the extent last provided
 * for and grown_ the pixels the window really gained, so grown_ never exceeds given_; the two
 * differ when the screen had too little room.
 */
#include "app/window/PanelRoom.h"

#include "app/window/ScreenRoom.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

int along(Qt::Orientation across, QSize size) { return across == Qt::Horizontal ? size.width() : size.height(); }

} // namespace

PanelRoom::PanelRoom(QMainWindow &window, Qt::Orientation across)
    : QObject(&window), window_(window), across_(across) {}

// The dock needs its content widget before this call, since the event filters are installed only
// on what it holds now.
void PanelRoom::add(QDockWidget &dock, std::function<int()> extent, std::function<int()> least) {
    panels_.push_back({&dock, std::move(extent), std::move(least)});
    const auto fitThis = [this, &dock] { fit(dock); };
    connect(&dock, &QDockWidget::visibilityChanged, this, fitThis);
    connect(&dock, &QDockWidget::topLevelChanged, this, fitThis);
    // A room shared by panels of different owners outlives some of them.
    connect(&dock, &QObject::destroyed, this, [this](QObject *gone) {
        // Only the address is compared, because the dock's own destructor has already run when
        // destroyed is emitted.
        std::erase_if(panels_, [gone](const Panel &panel) { return panel.dock == gone; });
    });
    // A scrolled panel asks its own layout again when its content changes.
    if (QWidget *content = dock.widget()) {
        content->installEventFilter(this);
        if (const auto *scroll = qobject_cast<QScrollArea *>(content); scroll && scroll->widget())
            scroll->widget()->installEventFilter(this);
    }
}

bool PanelRoom::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::LayoutRequest)
        for (Panel &panel : panels_)
            if (watched == panel.dock->widget() || panel.dock->widget()->isAncestorOf(qobject_cast<QWidget *>(watched)))
                refit(panel);
    return QObject::eventFilter(watched, event);
}

// Only grows: content that shrinks gives nothing back until the next fit().
void PanelRoom::refit(Panel &panel) {
    if (released_ || !panel.dock->isVisible() || panel.dock->isFloating()) return;
    if (window_.isMaximized() || window_.isFullScreen()) return;
    panel.measured = panel.extent();
    if (panel.measured > given_) grow(*panel.dock, panel.measured);
}

void PanelRoom::fit(QDockWidget &changed) {
    if (released_ || window_.isMaximized() || window_.isFullScreen()) return;
    int needed = 0;
    for (Panel &panel : panels_) {
        if (!panel.dock->isVisible() || panel.dock->isFloating()) continue;
        panel.measured = panel.extent();
        // The largest extent counts, not the sum: panels of 300 and 250 need 300.
        needed = std::max(needed, panel.measured);
    }
    if (needed > given_) {
        grow(changed, needed);
        return;
    }
    if (needed == given_) return;
    // What the panels still shown use stays; the rest of the growth goes back.
    const int back = grown_ - std::min(grown_, needed);
    // With grown_ 200 and given_ 300, a need of 250 gives back 0, and a need of 0 gives back all
    // 200.
    grown_ -= back;
    given_ = needed;
    if (back == 0) return;
    if (across_ == Qt::Horizontal) {
        // The minimum goes down first, or it would stop the resize from shrinking the window.
        window_.setMinimumWidth(std::max(0, window_.minimumWidth() - back));
        window_.resize(window_.width() - back, window_.height());
    } else {
        window_.setMinimumHeight(std::max(0, window_.minimumHeight() - back));
        window_.resize(window_.width(), window_.height() - back);
    }
}

void PanelRoom::grow(QDockWidget &changed, int needed) {
    const int room = along(across_, roomForWindow(window_));
    const int size = along(across_, window_.size());
    // A window already larger than its room gets 0 here, not a negative growth.
    const int growth = std::clamp(room - size, 0, needed - grown_);
    if (window_.isVisible()) {
        // The content keeps at least what its scroll area needs beside the
        // panel; the menu bar and the status bar stay above and below it.
        const QWidget *content = window_.centralWidget();
        const int chrome = across_ == Qt::Horizontal
                               ? 0
                               : window_.menuBar()->sizeHint().height() +
                                     (window_.statusBar()->isVisible() ? window_.statusBar()->sizeHint().height() : 0);
        const int least = content ? along(across_, content->minimumSizeHint()) : 0;
        // With size 1000, growth 100 and a panel least of 300, the content gets 800; if it needs
        // 850 the dock is floated instead, and grown_ and given_ stay as they were.
        if (size + growth - chrome - leastNeeded(needed) < least) {
            floatDockOnScreen(changed, window_,
                              across_ == Qt::Horizontal ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignBottom);
            return;
        }
    }
    grown_ += growth;
    given_ = needed;
    if (growth == 0) return;
    if (across_ == Qt::Horizontal) {
        window_.setMinimumWidth(window_.minimumWidth() + growth);
        window_.resize(size + growth, window_.height());
    } else {
        window_.setMinimumHeight(window_.minimumHeight() + growth);
        window_.resize(window_.width(), size + growth);
    }
}

// Uses the measured extents, so fit() or refit() must have updated them first. A panel without a
// least function counts in full.
int PanelRoom::leastNeeded(int needed) const {
    int least = 0;
    for (const Panel &panel : panels_) {
        if (!panel.dock->isVisible() || panel.dock->isFloating()) continue;
        least = std::max(least, panel.least ? std::min(panel.least(), panel.measured) : panel.measured);
    }
    return std::min(least, needed);
}

// A dock hint of 310 around content of 300 gives a frame of 10, so content of 400 needs 410 plus
// the separator.
int dockedExtent(const QDockWidget &dock, Qt::Orientation across, int content) {
    const QWidget *inside = dock.widget();
    const int frame = inside ? along(across, dock.sizeHint()) -
                                   along(across, inside->sizeHint().expandedTo(inside->minimumSize()))
                             : 0;
    return content + std::max(frame, 0) +
           dock.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, dock.parentWidget());
}
