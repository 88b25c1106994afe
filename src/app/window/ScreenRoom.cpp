/*
 * Measures the space a window's content can fill on its screen, and uses that as the upper limit
 * when a dock is floated against a screen edge.
 */
#include "app/window/ScreenRoom.h"

#include <QDockWidget>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <limits>

QSize roomForWindow(const QWidget &window) {
    const QScreen *const screen = window.screen();
    if (!screen) return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    // Zero in both directions means no frame yet, so the style's title bar height stands in.
    QSize margins = window.frameGeometry().size() - window.size();
    if (margins.isNull()) margins.setHeight(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    return screen->availableGeometry().size() - margins;
}

void floatDockOnScreen(QDockWidget &dock, const QWidget &window, Qt::Alignment edges) {
    dock.setFloating(true);
    const QScreen *const screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The screen's limit is applied last, so it wins even over the dock's minimum hint.
    const QSize size = dock.sizeHint().expandedTo(dock.minimumSizeHint()).boundedTo(roomForWindow(window));
    dock.setGeometry(QStyle::alignedRect(Qt::LeftToRight, edges, size, area));
}
